/*
 * Builds a complete EEPROM image for the emulated chip: fixed header, three string descriptors,
 * user area and checksum. A running position carries each descriptor's end into the next pointer
 * and finally marks where the user area starts. The checksum comes last because it covers
 * everything before it.
 */
#include "ft2232h/eeprom_image.h"

#include <algorithm>

namespace ondrel::emu {

uint16_t EepromChecksum(std::span<const uint8_t> image)
{
    uint16_t checksum = 0xAAAA;
    // The bound leaves out the last word, where the checksum itself goes: with 128 bytes the last
    // word taken is at 124.
    for (size_t i = 0; i + 3 < image.size(); i += 2) {
        checksum ^= static_cast<uint16_t>(image[i] | image[i + 1] << 8);
        checksum = static_cast<uint16_t>(checksum << 1 | checksum >> 15);
    }
    return checksum;
}

std::vector<uint8_t> BuildEepromImage(const std::string& manufacturer, const std::string& product,
                                      const std::string& serial, std::span<const uint8_t> userArea,
                                      EepromLayout layout)
{
    std::vector<uint8_t> image(layout.bytes, 0x00);
    image[0x00] = 0x00;
    image[0x01] = 0x01;
    image[0x02] = 0x03;
    image[0x03] = 0x04;
    image[0x04] = 0x10;
    image[0x05] = 0x60;
    image[0x06] = 0x00;
    image[0x07] = 0x07;
    image[0x08] = 0x80;
    image[0x09] = 50;
    image[0x0A] = 0x08;
    image[0x18] = layout.bytes == 128 ? 0x46 : 0x56;

    size_t at = layout.stringsAt;
    const size_t end = layout.bytes - 2;
    const std::string* strings[] = {&manufacturer, &product, &serial};
    for (size_t s = 0; s < 3; ++s) {
        const size_t length = 2 + 2 * strings[s]->size();
        // On the 128-byte chip 0x1A is stored as 0x9A.
        image[0x0E + 2 * s] = static_cast<uint8_t>(layout.bytes == 128 ? (at | 0x80) : at);
        image[0x0F + 2 * s] = static_cast<uint8_t>(length);
        image[at % layout.bytes] = static_cast<uint8_t>(length);
        image[(at + 1) % layout.bytes] = 0x03;
        for (size_t c = 0; c < strings[s]->size(); ++c) {
            image[(at + 2 + 2 * c) % layout.bytes] = static_cast<uint8_t>((*strings[s])[c]);
            image[(at + 3 + 2 * c) % layout.bytes] = 0x00;
        }
        at += length;
    }
    for (size_t i = at; i < end; ++i)
        image[i] = 0xFF;
    // Copies at most what fits before the checksum word, and nothing if the strings already reach
    // it.
    std::copy_n(userArea.begin(), std::min(userArea.size(), at < end ? end - at : 0), image.begin() + static_cast<ptrdiff_t>(std::min(at, end)));
    const uint16_t checksum = EepromChecksum(image);
    image[end] = static_cast<uint8_t>(checksum);
    image[end + 1] = static_cast<uint8_t>(checksum >> 8);
    return image;
}

} // namespace ondrel::emu
