#pragma once
// The conversions the configuration read applies to setting texts. Pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::app {

// The whole text as a signed decimal integer that fits 32 bits: an optional sign and digits, nothing else.
std::optional<int32_t> ParseInteger(std::string_view text);

// The whole text as a decimal number with a point as separator, whatever the locale: an optional sign,
// digits, an optional fraction and exponent. Infinities and NaN are refused.
std::optional<double> ParseDecimal(std::string_view text);

// The low 16 or 8 bits of an integer, unsigned.
constexpr uint16_t Low16(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
constexpr uint8_t Low8(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }
// The low 16 bits of an integer, signed: a window position left or above the screen stays negative.
constexpr int16_t Signed16(int32_t v) { return static_cast<int16_t>(Low16(v)); }

// printf-style formatting of one number. The decimal separator follows the C library's numeric locale,
// which the application sets from the system: texts shown to the user use the system's separator.
std::string FormatNumber(const char* format, double value);
std::string FormatNumber(const char* format, int value);

// The first `count` characters (UTF-8 code points) of a text, and the number of characters of a text.
std::string FirstCharacters(std::string_view text, size_t count);
size_t CharacterCount(std::string_view text);

// OM_ID as the program keeps it: cut to its first 8 characters; "NO CALL" when its first two characters
// are an integer above 9; otherwise every character but ASCII letters, digits, '-' and '_' becomes '_',
// because the text goes into file names (recordings, data log).
std::string ConvertOmId(std::string_view text);

} // namespace ondrel::app
