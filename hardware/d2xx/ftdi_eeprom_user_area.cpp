/*
 * Finds the free bytes between the last string descriptor and the checksum. Short and all-ones
 * images are turned away first, then comparing the two halves gives the size, and one bad string
 * pointer fails the whole image.
 */
#include "ftdi_eeprom_user_area.h"

#include <algorithm>
#include <cstring>

namespace ondrel::d2xx {

namespace {

constexpr size_t stringPointers[] = {0x0E, 0x10, 0x12}; // manufacturer, product, serial number
constexpr uint8_t stringDescriptorType = 0x03;
constexpr size_t checksumBytes = 2;

} // namespace

EepromUserArea locateUserArea(std::span<const uint8_t> image)
{
    EepromUserArea area;
    if (image.size() < eepromReadBytes) {
        area.status = status::eepromNotProgrammed;
        return area;
    }
    if (std::all_of(image.begin(), image.begin() + eepromReadBytes, [](uint8_t b) { return b == 0xFF; })) {
        area.status = status::eepromNotPresent;
        return area;
    }
    const size_t half = eepromReadBytes / 2;
    area.eepromBytes = std::memcmp(image.data(), image.data() + half, half) == 0 ? half : eepromReadBytes;
    const size_t end = area.eepromBytes - checksumBytes;

    size_t stringsEnd = eepromHeaderBytes;
    for (size_t pointer : stringPointers) {
        const size_t length = image[pointer + 1];
        if (length == 0)
            continue; // no such string (a chip without serial number)
        // The size is a power of two, so the mask wraps: 0x9A becomes 0x1A in 128 bytes.
        const size_t at = image[pointer] & (area.eepromBytes - 1);
        // The bounds come first, so the descriptor bytes are read only inside the image.
        if (length < 2 || length % 2 != 0 || at < eepromHeaderBytes || at + length > end ||
            image[at] != length || image[at + 1] != stringDescriptorType) {
            area.status = status::eepromNotProgrammed;
            return area;
        }
        stringsEnd = std::max(stringsEnd, at + length);
    }
    // Without strings, a 128-byte EEPROM gives offset 26 and size 126 - 26 = 100.
    area.offset = stringsEnd;
    area.size = end - stringsEnd;
    return area;
}

} // namespace ondrel::d2xx
