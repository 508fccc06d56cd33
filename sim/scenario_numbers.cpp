/*
 * Turns scenario text into numbers with std::from_chars, which ignores the locale, and refuses
 * text with anything left over. The bounded variants run the plain parse first, then check the
 * range, and write `out` only on success.
 */
#include "scenario_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ondrel::sim {

bool ParseScenarioInt(std::string_view text, int64_t& out)
{
    int base = 10;
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // The size check leaves a bare "0x" to the decimal parse, which stops at the x and fails. The
    // sign is already gone here, so "-0x10" gives -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    constexpr uint64_t largest = std::numeric_limits<int64_t>::max();
    // The negative side reaches one further: 9223372036854775808 passes only with a minus sign,
    // and the unsigned 0 - v negates it without signed overflow.
    if (v > largest + (negative ? 1 : 0))
        return false;
    out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

bool ParseScenarioDouble(std::string_view text, double& out)
{
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also accepts "inf" and "nan"; a NaN let through here would pass both range
    // comparisons in ParseBoundedDouble.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool ParseBoundedInt(std::string_view text, int64_t low, int64_t high, int64_t& out, std::string& error)
{
    int64_t v = 0;
    if (!ParseScenarioInt(text, v) || v < low || v > high) {
        error = "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
                std::string(text);
        return false;
    }
    out = v;
    return true;
}

bool ParseBoundedDouble(std::string_view text, double low, double high, double& out, std::string& error)
{
    double v = 0;
    if (!ParseScenarioDouble(text, v) || v < low || v > high) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", low, high);
        error = "must be a number from " + std::string(range) + ": " + std::string(text);
        return false;
    }
    out = v;
    return true;
}

} // namespace ondrel::sim
