#pragma once
// Where the user area lies in the configuration EEPROM of an FT2232H, as read over USB.
//
// The chip keeps its configuration in an external 93C46 (128 bytes), 93C56 or 93C66 EEPROM, of which it
// uses at most the first 256 bytes: a 26-byte header, the string descriptors, and a checksum in the last
// word. Bytes 0x0E/0x0F, 0x10/0x11 and 0x12/0x13 give the position and length in bytes of the
// manufacturer, product and serial number string descriptors (a position beyond the EEPROM's size wraps:
// a 93C46 ignores bit 7); each descriptor starts with its length and the descriptor type 3. The free
// words after the string descriptors, up to the checksum word, are the user area.
//
// Reading 256 bytes from a 93C46 gives its 128 bytes twice (it ignores the top address bit); that is how
// its size shows. An EEPROM that reads as all ones is missing or erased.
#include "library.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace ondrel::d2xx {

inline constexpr size_t eepromReadBytes = 256; // what is read of the EEPROM
inline constexpr size_t eepromHeaderBytes = 0x1A;

struct EepromUserArea {
    Status status = status::ok; // 14: all ones (no EEPROM, or an erased one); 15: no string layout found
    size_t eepromBytes = 0;     // 128 or 256
    size_t offset = 0;          // first byte of the user area
    size_t size = 0;            // its length in bytes (0: the strings fill the EEPROM)
};

// `image`: the first 256 bytes read from the EEPROM (fewer count as missing bytes, status 15).
EepromUserArea locateUserArea(std::span<const uint8_t> image);

} // namespace ondrel::d2xx
