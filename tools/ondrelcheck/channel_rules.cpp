/*
 * Compares descriptions exactly, case included, to decide whether a listed device serves a
 * channel; one edition per channel is refused once that channel is open.
 */
#include "channel_rules.h"

namespace ondrel::ondrelcheck {

bool IsCheckerChannelA(const std::string& d, bool channelAOpen)
{
    return d == "USB <-> NIM tuner A" || d == "Rendax A" || d == "Rendax-Express A" ||
           (d == "Rendax_Pro_TS2 A" && !channelAOpen);
}

bool IsCheckerChannelB(const std::string& d, bool channelBOpen)
{
    return d == "USB <-> NIM tuner B" || d == "Rendax_Pro_TS2 B" || d == "Rendax B" ||
           (d == "Rendax-Express B" && !channelBOpen);
}

} // namespace ondrel::ondrelcheck
