// A signal during the checker's hardware check (the bridge, the front end's detection and initialisation):
// the check ends at its next transfer or wait and the Quit's exit steps close the hardware, within a second
// of the board time the program spends after the signal.
#include "check_window.h"

#include "support/signal_clock.h"
#include "widgets/end_signals.h"

#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>
#include <csignal>
#include <string>

namespace ondrel::testing {
namespace {

constexpr int64_t Second = 1'000'000;

// A Rendax with its STV0910 module, each USB transfer taking 20 ms.
sim::Scenario SlowRendax()
{
    sim::Scenario s = Rendax(5);
    s.bridges[0].usbRoundTripMicros = 20'000;
    return s;
}

TEST(CheckerSignal, ASignalEndsTheHardwareCheckAndTheQuitClosesTheHardwareWithinASecond)
{
    ASSERT_TRUE(widgets::CatchEndSignals());
    int64_t whole = 0;
    {
        CheckWindow w(SlowRendax());
        SignalClock clock(w.clock);
        const ClockSwap swap(clock);
        w.c().TestPCIcardBtn->click();
        whole = clock.spentMicros();
        ASSERT_TRUE(w.anyOpen()) << "the check leaves the hardware open";
    }
    ASSERT_GT(whole, 3 * Second);

    CheckWindow w(SlowRendax());
    widgets::EndSignals watch;
    watch.QuitWith([&] { w.form->btnExitClick(); });
    QCoreApplication::processEvents(); // the window's loop runs
    SignalClock clock(w.clock);
    const ClockSwap swap(clock);
    clock.RaiseAfter(SIGTERM, whole / 3);
    w.c().TestPCIcardBtn->click();
    ASSERT_GE(clock.raisedAtMicros(), 0) << "the signal came during the check";
    for (int turn = 0; turn < 1000 && w.terminations == 0; ++turn)
        QCoreApplication::processEvents();

    EXPECT_GE(w.terminations, 1) << "the Quit ran";
    ::testing::Test::RecordProperty("signal_to_end_us", std::to_string(clock.spentMicros() - clock.raisedAtMicros()));
    EXPECT_LE(clock.spentMicros() - clock.raisedAtMicros(), Second) << "board time from the signal to the end";
    EXPECT_FALSE(w.anyOpen());
    const auto history = w.bridge().channelA().gpioHistory();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(),
                            [&](const sim::GpioEvent& e) { return e.micros >= clock.raisedAtTime() && e.outputs.frontEndReset; }))
        << "the front end reset after the signal";
    EXPECT_FALSE(w.bridge().channelA().outputs().lnbOn);
}

} // namespace
} // namespace ondrel::testing
