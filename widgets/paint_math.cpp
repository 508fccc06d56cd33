/*
 * Scales and rounds numbers to 32-bit integers, working in a wider type and checking the range
 * before the final cast.
 */
#include "widgets/paint_math.h"

#include <cmath>
#include <limits>

namespace ondrel::widgets {

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t num = int64_t(a) * int64_t(b);
    int64_t den = c;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Round the magnitude, then put the sign back: halves go away from zero.
    const bool negative = num < 0;
    const uint64_t mag = negative ? uint64_t(0) - uint64_t(num) : uint64_t(num);
    // Adding half the divisor first does the rounding: for −5 × 1 / 2, (5 + 1) / 2 gives 3,
    // returned as −3.
    const uint64_t q = (mag + uint64_t(den) / 2) / uint64_t(den);
    if (q > uint64_t(std::numeric_limits<int32_t>::max()))
        return -1;
    return negative ? -int32_t(q) : int32_t(q);
}

int32_t Round(double x)
{
    if (std::isnan(x))
        return 0;
    const double lo = std::floor(x);
    const double diff = x - lo;
    double r = lo;
    // A tie goes up only from an odd floor: 2.5 stays 2, while 3.5 becomes 4.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lo, 2.0) != 0.0))
        r = lo + 1.0;
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

} // namespace ondrel::widgets
