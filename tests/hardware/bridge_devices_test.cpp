/*
 * Runs the two-channel bridge wrapper against a simulated driver library and checks what a caller
 * sees after successes and failures. Each fixture test builds a scenario, passes it to make() and
 * then calls the wrapper, whose two callbacks write into a recorder. The tests then compare
 * returned statuses, public fields and recorded messages. A device has to be opened before its
 * EEPROM or data can be read, so those tests open one first.
 */
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ondrel;

namespace {

struct Recorder {
    std::vector<std::string> boxes, logged;
};

// Members are destroyed in reverse order, so the wrapper goes first, then the library it was built
// on, then the recorder its callbacks write to. The clock outlives its installation for the same
// reason. Keep this order when adding members.
struct BridgeFixture : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    Recorder seen;
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;

    void make(const sim::Scenario& scenario = sim::defaultScenario())
    {
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        ASSERT_TRUE(library) << error;
        // The first callback receives messages meant for a box, the second those meant for the
        // log. Tests tell the two routes apart by which list grows.
        devices = std::make_unique<hw::BridgeDevices>(
            *library, [this](const std::string& t) { seen.boxes.push_back(t); },
            [this](const std::string& t) { seen.logged.push_back(t); });
    }
};

} // namespace

TEST(DeviceErrorText, SuffixPerStatus)
{
    // Statuses 8 and 9 have no dash after the operation name, unlike the rest. 18 lies past the
    // named statuses and checks the fallback, which puts the number into the text.
    const std::vector<std::pair<d2xx::Status, std::string>> cases = {
        {1, "op - Invalid handle..."},          {2, "op - Device not found..."},
        {3, "op - Device not opened..."},       {4, "op - General IO error..."},
        {5, "op - Insufficient resources..."},  {6, "op - Invalid parameter..."},
        {7, "op - Invalid baud rate..."},       {8, "op Device not opened for erase..."},
        {9, "op Device not opened for write..."}, {10, "op - Failed to write..."},
        {11, "op - EEPROM read failed..."},     {12, "op - EEPROM write failed..."},
        {13, "op - EEPROM erase failed..."},    {14, "op - EEPROM not present..."},
        {15, "op - EEPROM not programmed..."},  {16, "op - Invalid arguments..."},
        {17, "op - Other error ..."},           {18, "op - Unknown error (18)..."},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(hw::DeviceErrorText("op", status), text) << status;
}

TEST_F(BridgeFixture, FailuresShowABoxOnTheMainThreadOnlyWhileErrorsAreShown)
{
    make();
    EXPECT_EQ(devices->CloseDeviceA(), d2xx::status::invalidHandle); // nothing open
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0], "FT_CloseA - Invalid handle...");

    // From another thread the failure is logged, never shown.
    std::thread([&] { devices->PurgeRxB(); }).join();
    // The join above makes it safe to read the recorder here, since the other thread has finished.
    // The box count is still the 1 from the main thread.
    EXPECT_EQ(seen.boxes.size(), 1u);
    ASSERT_EQ(seen.logged.size(), 1u);
    EXPECT_EQ(seen.logged[0], "FT_Purge RX B - Invalid handle...");

    // Turning the flag off silences both routes: the calls below still return failures, but both
    // counts stay at 1.
    devices->ShowDeviceErrors = false;
    for (auto call : {&hw::BridgeDevices::CloseDeviceB, &hw::BridgeDevices::PurgeTxA, &hw::BridgeDevices::ResetDeviceA})
        EXPECT_NE((devices.get()->*call)(), d2xx::status::ok);
    std::thread([&] { devices->StopInTaskB(); }).join();
    EXPECT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.logged.size(), 1u);
}

TEST_F(BridgeFixture, FailedCallsKeepStateButDeviceInfoIsCleared)
{
    sim::Scenario s = sim::defaultScenario();
    // Only the second device fails, so index 0 can first fill DeviceText with a value that the
    // failures must leave alone.
    s.devices[1].failSerial = true;
    s.devices[1].failDescription = true;
    make(s);
    devices->ShowDeviceErrors = false;
    ASSERT_EQ(devices->GetFTDeviceSerialNo(0), d2xx::status::ok);
    EXPECT_EQ(devices->DeviceText, "RP2X0001A");
    EXPECT_NE(devices->GetFTDeviceSerialNo(1), d2xx::status::ok);
    EXPECT_NE(devices->GetFTDeviceDescription(1), d2xx::status::ok);
    EXPECT_EQ(devices->DeviceText, "RP2X0001A"); // the previous device's text stays

    ASSERT_EQ(devices->OpenDeviceA(0), d2xx::status::ok);
    ASSERT_EQ(devices->GetDeviceInfoDetail(0), d2xx::status::ok);
    // The record is seen filled first; otherwise the cleared handle and description after the
    // failed call for index 7 would prove nothing.
    EXPECT_NE(devices->DeviceInfo.DeviceHandle, 0u);
    EXPECT_STREQ(devices->DeviceInfo.Description.data(), "Rendax_Pro_TS2 A");
    EXPECT_NE(devices->GetDeviceInfoDetail(7), d2xx::status::ok);
    EXPECT_EQ(devices->DeviceInfo.DeviceHandle, 0u);
    EXPECT_EQ(devices->DeviceInfo.Description[0], '\0');
}

// One field carries two meanings: after the size query it holds the area's size (234), after the
// read the number of bytes read (150). A caller that needs the size must keep it before reading.
TEST_F(BridgeFixture, EepromCountIsTheSizeThenTheBytesRead)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].eepromUserAreaSize = 234;
    s.bridges[0].eepromUserArea = {0x11, 0x22, 0x33};
    make(s);
    ASSERT_EQ(devices->OpenDeviceA(0), d2xx::status::ok);
    ASSERT_EQ(devices->GetEepromUserAreaSize(), d2xx::status::ok);
    EXPECT_EQ(devices->EepromUserAreaCount, 234u);
    ASSERT_EQ(devices->ReadEepromUserArea(), d2xx::status::ok);
    EXPECT_EQ(devices->EepromUserAreaCount, 150u);
    EXPECT_EQ(devices->EepromUserArea[0], 0x11);
    EXPECT_EQ(devices->EepromUserArea[2], 0x33);
    // The scenario supplies three bytes, so index 3 is the first one without content and reads as
    // 0xFF.
    EXPECT_EQ(devices->EepromUserArea[3], 0xFF);
}

// With 42 bytes the area is below the 150 at which the larger read stopped, so the count equals
// the area's size. No size query comes first: the read works without one.
TEST_F(BridgeFixture, ASmallerAreaIsReadWhole)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].eepromUserAreaSize = 42;
    s.bridges[0].eepromUserArea = {0x11};
    make(s);
    ASSERT_EQ(devices->OpenDeviceA(0), d2xx::status::ok);
    ASSERT_EQ(devices->ReadEepromUserArea(), d2xx::status::ok);
    EXPECT_EQ(devices->EepromUserAreaCount, 42u);
    EXPECT_EQ(devices->EepromUserArea[0], 0x11);
}

TEST_F(BridgeFixture, CloseIfOpenCallsTheDriverOnlyForAnOpenDevice)
{
    make();
    devices->CloseDeviceAIfOpen();
    EXPECT_FALSE(devices->DeviceOpenA);
    EXPECT_TRUE(seen.boxes.empty()); // no driver call, so no invalid-handle failure

    ASSERT_EQ(devices->OpenDeviceA(0), d2xx::status::ok);
    // The test sets the flag itself after opening; the conditional close must then both release
    // the device and clear the flag.
    devices->DeviceOpenA = true;
    devices->CloseDeviceAIfOpen();
    EXPECT_FALSE(devices->DeviceOpenA);
    EXPECT_TRUE(seen.boxes.empty());
    ASSERT_EQ(devices->OpenDeviceA(0), d2xx::status::ok); // closed, so it opens again
}

TEST_F(BridgeFixture, ReadsNeverPassTheReceiveBuffers)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].carriers.clear(); // channel B runs free...
    s.bridges[0].tsByteRate = 0;   // ...as fast as it is read
    make(s);
    ASSERT_EQ(devices->OpenDeviceB(1), d2xx::status::ok);
    // The request for 5000 bytes is cut to one block, and the return value tells the caller how
    // much was read.
    EXPECT_EQ(devices->ReadDeviceB(5000), static_cast<uint32_t>(hw::BridgeDevices::TsBlockSize));
}
