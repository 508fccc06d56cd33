// The EEPROM user area of an FT2232H whose EEPROM libftdi itself encoded (ftdi_eeprom_build, as a board
// maker's programming run would), so that the locator meets a layout it did not make: libftdi puts the
// strings of a 93C46 at 0x1A with address bit 7 set in the pointers and those of a 93C56 at 0x9A, and
// writes a marker word after the serial number. The expected place is found in the image without the
// pointers: right after the serial number's descriptor, up to the checksum word libftdi wrote last.
#include "ft2232h/emulated_bus.h"

#include "hardware/clock.h"
#include "hardware/d2xx/ftdi_eeprom_user_area.h"
#include "hardware/d2xx/ftdi_library.h"

#include <ftdi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ondrel;
namespace status = d2xx::status;

namespace {

struct Strings {
    std::string manufacturer, product, serial;
};

// The EEPROM image libftdi builds for an FT2232H with `chip` (0x46 or 0x56), through an emulated chip
// that libftdi opens (it builds only for an open device).
std::vector<uint8_t> LibftdiImage(const Strings& s, int chip)
{
    auto plugged = emu::EmulatedBus::instance().plug({});
    std::unique_ptr<ftdi_context, void (*)(ftdi_context*)> ftdi(ftdi_new(), ftdi_free);
    std::vector<uint8_t> image;
    if (!ftdi || ftdi_usb_open(ftdi.get(), 0x0403, 0x6010) < 0) {
        ADD_FAILURE() << "libftdi cannot open the emulated chip";
        return image;
    }
    int size = 0;
    const bool built =
        ftdi_eeprom_initdefaults(ftdi.get(), const_cast<char*>(s.manufacturer.c_str()),
                                 const_cast<char*>(s.product.c_str()), const_cast<char*>(s.serial.c_str())) == 0 &&
        ftdi_set_eeprom_value(ftdi.get(), CHIP_TYPE, chip) == 0 && ftdi_eeprom_build(ftdi.get()) >= 0 &&
        ftdi_get_eeprom_value(ftdi.get(), CHIP_SIZE, &size) == 0;
    EXPECT_TRUE(built) << ftdi_get_error_string(ftdi.get());
    if (built) {
        image.resize(static_cast<size_t>(size));
        ftdi_get_eeprom_buf(ftdi.get(), image.data(), size);
    }
    ftdi_usb_close(ftdi.get());
    emu::EmulatedBus::instance().clear();
    return image;
}

// Where the string descriptor of `text` ends in an image, searched from `from` on: found by its bytes,
// not by the pointers.
size_t EndOfDescriptor(const std::vector<uint8_t>& image, const std::string& text, size_t from)
{
    std::vector<uint8_t> descriptor = {static_cast<uint8_t>(2 + 2 * text.size()), 0x03};
    for (char c : text)
        descriptor.insert(descriptor.end(), {static_cast<uint8_t>(c), 0x00});
    const auto at = std::search(image.begin() + static_cast<ptrdiff_t>(from), image.end(), descriptor.begin(), descriptor.end());
    EXPECT_NE(at, image.end()) << text;
    return static_cast<size_t>(at - image.begin()) + descriptor.size();
}

} // namespace

TEST(EepromFromLibftdi, UserAreaFoundAfterTheStringsUpToTheChecksum)
{
    VirtualClock clock;
    ScopedClock installed(clock);
    struct Case {
        Strings strings;
        int chip;
    };
    const Case cases[] = {
        {{"FTDI", "Rendax_Pro_TS2", "RP2X0001"}, 0x46},
        {{"FTDI", "Rendax_Pro_TS2", "RP2X0001"}, 0x56},
        {{"FTDI", "USB <-> NIM tuner", "FTA1B2C3"}, 0x46},
        {{"FTDI", "Dual RS232-HS", "FT5Z9QXK"}, 0x56},
        {{"FTDI", "USB <-> Serial Converter", "FT5Z9QXK"}, 0x46}, // nearly as long as libftdi allows
        {{"FTDI", "Rendax", ""}, 0x46}, // an empty serial number still has its descriptor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings.product + (c.chip == 0x46 ? " on a 93C46" : " on a 93C56"));
        const std::vector<uint8_t> image = LibftdiImage(c.strings, c.chip);
        ASSERT_EQ(image.size(), c.chip == 0x46 ? 128u : 256u);
        const size_t stringsEnd = EndOfDescriptor(
            image, c.strings.serial,
            EndOfDescriptor(image, c.strings.product, EndOfDescriptor(image, c.strings.manufacturer, 0)));

        // What a read of 256 bytes gives: a 93C46 answers its upper half with its 128 bytes again.
        std::vector<uint8_t> read = image;
        if (read.size() == 128)
            read.insert(read.end(), image.begin(), image.end());
        const d2xx::EepromUserArea area = d2xx::locateUserArea(read);
        ASSERT_EQ(area.status, status::ok);
        EXPECT_EQ(area.eepromBytes, image.size());
        EXPECT_EQ(area.offset, stringsEnd);
        EXPECT_EQ(area.offset + area.size, image.size() - 2);

        // The same through the libftdi back-end, on a chip holding that EEPROM.
        emu::Ft2232hSetup setup;
        setup.eeprom = image;
        emu::EmulatedBus::instance().plug(setup);
        {
            const auto library = d2xx::createFtdiLibrary();
            ASSERT_TRUE(library);
            d2xx::Handle a = 0;
            ASSERT_EQ(library->open(0, a), status::ok);
            uint32_t size = 0, got = 0;
            EXPECT_EQ(library->eepromUserAreaSize(a, size), status::ok);
            EXPECT_EQ(size, area.size);
            std::vector<uint8_t> bytes(150);
            EXPECT_EQ(library->eepromUserAreaRead(a, bytes.data(), 150, got), status::ok);
            ASSERT_EQ(got, std::min<size_t>(150, area.size));
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + got, image.begin() + static_cast<ptrdiff_t>(stringsEnd)));
        }
        emu::EmulatedBus::instance().clear();
    }
}
