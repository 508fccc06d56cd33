// The configuration read inside the window's start-up on the simulated board: its log lines in the read's
// order, and the settings that reach their controls.
#include "app/areas.h"
#include "app/reports/picture_reports.h"
#include "support/qt_environment.h"

#include "app/main_window.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "widgets/check_box.h"
#include "widgets/image_switch.h"
#include "widgets/radio_group.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

// The variable exists only so that its initialiser runs before main, and so before the tests
// start. GoogleTest takes ownership of the environment, which is why nothing here deletes it.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using Lines = std::vector<std::string>;

// The window created on a board of `scenario` with `config` as its configuration file, named on the
// command line and written in the program's directory for the window's life.
struct ConfiguredWindow {
    // When the board cannot be made, the constructor returns early with `window` null and
    // `created` false. Tests therefore assert `window` first, printing `error`, and `created`
    // after it, before they look for any control.
    ConfiguredWindow(const sim::Scenario& scenario, const std::string& config)
    {
        // The process id keeps test programs that run side by side from sharing a file. Within one
        // process the name is the same each time, so only one ConfiguredWindow may exist at once.
        name = "ondrelConfig_steps_" + std::to_string(::getpid()) + ".ini";
        path = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name;
        // The stream is a temporary, closed and flushed at the end of this statement, so the text
        // is on disk before FormCreate reads it.
        std::ofstream(path) << config;
        library = sim::SimLibrary::create(scenario, error);
        if (!library)
            return;
        const auto record = [this](const std::string& m) { messages.push_back(m); };
        devices = std::make_unique<hw::BridgeDevices>(*library, record, [](const std::string&) {});
        window = std::make_unique<app::MainWindow>(*devices, Lines{name}, record);
        created = window->FormCreate();
    }
    ~ConfiguredWindow()
    {
        // The window is closed while its file, devices and board still exist. The members then go
        // in reverse order of declaration: window, devices, messages, library, and the clock last.
        if (window)
            window->close();
        std::filesystem::remove(path);
    }
    template <typename T>
    T* find(const char* objectName) const
    {
        return window->findChild<T*>(objectName);
    }

    // Declared first so that the virtual clock is in place before the board and window are made
    // and outlasts both. `messages` likewise stands before `devices` and `window`, whose callback
    // writes to it.
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::string name;
    std::filesystem::path path;
    std::string error;
    std::unique_ptr<sim::SimLibrary> library;
    Lines messages;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<app::MainWindow> window;
    // Stays false both when FormCreate refuses and when it was never reached.
    bool created = false;
};

// A Rendax+ with the default board's front end: its identification leaves the LNB supply radio disabled.
sim::Scenario PlusBoard()
{
    sim::Scenario s = sim::defaultScenario();
    s.devices[0].description = "Rendax A";
    s.devices[1].description = "Rendax B";
    s.bridges[0].gpioHighInputs = 0x04; // bit 2 set, bit 3 clear: "+"
    return s;
}

TEST(StartUpConfiguration, LogLinesFollowTheReadsOrder)
{
    // Each of the three settings holds a value that the read rejects, which leaves one log line
    // apiece. "Recording stopped." needs no setting here: it marks the place of the recording
    // switch.
    ConfiguredWindow w(sim::defaultScenario(),
                       "[Report]\nS2_QPSK_adjust=1e23\n[buttons]\nTsErrorBit_switch=x\n[Position]\nXposition=x\n");
    ASSERT_TRUE(w.window) << w.error;
    ASSERT_TRUE(w.created);
    const Lines memo = w.window->memoLines();
    // The adjustments, then the switches: the recording switch before the stream error bit, the position
    // after it.
    const std::vector<std::string> ordered = {
        "error reading AdjustQPSK in ondrelConfig.ini",
        "Recording stopped.",
        "bad value for TSerrorBit_switch in ondrel.ini",
        "bad value for Xposition in ondrel.ini",
    };
    // The search resumes from the last match, so each line must come after the one before it,
    // while other log lines may stand between them. A line that appears only earlier counts as
    // missing.
    auto at = memo.begin();
    for (const std::string& line : ordered) {
        at = std::find(at, memo.end(), line);
        ASSERT_NE(at, memo.end()) << "\"" << line << "\" missing or out of order in:\n"
                                  << ::testing::PrintToString(memo);
    }
    EXPECT_EQ(w.window->state().ActiveFreqPreset, 1) << "the read ran to its last step";
}

TEST(StartUpConfiguration, SwitchesAndModesReachTheirControls)
{
    struct Case {
        const char* config;
        bool lnbEnabled, autoMessages;
        int expert;
    };
    // The first row gives the controls' state without any setting and the second changes all
    // three, so neither row could pass if the file were ignored or the controls were stuck.
    const Case cases[] = {
        {"", false, false, 0},
        {"[RendaxV2]\nV2LNBmodule=yes\n[WorkingMode]\nExternal_Auto=yes\n[buttons]\nExpert_switch=1\n", true, true, 1},
    };
    for (const Case& c : cases) {
        // Made afresh for each case: the destructor removes the file at the end of the pass,
        // before the next case writes one of the same name.
        ConfiguredWindow w(PlusBoard(), c.config);
        ASSERT_TRUE(w.window) << w.error;
        ASSERT_TRUE(w.created) << ::testing::PrintToString(w.messages);
        EXPECT_EQ(w.find<widgets::RadioGroup>("RgLNB")->isEnabled(), c.lnbEnabled) << c.config;
        EXPECT_EQ(w.find<widgets::TzcCheckBox>("AutoMsgConfigChk")->Checked(), c.autoMessages) << c.config;
        EXPECT_EQ(w.find<widgets::ImageSwitch>("ExpertOnOff")->Tag(), c.expert) << c.config;
    }
}

TEST(StartUpConfiguration, TheWebSwitchChoosesThePictureSourceAndTheLastStepThePeriod)
{
    struct Case {
        const char* config;
        int item; // ChoixImage: 0 "Video", 1 "QSL", 2 "Auto", 3 "Stop"
        bool timer;
    };
    // With web_switch=2 the picture choice is item 2, "Auto", and the timer runs. The value 7
    // matches no item, so the choice stays at 3, "Stop", with the timer idle, as with an empty
    // file.
    const Case cases[] = {
        {"", 3, false},
        {"[buttons]\nweb_switch=2\n", 2, true},
        {"[buttons]\nweb_switch=7\n", 3, false}, // reporting on, no picture choice
    };
    for (const Case& c : cases) {
        ConfiguredWindow w(sim::defaultScenario(), c.config);
        ASSERT_TRUE(w.window) << w.error;
        ASSERT_TRUE(w.created) << ::testing::PrintToString(w.messages);
        app::PictureReports& pictures = *w.window->areas().pictures;
        EXPECT_EQ(pictures.ChoixImage->ItemIndex(), c.item) << c.config;
        EXPECT_EQ(pictures.TimerPhoto->isActive(), c.timer) << c.config;
        // A stopped QTimer still reports its interval, so the period of 3000 ms, shown as "3", is
        // checked in the idle cases too: it is set whether or not pictures are being sent.
        EXPECT_EQ(pictures.TimerPhoto->interval(), 3000) << c.config;
        EXPECT_EQ(pictures.VitesseCaptureTxt->text(), "3") << c.config;
    }
}

TEST(StartUpConfiguration, EveryCheckBoxOfTheWindowShowsItsFrame)
{
    ConfiguredWindow w(sim::defaultScenario(), "");
    ASSERT_TRUE(w.window) << w.error;
    const QList<widgets::TzcCheckBox*> boxes = w.window->findChildren<widgets::TzcCheckBox*>();
    // Without this check an empty list would let the loop below pass with nothing examined.
    ASSERT_FALSE(boxes.isEmpty());
    for (const widgets::TzcCheckBox* box : boxes)
        EXPECT_EQ(box->FrameStyle(), widgets::zcbtNormal) << box->objectName().toStdString();
}

} // namespace
} // namespace ondrel::testing
