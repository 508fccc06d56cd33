/*
 * Checks the Library made by createFtdiLibrary() through its public calls, in the state where no
 * device is present and no handle has been opened. The fixture creates a library for each test and
 * first asks it for the device count; the tests then cover empty listings, indexes past the list,
 * calls on an unopened handle and the version number.
 */
#include "hardware/d2xx/ftdi_library.h"

#include <gtest/gtest.h>

using namespace ondrel::d2xx;

// These run on machines without a board (CI); nothing here needs USB hardware. With a board plugged
// in, the listing tests would see it and are skipped.

namespace {

struct FtdiLibraryTest : ::testing::Test {
    std::unique_ptr<Library> library = createFtdiLibrary();

    void SetUp() override
    {
        ASSERT_TRUE(library);
        uint32_t count = 0;
        ASSERT_EQ(library->deviceCount(count), status::ok);
        // A skip in SetUp() keeps the test body from running, so a plugged-in device skips every
        // test of this fixture, not just the listing ones.
        if (count != 0)
            GTEST_SKIP() << "an FTDI device is plugged in";
    }
};

} // namespace

TEST_F(FtdiLibraryTest, NoBoardListsNoDeviceWithoutAnError)
{
    // Starts at a wrong value, so that the 0 below must have been written by the call.
    uint32_t count = 99;
    EXPECT_EQ(library->deviceCount(count), status::ok);
    EXPECT_EQ(count, 0u);
    count = 99;
    EXPECT_EQ(library->createDeviceInfoList(count), status::ok);
    EXPECT_EQ(count, 0u);
}

TEST_F(FtdiLibraryTest, IndexesBeyondTheListAreNotFound)
{
    // With no device even index 0 is out of range. The preset text shows that a refused lookup
    // leaves the caller's string alone.
    std::string text = "kept";
    DeviceDetail detail;
    Handle handle = 0;
    EXPECT_EQ(library->serialNumber(0, text), status::deviceNotFound);
    EXPECT_EQ(library->description(0, text), status::deviceNotFound);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(library->deviceInfoDetail(0, detail), status::deviceNotFound);
    EXPECT_EQ(library->open(0, handle), status::deviceNotFound);
    EXPECT_EQ(handle, 0u);
}

TEST_F(FtdiLibraryTest, EveryChannelCallRefusesAHandleThatIsNotOpen)
{
    const Handle h = 0x1234;
    uint8_t buffer[4];
    // read() and write() must set the count to 0 even when they refuse the handle; 77 would show a
    // count left untouched.
    uint32_t n = 77;
    EXPECT_EQ(library->close(h), status::invalidHandle);
    EXPECT_EQ(library->read(h, buffer, 4, n), status::invalidHandle);
    EXPECT_EQ(n, 0u);
    n = 77;
    EXPECT_EQ(library->write(h, buffer, 4, n), status::invalidHandle);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(library->resetDevice(h), status::invalidHandle);
    EXPECT_EQ(library->purge(h, purgeRx | purgeTx), status::invalidHandle);
    EXPECT_EQ(library->setTimeouts(h, 100, 100), status::invalidHandle);
    EXPECT_EQ(library->queueStatus(h, n), status::invalidHandle);
    EXPECT_EQ(library->stopInTask(h), status::invalidHandle);
    EXPECT_EQ(library->restartInTask(h), status::invalidHandle);
    EXPECT_EQ(library->setLatencyTimer(h, 1), status::invalidHandle);
    EXPECT_EQ(library->setBitMode(h, 0, bitModeMpsse), status::invalidHandle);
    EXPECT_EQ(library->setUsbParameters(h, 64, 64), status::invalidHandle);
    uint32_t version = 0;
    EXPECT_EQ(library->driverVersion(h, version), status::invalidHandle);
    EXPECT_EQ(library->eepromUserAreaSize(h, n), status::invalidHandle);
    EXPECT_EQ(library->eepromUserAreaRead(h, buffer, 4, n), status::invalidHandle);
}

TEST_F(FtdiLibraryTest, LibraryVersionIsLibftdis)
{
    uint32_t version = 0;
    ASSERT_EQ(library->libraryVersion(version), status::ok);
    // The major number starts at bit 16, so 1.5.0 would be 0x00010500; a major of 255 or more
    // fails the upper bound.
    EXPECT_GE(version, 0x00010000u); // libftdi1: major 1 or later
    EXPECT_LT(version, 0x00FF0000u);
}
