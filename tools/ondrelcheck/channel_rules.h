#pragma once
// Which listed bridge channels the checker takes: its own rules, which differ from the receiver's in the
// edition whose name counts only while the channel is still closed ("Rendax_Pro_TS2" on channel A,
// "Rendax-Express" on channel B).
#include <string>

namespace ondrel::ondrelcheck {

bool IsCheckerChannelA(const std::string& description, bool channelAOpen);
bool IsCheckerChannelB(const std::string& description, bool channelBOpen);

} // namespace ondrel::ondrelcheck
