// A signal while the receiver is busy on the board: during start-up, at any point of it and at a fast and a
// slow USB round trip, and during a carrier search. What it was doing ends at its next transfer or wait,
// the window's clean-up runs (LNB supplies off, front end reset, channels closed) and the program ends with
// status 0, all within a second of the board time the program spends after the signal. The board's GPIO
// lines and its device list are the witnesses.
#include "app/areas.h"
#include "app/sim_board_window.h"
#include "frontend/carrier_search.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "hardware/clock.h"
#include "sim/scenario.h"
#include "support/qt_environment.h"
#include "support/signal_clock.h"
#include "widgets/end_signals.h"
#include "widgets/radio_group.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int64_t Second = 1'000'000;

sim::Scenario BoardWithRoundTrip(int64_t roundTripMicros)
{
    sim::Scenario scenario = sim::defaultScenario();
    for (sim::BridgeSetup& bridge : scenario.bridges)
        bridge.usbRoundTripMicros = roundTripMicros;
    return scenario;
}

bool AnyDeviceOpen(sim::SimLibrary& library)
{
    for (uint32_t i = 0; i < library.board().scenario().devices.size(); ++i) {
        d2xx::DeviceDetail detail;
        if (library.deviceInfoDetail(i, detail) == d2xx::status::ok && detail.handle != 0)
            return true;
    }
    return false;
}

bool SupplyEverOn(const std::vector<sim::GpioEvent>& history)
{
    return std::any_of(history.begin(), history.end(),
                       [](const sim::GpioEvent& e) { return e.outputs.lnbOn || e.outputs.lnbBOn; });
}

// A configuration beside the program whose first frequency preset, applied at start-up, switches the LNB
// supply on (18 V); removed at the end.
class SupplyOnConfiguration {
public:
    SupplyOnConfiguration()
        : name("ondrelConfig_signal_" + std::to_string(::getpid()) + ".ini"),
          path(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name)
    {
        std::ofstream(path) << "[FreqPresetButtons]\nFreq1LNBvoltage=18\n";
    }
    ~SupplyOnConfiguration() { std::filesystem::remove(path); }
    const std::string name;
    const std::filesystem::path path;
};

class SignalStop : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(widgets::CatchEndSignals()); }
    VirtualClock time;
    ScopedClock scoped{time};
    SupplyOnConfiguration configuration;
};

// Start-up lasts about 6 s of board time at 1 ms a round trip and 100 s at 20 ms. A signal early (the
// bridge's bring-up), midway (the demodulator's initial set) and late (after the configuration has switched
// the LNB supply on) ends it within a second, with the clean-up of what it had set and no message of a
// fault.
TEST_F(SignalStop, ASignalDuringStartUpEndsItWithTheCleanUpAtEitherRoundTrip)
{
    for (const int64_t roundTrip : {1'000, 20'000}) {
        SCOPED_TRACE("round trip " + std::to_string(roundTrip) + " us");
        const sim::Scenario scenario = BoardWithRoundTrip(roundTrip);
        int64_t whole = 0;
        int64_t supplyOnAt = -1; // board time into start-up at which the LNB supply went on
        {
            SimBoardWindow board(scenario, {configuration.name});
            ASSERT_TRUE(board.window) << board.error;
            SignalClock clock(time);
            const ClockSwap swap(clock);
            const int64_t start = time.nowMicros();
            ASSERT_TRUE(board.window->FormCreate());
            whole = clock.spentMicros();
            for (const sim::GpioEvent& e : board.channelA().gpioHistory())
                if ((e.outputs.lnbOn || e.outputs.lnbBOn) && supplyOnAt < 0)
                    supplyOnAt = e.micros - start;
        }
        RecordProperty("start_up_us_" + std::to_string(roundTrip), std::to_string(whole));
        ASSERT_GT(whole, 3 * Second);
        ASSERT_GT(supplyOnAt, 0) << "start-up switches the supply on (the configuration's preset)";
        ASSERT_LT(supplyOnAt, whole);

        struct Moment {
            const char* what;
            int64_t micros;
            bool supplyWasOn;
        };
        const std::vector<Moment> moments = {
            {"early", std::min<int64_t>(50 * roundTrip, whole / 20), false},
            {"midway", whole / 2, supplyOnAt <= whole / 2},
            {"late", (supplyOnAt + whole) / 2, true},
        };
        for (const Moment& m : moments) {
            SCOPED_TRACE(m.what);
            widgets::EndSignals watch;
            SimBoardWindow board(scenario, {configuration.name});
            ASSERT_TRUE(board.window) << board.error;
            SignalClock clock(time);
            const ClockSwap swap(clock);
            clock.RaiseAfter(SIGTERM, m.micros);

            EXPECT_FALSE(board.window->FormCreate());

            ASSERT_GE(clock.raisedAtMicros(), 0) << "the signal came during start-up";
            RecordProperty(std::string("signal_to_end_us_") + m.what + "_" + std::to_string(roundTrip),
                           std::to_string(clock.spentMicros() - clock.raisedAtMicros()));
            EXPECT_LE(clock.spentMicros() - clock.raisedAtMicros(), Second) << "board time from the signal to the end";
            EXPECT_EQ(board.window->exitCode(), 0);
            const std::vector<sim::GpioEvent> history = board.channelA().gpioHistory();
            if (m.supplyWasOn) {
                EXPECT_TRUE(SupplyEverOn(history));
            }
            EXPECT_FALSE(board.channelA().outputs().lnbOn) << "the LNB supply off";
            EXPECT_FALSE(board.channelA().outputs().lnbBOn) << "the second input's supply off";
            EXPECT_FALSE(AnyDeviceOpen(*board.library)) << "both channels closed";
            EXPECT_TRUE(board.messages.empty()) << ::testing::PrintToString(board.messages);
        }
    }
}

// A carrier search reads and writes some fifty registers, about 6.5 s of board time at 50 ms a round trip.
// A signal after a quarter of it: the search goes no further, and the window's Quit closes it through its
// clean-up.
TEST_F(SignalStop, ASignalDuringASearchEndsItAndTheWindowClosesWithinASecond)
{
    SimBoardWindow board(BoardWithRoundTrip(50'000));
    ASSERT_TRUE(board.window) << board.error;
    ASSERT_TRUE(board.window->FormCreate());
    app::Areas& areas = board.window->areas();
    areas.tuningControls->RgLNB->SetItemIndex(1); // 13 V on the input the control stands for
    areas.tuningInputs->setVoltageLNBClick();
    ASSERT_TRUE(board.channelA().outputs().lnbOn || board.channelA().outputs().lnbBOn);

    int64_t search = 0;
    {
        SignalClock clock(time);
        const ClockSwap swap(clock);
        areas.carrierSearch->StartSearchClick();
        search = clock.spentMicros();
    }
    RecordProperty("search_us", std::to_string(search));
    ASSERT_GT(search, 2 * Second);

    widgets::EndSignals watch;
    bool quit = false;
    watch.QuitWith([&] {
        quit = true;
        board.window->close(); // the program's Quit
    });
    QCoreApplication::processEvents(); // the window's loop runs
    SignalClock clock(time);
    const ClockSwap swap(clock);
    clock.RaiseAfter(SIGTERM, search / 4);
    areas.carrierSearch->StartSearchClick();
    ASSERT_GE(clock.raisedAtMicros(), 0) << "the signal came during the search";
    for (int turn = 0; turn < 1000 && !quit; ++turn)
        QCoreApplication::processEvents();

    EXPECT_TRUE(quit);
    RecordProperty("signal_to_end_us", std::to_string(clock.spentMicros() - clock.raisedAtMicros()));
    EXPECT_LE(clock.spentMicros() - clock.raisedAtMicros(), Second) << "board time from the signal to the end";
    EXPECT_FALSE(board.channelA().outputs().lnbOn) << "the LNB supply off";
    EXPECT_FALSE(board.channelA().outputs().lnbBOn) << "the second input's supply off";
    EXPECT_FALSE(AnyDeviceOpen(*board.library)) << "both channels closed";
    EXPECT_EQ(board.window->exitCode(), 0);
}

} // namespace
} // namespace ondrel::testing
