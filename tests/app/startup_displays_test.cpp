// The receiver's start-up on a simulated Rendax-Pro whose configuration switches both front-panel displays on:
// the log tells both set-ups went well and the displays show the layout with the tuning of the moment.
#include "frontend/front_panel_displays.h"
#include "support/qt_environment.h"

#include "app/main_window.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/displays.h"
#include "sim/sim_library.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using Lines = std::vector<std::string>;
using ::testing::Contains;

// A configuration file of its own in the program's directory, named on the command line.
struct ConfigFile {
    explicit ConfigFile(const std::string& text)
    {
        name = "ondrelConfig_displays_" + std::to_string(::getpid()) + ".ini";
        path = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name;
        std::ofstream(path) << text;
    }
    ~ConfigFile() { std::filesystem::remove(path); }
    std::string name;
    std::filesystem::path path;
};

TEST(StartUpDisplays, BothDisplaysShowTheLayoutAndTheTuning)
{
    VirtualClock clock;
    ScopedClock scoped{clock};
    sim::Scenario scenario = sim::defaultScenario(); // a Rendax-Pro2 with the STV0910 + STV6120 module
    scenario.bridges[0].displays = {0x78, true};
    std::string error;
    auto library = sim::SimLibrary::create(scenario, error);
    ASSERT_TRUE(library) << error;
    hw::BridgeDevices devices(*library, [](const std::string&) {}, [](const std::string&) {});
    ConfigFile config("[Display]\nOLED = yes\nDigole = 22\n");
    Lines messages;
    app::MainWindow window(devices, {config.name}, [&](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(window.FormCreate());
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);

    const Lines memo = window.memoLines();
    EXPECT_THAT(memo, Contains(" Digole init OK"));
    EXPECT_THAT(memo, Contains("Oled init OK"));
    EXPECT_TRUE(window.state().DigoleDisplayOn && window.state().OledDisplayOn);

    sim::Displays& displays = library->board().bridge(0).displays();
    EXPECT_EQ(displays.oled->textDump(), (Lines{"     Tuner A", "", "", "Freq: 01255000 KHz", "SR:   00250 kS/s", "",
                                                "RF level:", "MER:"}));
    EXPECT_EQ(displays.digole->row(0), " Rendax-PRO");
    EXPECT_EQ(displays.digole->row(1), " Serit FTS-4335");
    EXPECT_EQ(displays.digole->row(3), "Freq:    01255000 KHz");
    EXPECT_EQ(displays.digole->row(4), "SR:    00250 KS/s");
    EXPECT_EQ(window.state().DisplayValueColumns, (std::array<uint8_t, 5>{9, 9, 7, 15, 10}));
}

} // namespace
} // namespace ondrel::testing
