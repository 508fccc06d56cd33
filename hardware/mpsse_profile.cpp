#include "mpsse_profile.h"

namespace ondrel::hw {

StartHolds StartHoldCounts(const MpsseProfile& profile, uint16_t clockDivisor)
{
    if (!profile.startHoldsFromDivisor)
        return {4, 4, 1};
    // The slower the clock, the more writes each line state is held for.
    return {clockDivisor / 29 + 1, clockDivisor / 14 + 1, clockDivisor / 14 + 1};
}

} // namespace ondrel::hw
