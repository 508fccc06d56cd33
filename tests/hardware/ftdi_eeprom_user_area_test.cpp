// Where the user area of an FT2232H's EEPROM lies, on images laid out as tests/ft2232h/eeprom_image.h
// documents. The expected positions are counted by hand: 26 header bytes, then the descriptors of
// "FTDI" (10 bytes), "Rendax_Pro_TS2" (30) and "RP2X0001" (18); the checksum takes the last word.
#include "ft2232h/eeprom_image.h"
#include "hardware/d2xx/ftdi_eeprom_user_area.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ondrel;
using namespace ondrel::d2xx;

namespace {

// What reading 256 bytes gives: a 93C46 answers the upper half with its 128 bytes again.
std::vector<uint8_t> AsRead(std::vector<uint8_t> image)
{
    if (image.size() == 128)
        image.insert(image.end(), image.begin(), image.end());
    return image;
}

std::vector<uint8_t> Image(emu::EepromLayout layout, const std::string& product = "Rendax_Pro_TS2")
{
    return AsRead(emu::BuildEepromImage("FTDI", product, "RP2X0001", {}, layout));
}

} // namespace

TEST(FtdiEepromUserArea, FoundAfterTheStringDescriptors)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        Status status;
        size_t eepromBytes, offset, size;
    };
    auto edited = [](std::vector<uint8_t> image, const std::function<void(std::vector<uint8_t>&)>& edit) {
        edit(image);
        return image;
    };
    const std::vector<Case> cases = {
        {"93C56, strings after the header", Image({256, 0x1A}), status::ok, 256, 0x54, 170},
        {"93C56, strings in the upper half", Image({256, 0x9A}), status::ok, 256, 0xD4, 42},
        {"93C46 (address bit 7 set in the pointers)", Image({128, 0x1A}), status::ok, 128, 0x54, 42},
        {"strings fill the EEPROM", Image({128, 0x1A}, std::string(35, 'x')), status::ok, 128, 0x7E, 0},
        {"no serial number string",
         edited(Image({256, 0x1A}), [](auto& i) { i[0x13] = 0; }), status::ok, 256, 0x42, 188},
        {"all ones: no EEPROM, or an erased one", std::vector<uint8_t>(256, 0xFF), status::eepromNotPresent, 0, 0, 0},
        {"a pointer to no string descriptor",
         edited(Image({256, 0x1A}), [](auto& i) { i[0x10] = 0x30; }), status::eepromNotProgrammed, 256, 0, 0},
        {"a descriptor reaching into the checksum",
         edited(Image({256, 0x9A}), [](auto& i) { i[0x11] = i[0xA4] = 0x62; }), status::eepromNotProgrammed, 256, 0, 0},
        {"fewer than 256 bytes read", std::vector<uint8_t>(200, 0x00), status::eepromNotProgrammed, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EepromUserArea area = locateUserArea(c.image);
        EXPECT_EQ(area.status, c.status);
        EXPECT_EQ(area.eepromBytes, c.eepromBytes);
        if (c.status == status::ok) {
            EXPECT_EQ(area.offset, c.offset);
            EXPECT_EQ(area.size, c.size);
        }
    }
}

TEST(FtdiEepromUserArea, HoldsTheBytesWrittenThere)
{
    const std::vector<uint8_t> record = {0x5C, 0xA1, 0x37, 0xE8, 0x0B};
    const std::vector<uint8_t> image = emu::BuildEepromImage("FTDI", "Rendax_Pro_TS2", "RP2X0001", record);
    const EepromUserArea area = locateUserArea(image);
    ASSERT_EQ(area.status, status::ok);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + static_cast<ptrdiff_t>(area.offset),
                                   image.begin() + static_cast<ptrdiff_t>(area.offset + record.size())),
              record);
    EXPECT_EQ(image[area.offset + record.size()], 0xFF);
    // The documented checksum sits in the last word.
    EXPECT_EQ(image[254] | image[255] << 8, emu::EepromChecksum(image));
}
