#pragma once
// The configuration EEPROM of an emulated FT2232H, laid out as the chip reads it (16-bit words, low byte
// first):
//   0x00        channel A: type 0 (UART; the program switches it to MPSSE), D2XX driver
//   0x01        channel B: type 1 (245 FIFO), D2XX driver
//   0x02-0x07   vendor id 0x0403, product id 0x6010, release 0x0700
//   0x08, 0x09  bus powered (bit 7 always set), 100 mA (in units of 2 mA)
//   0x0A        bit 3: the chip reports a serial number
//   0x0E/0x0F   byte address and length in bytes of the manufacturer string descriptor (on a 93C46,
//               which ignores address bit 7, the address has bit 7 set); 0x10/0x11 the product's,
//               0x12/0x13 the serial number's
//   0x18        the EEPROM type: 0x46 (93C46, 128 bytes) or 0x56 (93C56, 256 bytes)
//   strings     from `stringsAt`: each descriptor is its length, the type 3 and the text in UTF-16LE
//   user area   the words after the last string descriptor up to the checksum; it begins with the bytes
//               given, the rest reads 0xFF
//   last word   checksum: start at 0xAAAA; for every other word, XOR it in and rotate left by one bit
// Other header bytes are 0. A 93C46 answers reads of words 64-127 with words 0-63.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ondrel::emu {

struct EepromLayout {
    size_t bytes = 256;       // 128 (93C46) or 256 (93C56)
    size_t stringsAt = 0x1A;  // the first string descriptor, right after the 26-byte header by default
};

// Built in the layout above. A user area longer than the room after the strings is cut.
std::vector<uint8_t> BuildEepromImage(const std::string& manufacturer, const std::string& product,
                                      const std::string& serial, std::span<const uint8_t> userArea,
                                      EepromLayout layout = {});

// The checksum word of an image (over all its words but the last).
uint16_t EepromChecksum(std::span<const uint8_t> image);

} // namespace ondrel::emu
