/*
 * Turns MHz and dB requests into register codes, with integers throughout so that the results are
 * exact.
 */
#include "tuner_arithmetic.h"

#include <algorithm>

namespace ondrel::hw {

uint64_t RoundHalfEven(uint64_t numerator, uint64_t denominator)
{
    const uint64_t quotient = numerator / denominator;
    const uint64_t twiceRemainder = 2 * (numerator % denominator);
    // A tie goes up only from an odd quotient: 25 / 2 stays 12, 27 / 2 becomes 14.
    if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient & 1)))
        return quotient + 1;
    return quotient;
}

uint8_t LowPassCode(int mhz)
{
    if (mhz >= 72)
        return 31;
    if (mhz <= 10)
        return 0;
    // 71 MHz gives 36 - 5 = 31 and 11 MHz gives 6 - 5 = 1, so the code fits in 5 bits.
    return static_cast<uint8_t>(RoundHalfEven(static_cast<uint64_t>(mhz), 2) - 5);
}

uint8_t Stv6111LowPassCode(int mhz)
{
    const int clamped = std::clamp(mhz, 12, 100);
    return static_cast<uint8_t>(RoundHalfEven(static_cast<uint64_t>(clamped), 2) - 6);
}

uint8_t BasebandGainCode(int db) { return static_cast<uint8_t>(std::clamp(db, 0, 16) / 2); }

uint8_t Stb6100BasebandGainCode(int db)
{
    if (db < -9)
        return 2;
    if (db >= 14)
        return 14;
    // Truncation makes -1 dB and 1 dB both give 7, while -9 dB gives 3.
    return static_cast<uint8_t>(db / 2 + 7);
}

} // namespace ondrel::hw
