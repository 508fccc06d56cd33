// The libftdi back-end, libftdi itself included, on an emulated FT2232H.
#include "ft2232h/emulated_bus.h"

#include "hardware/clock.h"
#include "hardware/d2xx/ftdi_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace ondrel;

namespace {

struct EmulatedBoard : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    std::shared_ptr<emu::EmulatedFt2232h> chip = emu::EmulatedBus::instance().plug({});
    std::unique_ptr<d2xx::Library> library = d2xx::createFtdiLibrary();

    ~EmulatedBoard() override
    {
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
};

} // namespace

TEST_F(EmulatedBoard, ListsBothChannelsThroughLibftdi)
{
    uint32_t count = 0;
    ASSERT_EQ(library->deviceCount(count), d2xx::status::ok);
    ASSERT_EQ(count, 2u);
    std::string text;
    ASSERT_EQ(library->description(0, text), d2xx::status::ok);
    EXPECT_EQ(text, "Rendax_Pro_TS2 A");
    ASSERT_EQ(library->serialNumber(1, text), d2xx::status::ok);
    EXPECT_EQ(text, "RP2X0001B");
    d2xx::Handle a = 0, b = 0;
    ASSERT_EQ(library->open(0, a), d2xx::status::ok);
    ASSERT_EQ(library->open(1, b), d2xx::status::ok);
    uint32_t bytes = 0;
    EXPECT_EQ(library->queueStatus(b, bytes), d2xx::status::ok);
    // The system's libusb is not in this process: every USB call reached the emulation.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find("libusb-1.0"), std::string::npos) << line;
}
