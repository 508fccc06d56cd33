#pragma once
// The write rules of a Min…Max pair: Min stays below Max and Max above Min, so a write past the other
// end lands one beyond it (or on it, where one beyond would leave the int range).
#include <limits>

namespace ondrel::widgets {

// The Min that a write of value makes with max in force.
constexpr int MinBelow(int value, int max)
{
    if (value <= max)
        return value;
    return max == std::numeric_limits<int>::min() ? max : max - 1;
}

// The Max that a write of value makes with min in force.
constexpr int MaxAbove(int value, int min)
{
    if (value >= min)
        return value;
    return min == std::numeric_limits<int>::max() ? min : min + 1;
}

} // namespace ondrel::widgets
