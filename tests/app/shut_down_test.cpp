// The receiver's two shut-down orders as call traces, and the window's clean-up on simulated boards in
// virtual time: the report thread caught inside its snapshot step, nothing posted once the stop has begun,
// the data log, both LNB supplies, the channels closed once, and the bridge library missing at start-up.
#include "app/areas.h"
#include "app/reports/picture_reports.h"
#include "app/reports/picture_rules.h"
#include "app/reports/reception_reports.h"
#include "app/stream_controls.h"
#include "frontend/refresh_tick.h"
#include "hardware/i2c_master.h"
#include "support/qt_environment.h"

#include "app/main_window.h"
#include "app/shut_down.h"
#include "hardware/clock.h"
#include "hardware/demod_fixture.h"
#include "stream/reader/reader_rig.h"
#include "support/loopback_http_server.h"
#include "widgets/radio_group.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing {
namespace {

// Pins down the shut-down at two levels. The first test runs app::QuitCleanUp and
// app::DestroyCleanUp against a fake that turns each step into a line of text and compares the
// whole trace, so a moved, missing or doubled step fails. The fixture tests then close a real
// window on a simulated board and look at what is left: threads, log file, GPIO history and device
// flags. Their event loop turns only where a test or the window's own code turns it, so a report
// thread that wants its snapshot stays parked in its mailbox until the stop, or a message served
// during it, lets it go on.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A wait for another thread's event ends at this bound only when that thread hung.
constexpr std::chrono::seconds HangGuard{60};

using Trace = std::vector<std::string>;

// Records each step; the reader's step can fail its timed wait or raise, any step can raise.
class RecordedSteps final : public app::ShutDownSteps {
public:
    Trace trace;
    bool readerWaitFails = false;
    // Compared with the full recorded text, so a step with two forms must be named in the form its
    // path records: "reader (Quit)" raises on Quit, while destruction records "reader (destroy)"
    // and would not raise.
    std::string raisingStep;

    void StopGraphFeed() override { Step("GraphRunning:=0"); }
    // The bound is cut to whole milliseconds for the trace: 200000 microseconds is recorded as
    // "200ms", and so is anything up to 200999.
    bool AwaitFeedEnd(uint32_t boundMicros) override
    {
        Step("feed end within " + std::to_string(boundMicros / 1000) + "ms");
        return true;
    }
    void StopTimers() override { Step("timers off"); }
    // The step is recorded before the result is given, so a failed wait still shows in the trace.
    // Quit treats false as a reason to stop there; destruction carries on.
    bool StopReader(bool exitButton) override
    {
        Step(exitButton ? "reader (Quit)" : "reader (destroy)");
        return !readerWaitFails;
    }
    void ClearAnalysisReset() override { Step("AnalysisResetRequest:=0"); }
    void FreeGraph() override { Step("FreeDirectShowGraph"); }
    void ReleaseUdp() override { Step("UDP released"); }
    void CloseRecording() override { Step("recording closed"); }
    // The flag gets its own text because the two paths differ in it: Quit clears UdpOutputOn,
    // destruction leaves it as it was.
    void SwitchesOff(bool clearUdpOutput) override { Step(clearUdpOutput ? "switches off, UdpOutputOn:=0" : "switches off"); }
    void BridgeOff() override { Step("LEDs and LNB off"); }
    void StopThreads() override { Step("report thread stopped"); }
    void CloseChannels(bool exitButton) override { Step(exitButton ? "channels (Quit)" : "channels (destroy)"); }
    void CloseDataLog() override { Step("data log closed"); }
    void DestroyTables() override { Step("DestroyDvbTables"); }

private:
    void Step(const std::string& name)
    {
        // Recording comes before the throw, so a step that raises is still in the trace. That is
        // why the cases with a raising step expect the same full trace as an undisturbed run.
        trace.push_back(name);
        if (name == raisingStep)
            throw std::runtime_error(name);
    }
};

TEST(ShutDownOrder, QuitAndDestructionEachInTheirOrder)
{
    const Trace quit = {"GraphRunning:=0",         "feed end within 200ms",         "timers off",
                        "reader (Quit)",           "AnalysisResetRequest:=0", "FreeDirectShowGraph",
                        "UDP released",            "recording closed",    "switches off, UdpOutputOn:=0",
                        "LEDs and LNB off",        "report thread stopped", "channels (Quit)",
                        "data log closed",         "DestroyDvbTables"};
    // Beyond the texts, two things differ from Quit: the bridge goes off before the switches
    // rather than after them, and the analysis reset is cleared only once the channels are closed.
    const Trace destroy = {"GraphRunning:=0",      "feed end within 200ms",         "timers off",
                           "reader (destroy)",     "FreeDirectShowGraph", "UDP released",
                           "recording closed",     "LEDs and LNB off",    "switches off",
                           "report thread stopped", "channels (destroy)", "AnalysisResetRequest:=0",
                           "data log closed",      "DestroyDvbTables"};
    struct Case {
        const char* name;
        bool quit;
        bool readerWaitFails;
        std::string raisingStep;
        Trace expected;
        bool completed;
    };
    // Where the reader's wait fails on Quit, just the first four entries are expected, up to and
    // including "reader (Quit)". The graph, the recording and the board must not be touched,
    // because the window stays in use.
    const std::vector<Case> cases = {
        {"Quit", true, false, "", quit, true},
        {"Quit, a timed wait of the reader fails: the window stays", true, true, "",
         Trace(quit.begin(), quit.begin() + 4), false},
        {"Quit, the reader's step raises: swallowed", true, false, "reader (Quit)", quit, true},
        {"Quit, the recording's step raises: the bridge is still reached", true, false, "recording closed", quit, true},
        {"destruction", false, false, "", destroy, true},
        {"destruction, a failed reader wait is a plain pause", false, true, "", destroy, true},
        {"destruction, the graph's step raises", false, false, "FreeDirectShowGraph", destroy, true},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so no trace carries over into the next.
        RecordedSteps steps;
        steps.readerWaitFails = c.readerWaitFails;
        steps.raisingStep = c.raisingStep;
        // Only QuitCleanUp gives a result here; for destruction this starting value stands, which
        // is why its cases all expect true.
        bool completed = true;
        if (c.quit)
            completed = app::QuitCleanUp(steps);
        else
            app::DestroyCleanUp(steps);
        EXPECT_EQ(steps.trace, c.expected) << c.name;
        EXPECT_EQ(completed, c.completed) << c.name;
    }
}

// The receiver on a simulated board in virtual time, started and shown, run in a folder of its own (the
// data log goes to the working directory).
class ShutDownOnBoard : public ::testing::Test {
protected:
    ShutDownOnBoard() { std::filesystem::current_path(folder.Path()); }
    // The window goes first, while the devices and the library it was built on still exist and the
    // working directory is still the test's folder. The old directory is then restored before the
    // folder member is itself destroyed.
    ~ShutDownOnBoard() override
    {
        window.reset();
        std::filesystem::current_path(previous);
    }
    // Returns what FormCreate returned. A false can therefore also come with a window that exists
    // and can be examined, as the test of the missing library does.
    bool Start(const sim::Scenario& scenario)
    {
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        if (!library)
            return false;
        // The devices and the window report into the same list, so a test sees their messages in
        // the order they came. The devices' second callback is dropped.
        const auto record = [this](const std::string& m) { messages.push_back(m); };
        devices = std::make_unique<hw::BridgeDevices>(*library, record, [](const std::string&) {});
        window = std::make_unique<app::MainWindow>(*devices, std::vector<std::string>{}, record);
        return window->FormCreate();
    }
    // Each call returns its own vector, so a size taken earlier can be compared with a later one
    // to find the events in between.
    std::vector<sim::GpioEvent> Gpio() { return library->board().bridge(0).channelA().gpioHistory(); }

    // The order of these members matters: the scoped clock refers to the clock, the devices to the
    // library and the window to the devices, and members are destroyed in reverse.
    VirtualClock clock;
    ScopedClock scoped{clock};
    TempDir folder;
    // Initialised before the constructor's body changes the directory, so it holds the one the
    // program was in.
    std::filesystem::path previous = std::filesystem::current_path();
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<app::MainWindow> window;
    std::vector<std::string> messages;
};

TEST_F(ShutDownOnBoard, QuitServesTheReportThreadThenClosesItsLogAndTheBoard)
{
    ASSERT_TRUE(Start(sim::defaultScenario()));
    window->show();
    app::ReceptionReports& reports = *window->areas().reports;
    reports.SaveOnOffBtnClick();
    ASSERT_TRUE(window->state().DataLogOpen);
    const std::string log = std::filesystem::path(reports.DataLogFile().Path()).filename().string();
    // No event loop runs: the report thread waits inside its snapshot step for the main thread.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The limit is real time, since the report thread runs on its own and virtual time would not
    // bound a wait for it.
    while (reports.Mailbox().Pending() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_EQ(reports.Mailbox().Pending(), 1u);
    // Checked here so that the null pointer after Quit means the reader was ended, not that it
    // never existed.
    ASSERT_NE(window->areas().streamControls->Outputs().FGetTSThread(), nullptr);

    window->btnExitClick();

    EXPECT_EQ(reports.FWebThread(), nullptr);
    EXPECT_EQ(reports.Mailbox().Pending(), 0u);
    EXPECT_EQ(window->areas().streamControls->Outputs().FGetTSThread(), nullptr) << "the paused reader was resumed and ended";
    EXPECT_EQ(reports.SaveOnOffBtn->Tag(), 0);
    EXPECT_FALSE(window->state().DataLogOpen);
    const std::vector<uint8_t> text = folder.Read(log);
    EXPECT_EQ(std::string(text.begin(), text.end()), "\r\n") << "saving went off before the thread's last snapshot; the close adds its empty line";
    EXPECT_FALSE(window->state().UdpOutputOn);
    EXPECT_TRUE(window->state().ChannelsClosed);
    EXPECT_FALSE(devices->DeviceOpenA);
    EXPECT_FALSE(devices->DeviceOpenB);
    EXPECT_FALSE(window->isVisible());
    window.reset(); // the destroy handler is detached: nothing runs twice
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ShutDownOnBoard, NothingIsPostedOnceTheStopHasBegun)
{
    LoopbackHttpServer server; // answers every post at once
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(Start(sim::defaultScenario()));
    window->show();
    // Set before reporting is switched on, so that a post, if one were made, would reach the local
    // server and be counted.
    window->state().ConfigSettings.set("ReportServer", server.hostAndPort());
    // Reporting on: the report thread waits inside its first snapshot step for the main thread.
    app::ReceptionReports& reports = *window->areas().reports;
    reports.WebOnOffBtnClick();
    // Each wait below is for an event; its bound (HangGuard, each its own) only ends a thread that hung.
    const auto hangGuard = [] { return std::chrono::steady_clock::now() + HangGuard; };
    const auto asked = hangGuard();
    while (reports.Mailbox().Pending() == 0 && std::chrono::steady_clock::now() < asked)
        std::this_thread::yield();
    ASSERT_EQ(reports.Mailbox().Pending(), 1u) << "the report thread hung before its first snapshot";
    // Pictures of the QSL card, the next one due at once.
    app::PictureReports& pictures = *window->areas().pictures;
    pictures.ChoixImage->SetItemIndex(app::ChoixQsl);
    ASSERT_TRUE(pictures.TimerPhoto->isActive());
    // With a zero interval the timer is due at the next turn of an event loop. If the stop left it
    // running, the turn made inside the posted message below would fire it.
    pictures.TimerPhoto->setInterval(0);

    // While the stop waits for the stream reader it serves the reader's messages; one shows a modal
    // message, whose event loop runs what is due: the picture timer and the report thread's snapshot.
    struct Seen {
        // These four start at the failing answer, so a message that is never served cannot pass
        // for a good result.
        bool served = false;
        bool pictureTimerRunning = true;
        bool pictureUploadStarted = true;
        bool reportThreadEnded = false;
        bool reportThreadHung = false;
    } seen;
    // Goes into the stream reader's mailbox, so it runs inside btnExitClick. The captured
    // references stay valid because the click returns before this test's locals go.
    window->areas().streamControls->Outputs().Mailbox().Post([&] {
        seen.served = true;
        QCoreApplication::processEvents();
        seen.pictureTimerRunning = pictures.TimerPhoto->isActive();
        seen.pictureUploadStarted = pictures.UploadInFlight();
        // Given its snapshot, the report thread either ends or posts.
        const app::TWebThread* thread = reports.FWebThread();
        const auto ended = hangGuard();
        // Three ways out: the thread ended, a post arrived, or the bound passed. A post leaves
        // both flags below false, which tells a thread that went on from one that hung.
        while (thread && !thread->Finished() && server.requests().empty() && std::chrono::steady_clock::now() < ended)
            std::this_thread::yield();
        seen.reportThreadEnded = !thread || thread->Finished();
        seen.reportThreadHung = thread && !thread->Finished() && server.requests().empty();
    });

    window->btnExitClick();

    ASSERT_TRUE(seen.served) << "the stop did not serve the reader's calls while it waited for the reader";
    EXPECT_FALSE(seen.reportThreadHung) << "the report thread hung: given its snapshot it neither ended nor posted";
    EXPECT_FALSE(seen.pictureTimerRunning) << "the picture timer outlived the first step of the stop";
    EXPECT_FALSE(seen.pictureUploadStarted) << "a picture upload started after the stop";
    EXPECT_TRUE(seen.reportThreadEnded) << "the report thread went on after the stop";
    EXPECT_TRUE(server.requests().empty()) << server.requests().size() << " posts after the stop";
    EXPECT_EQ(reports.FWebThread(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ShutDownOnBoard, ClosingTheWindowSwitchesBothLnbSuppliesOffBeforeTheReset)
{
    ASSERT_TRUE(Start(sim::defaultScenario())); // a Pro2 board
    ASSERT_TRUE(window->state().BoardEdition.Pro2);
    window->show();
    hw::Gpio& gpio = window->areas().i2cMaster->gpio;
    ASSERT_TRUE(gpio.SetHighGpioBits(hw::Gpio::Lnb18V, false, true));
    ASSERT_TRUE(gpio.SetLowGpioHighNibble(hw::Gpio::LnbB18V));
    // Made non-zero so that the 0 expected after the close has to come from the clean-up.
    window->state().LnbVoltageInputB = 18;
    window->state().UdpOutputOn = true;
    // Marks where start-up and the set-up above end, so that a front-end reset made during
    // start-up is not taken for the one of the clean-up.
    const size_t before = Gpio().size();
    ASSERT_TRUE(Gpio().back().outputs.lnbOn && Gpio().back().outputs.lnbBOn);

    window->close(); // the title bar's close box

    const std::vector<sim::GpioEvent> history = Gpio();
    ASSERT_GT(history.size(), before);
    // A default-constructed GpioOutputs is the expected final state, so the comparison covers each
    // output it holds, not just the two supplies.
    EXPECT_EQ(history.back().outputs, sim::GpioOutputs{});
    const auto firstReset = std::find_if(history.begin() + ptrdiff_t(before), history.end(),
                                         [](const sim::GpioEvent& e) { return e.outputs.frontEndReset; });
    ASSERT_NE(firstReset, history.end());
    // An event carries the outputs together, so the first one with the reset raised also shows
    // whether the second supply was still on at that moment.
    EXPECT_FALSE(firstReset->outputs.lnbBOn) << "the second supply went off before the reset";
    EXPECT_EQ(window->state().LnbVoltageInputB, 0);
    EXPECT_TRUE(window->state().UdpOutputOn) << "the destruction leaves UdpOutputOn";
    EXPECT_TRUE(window->state().ChannelsClosed);
    EXPECT_FALSE(devices->DeviceOpenA);
    const size_t after = Gpio().size();
    window.reset();
    EXPECT_EQ(Gpio().size(), after) << "the clean-up runs once";
}

TEST_F(ShutDownOnBoard, TheLibraryFailurePathTouchesNoDevice)
{
    sim::Scenario missing = sim::defaultScenario();
    // The simulated library object is still created; it only behaves as absent. Start therefore
    // gets as far as FormCreate, and the false comes from there.
    missing.libraryPresent = false;
    EXPECT_FALSE(Start(missing));
    EXPECT_EQ(messages, (std::vector<std::string>{"FT_GetLibraryVersion - Other error ...", "Driver FTDI or DLL not found"}));
    EXPECT_EQ(window->exitCode(), 1);
    EXPECT_EQ(devices->DeviceCount, 0u);
    EXPECT_FALSE(devices->DeviceOpenA);
    EXPECT_TRUE(Gpio().empty());
    EXPECT_EQ(window->areas().reports->FWebThread(), nullptr);
    EXPECT_EQ(window->areas().reports->SaveOnOffBtn->Tag(), 0);
    EXPECT_FALSE(window->areas().refreshTick->Running());
    EXPECT_TRUE(folder.Files().empty()) << "no data log";
    window.reset();
    // Destroying a window whose start-up failed must add no message to the two already reported.
    EXPECT_EQ(messages.size(), 2u);
}

} // namespace
} // namespace ondrel::testing
