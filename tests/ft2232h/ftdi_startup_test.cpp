// Start-up with ONDREL_BRIDGE=ftdi on an emulated FT2232H, beside the same board simulated: the window's
// log is the same line for line but for what the back-ends report differently (the handles they give
// and the driver version, which libftdi takes from the running kernel).
#include "ft2232h/emulated_bus.h"
#include "support/qt_environment.h"

#include "app/main_window.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/library_from_environment.h"
#include "sim/sim_library.h"

#include <QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ondrel;
using ::testing::Contains;

namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new ondrel::testing::QtEnvironment);

struct StartUp {
    std::vector<std::string> memo, messages;
    std::string calibration; // the calibration shown: its value and where it came from
    bool started = false;
    int latencyB = -1; // channel B's latency timer as the chip holds it after start-up
};

// A log line with the handle numbers and the driver version left out.
std::string WithoutBackEndNumbers(const std::string& line)
{
    for (const std::string prefix : {"OK, we will use it with Handle: ", "USB driver version: "})
        if (line.rfind(prefix, 0) == 0)
            return prefix + "<number>";
    return line;
}

StartUp StartOn(d2xx::Library& library)
{
    StartUp run;
    hw::BridgeDevices devices(library, [&](const std::string& m) { run.messages.push_back(m); }, nullptr);
    app::MainWindow window(devices, {}, [&](const std::string& m) { run.messages.push_back(m); });
    run.started = window.FormCreate();
    if (const auto* text = window.findChild<QLabel*>("calibration_ppmTxt"))
        run.calibration = text->text().toStdString();
    for (const std::string& line : window.memoLines())
        run.memo.push_back(WithoutBackEndNumbers(line));
    return run;
}

StartUp OnEmulatedBoard(const sim::Scenario& scenario)
{
    const auto chip = emu::EmulatedBus::instance().plugScenario(scenario).at(0);
    setenv("ONDREL_BRIDGE", "ftdi", 1);
    std::unique_ptr<d2xx::Library> library = sim::createLibraryFromEnvironment("ondrel");
    StartUp run = StartOn(*library);
    run.latencyB = chip->latencyTimer(1);
    library.reset();
    emu::EmulatedBus::instance().clear();
    return run;
}

} // namespace

TEST(FtdiStartUp, ReachesTheSameLogAsOnTheSimulatedBoard)
{
    VirtualClock clock;
    ScopedClock installed(clock);
    std::string error;
    auto simulated = sim::SimLibrary::create(sim::defaultScenario(), error);
    ASSERT_TRUE(simulated) << error;
    const StartUp sim = StartOn(*simulated);
    const StartUp ftdi = OnEmulatedBoard(sim::defaultScenario());

    ASSERT_TRUE(sim.started);
    EXPECT_TRUE(ftdi.started);
    EXPECT_EQ(ftdi.memo, sim.memo);
    EXPECT_EQ(ftdi.messages, sim.messages);
    for (const char* line : {"Serial number for A: RP2X0001A", "Serial number for  B: RP2X0001B",
                             "I2C controler INIT success", "OK MPSSE is empty", "STV0910 init OK", "STV6120 init OK"})
        EXPECT_THAT(ftdi.memo, Contains(line));
    // Channel B's latency timer is set when it is opened: a slow stream comes within 2 ms.
    EXPECT_EQ(ftdi.latencyB, 2);
    // The calibration record of the EEPROM's user area (+0.50 ppm) is in force on both.
    EXPECT_EQ(ftdi.calibration, sim.calibration);
    EXPECT_EQ(ftdi.calibration.rfind("0.50", 0), 0u) << ftdi.calibration;
}

TEST(FtdiStartUp, ChannelAHeldByAnotherProgramEndsStartUp)
{
    VirtualClock clock;
    ScopedClock installed(clock);
    sim::Scenario scenario = sim::defaultScenario();
    scenario.devices[0].heldElsewhere = true;
    const StartUp ftdi = OnEmulatedBoard(scenario);
    EXPECT_FALSE(ftdi.started);
    EXPECT_THAT(ftdi.memo, Contains("For I2C, we can use this device"));
    EXPECT_THAT(ftdi.messages, Contains("Device already used, No Handle for the device, we quit"));
}
