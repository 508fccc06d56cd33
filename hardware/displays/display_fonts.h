#pragma once
// The two fixed-width fonts of the OLED display, as the display takes them: column bytes of 8 pixels each,
// the least significant bit at the top.
//   6x8: 6 bytes per character for the characters 32 to 123.
//   8x16: 16 bytes per character for the characters 32 to 126; bytes 0-7 are the 8 columns of the upper
//   page, bytes 8-15 those of the lower page.
// A character outside a font's range has no glyph there: it is drawn as a blank.
#include <array>
#include <cstdint>
#include <span>

namespace ondrel::hw {

inline constexpr uint8_t Font6x8First = 32;
inline constexpr uint8_t Font6x8Last = 123;
inline constexpr uint8_t Font8x16First = 32;
inline constexpr uint8_t Font8x16Last = 126;

extern const std::array<uint8_t, 6 * (Font6x8Last - Font6x8First + 1)> Font6x8;    // 552 bytes
extern const std::array<uint8_t, 16 * (Font8x16Last - Font8x16First + 1)> Font8x16; // 1520 bytes

// The glyph of a (single-byte) character; the blank's for one outside the font.
std::span<const uint8_t, 6> Glyph6x8(uint8_t character);
std::span<const uint8_t, 16> Glyph8x16(uint8_t character);

} // namespace ondrel::hw
