#pragma once
// Numbers of a scenario file: integers (decimal or 0x hexadecimal, with an optional minus sign) and
// decimal fractions, each taken whole and within the bounds its key allows.
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrel::sim {

// False unless the whole text is an integer that fits 64 bits.
bool ParseScenarioInt(std::string_view text, int64_t& out);
// False unless the whole text is a finite decimal number.
bool ParseScenarioDouble(std::string_view text, double& out);

// The integer of `text` within [low, high]; otherwise false with `error` saying what the key takes.
bool ParseBoundedInt(std::string_view text, int64_t low, int64_t high, int64_t& out, std::string& error);
bool ParseBoundedDouble(std::string_view text, double low, double high, double& out, std::string& error);

} // namespace ondrel::sim
