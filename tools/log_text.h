#pragma once
// Pieces of the service tools' log lines.
#include <cstdint>
#include <cstdio>
#include <string>

namespace ondrel::tools {

// A line of `n` times `c` (the logs' separators).
inline std::string Rule(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// `value` in lower-case hexadecimal, without leading zeros (the logs' "$%x").
inline std::string Hex(uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

} // namespace ondrel::tools
