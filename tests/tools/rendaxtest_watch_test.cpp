// The bench window's timer, which watches the TS2 device the scan took as B, and its exit (by Quit, the
// window's destruction or a signal): the tones and both LNB supplies off, the front end reset, and every
// device the window or its timer opened closed once.
#include "bench_window.h"

#include "hardware/gpio.h"
#include "widgets/end_signals.h"
#include "widgets/image_led.h"
#include "widgets/radio_group.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <csignal>

namespace ondrel::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

const std::string presentSuffix = "D2XX test -OK Device B Present ...";

int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(BenchWatch, TheTs2DeviceIsOpenedAgainWheneverItComesBack)
{
    BenchWindow bench(TwoChipBoard());
    bench.form->FormShow();
    ASSERT_FALSE(bench.isOpen(1)) << "the scan closed it again";
    ASSERT_TRUE(bench.devices->ShowDeviceErrors);

    bench.form->Timer1Timer(); // B does not answer: it was closed
    EXPECT_FALSE(bench.devices->ShowDeviceErrors);
    EXPECT_FALSE(bench.state().DeviceBPresent);
    EXPECT_FALSE(bench.c().Memo1->isEnabled());
    bench.form->Timer1Timer();
    EXPECT_TRUE(bench.isOpen(1));
    EXPECT_TRUE(bench.state().DeviceBPresent);
    EXPECT_TRUE(bench.c().Memo1->isEnabled());
    EXPECT_FALSE(bench.devices->DeviceOpenB) << "the timer's open is its own";

    sim::ChannelB& b = bench.bridge(0).channelB();
    b.unplug();
    for (int tick = 0; tick < 3; ++tick)
        bench.form->Timer1Timer();
    EXPECT_FALSE(bench.state().DeviceBPresent);
    EXPECT_FALSE(bench.isOpen(1));
    b.replug();
    bench.form->Timer1Timer();
    EXPECT_TRUE(bench.isOpen(1));
    EXPECT_TRUE(bench.state().DeviceBPresent);
    bench.form->Timer1Timer(); // answering: nothing more
    EXPECT_TRUE(bench.isOpen(1));

    const std::string title = bench.form->windowTitle().toStdString();
    EXPECT_EQ(title, "Test My Rendax version 2.3 " + presentSuffix) << "the suffix comes once";
    EXPECT_TRUE(bench.messages.empty()) << ::testing::PrintToString(bench.messages);
}

TEST(BenchWatch, WithoutADeviceTakenAsBNothingIsOpened)
{
    sim::Scenario s;
    s.devices = {Channel("FT232R USB UART", "FT0001", -1, 'A'), Channel("Rendax A", "AB12A", 0, 'A')};
    BenchWindow bench(s);
    bench.form->FormShow();
    ASSERT_TRUE(bench.isOpen(1));
    for (int tick = 0; tick < 3; ++tick)
        bench.form->Timer1Timer();
    EXPECT_FALSE(bench.isOpen(0));
    EXPECT_TRUE(bench.c().Memo1->isEnabled());
    EXPECT_EQ(bench.form->windowTitle().toStdString(), "Test My Rendax version 2.3 ");
}

TEST(BenchExit, QuitSwitchesBothSuppliesOffResetsTheFrontEndAndClosesEachDeviceOnce)
{
    BenchWindow bench(TwoChipBoard());
    bench.form->FormShow();
    bench.form->InitNIM_I2CBtnClick();
    bench.form->InitExt_I2CBtnClick();
    ASSERT_TRUE(bench.state().Board.BoardPro2);
    hw::D2xx4I2C& i2c = bench.form->i2c();
    ASSERT_TRUE(i2c.master.gpio.SetHighGpioBits(hw::Gpio::Lnb18V, false, true));
    uint8_t lnbB = 0x31;
    ASSERT_TRUE(i2c.SetLowGpioHighNibble(lnbB));
    sim::ChannelA& master = bench.bridge(0).channelA();
    ASSERT_TRUE(master.outputs().lnbOn && master.outputs().lnbBOn);
    bench.form->Timer1Timer();
    bench.form->Timer1Timer();
    ASSERT_TRUE(bench.isOpen(1)) << "the timer holds B";
    master.clearGpioHistory();
    // A second close of any handle would now show its failure.
    bench.devices->ShowDeviceErrors = true;

    bench.form->BtnQuitClick();

    EXPECT_FALSE(master.outputs().lnbOn);
    EXPECT_FALSE(master.outputs().lnbBOn);
    const auto history = master.gpioHistory();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const auto& e) { return e.outputs.frontEndReset; }));
    EXPECT_FALSE(bench.anyOpen());
    EXPECT_EQ(bench.terminations, 1);
    EXPECT_FALSE(bench.c().Timer1->isActive());
    const auto memo = bench.memo();
    EXPECT_THAT(memo, Contains("I2C repeater OFF"));
    EXPECT_EQ(Count(memo, "FT2232H  NIM I2C is closed"), 1);
    EXPECT_EQ(Count(memo, "FT2232H  External I2C is closed"), 1);

    // The window's destruction runs the exit again: nothing more happens.
    bench.form->BtnQuitClick();
    bench.form.reset();
    EXPECT_EQ(bench.terminations, 1);
    EXPECT_EQ(Count(memo, "FT2232H  NIM I2C is closed"), 1);
    EXPECT_TRUE(bench.messages.empty()) << ::testing::PrintToString(bench.messages);
}

// SIGTERM in the middle of a run, both supplies and both tones on: the program's Quit runs from the event
// loop and the board is left with its supplies and tones off, its front end reset and every channel closed.
TEST(BenchExit, ASignalMidRunLeavesTheBoardsSuppliesAndTonesOff)
{
    ASSERT_TRUE(widgets::CatchEndSignals());
    BenchWindow bench(TwoChipBoard());
    bench.form->FormShow();
    bench.form->InitNIM_I2CBtnClick();
    bench.form->InitExt_I2CBtnClick();
    bench.form->TestNIMBtnClick();
    bench.c().RgLNB_2->SetItemIndex(2); // 18 V
    bench.c().RgLNB_1->SetItemIndex(1); // 13 V
    bench.c().Rg22kHzP2->SetItemIndex(1);
    bench.c().Rg22kHzP1->SetItemIndex(1);
    sim::ChannelA& master = bench.bridge(0).channelA();
    sim::Demodulator& demod = *bench.bridge(0).frontEnd().demodulator;
    constexpr uint16_t toneA = 0xF742, toneB = 0xF702; // the STV0910's DISTXCFG of paths 2 and 1
    ASSERT_TRUE(master.outputs().lnbOn && master.outputs().lnb18V && master.outputs().lnbBOn);
    ASSERT_EQ(demod.reg(toneA) & 0x03, 0) << "the 22 kHz tone on input A";
    ASSERT_EQ(demod.reg(toneB) & 0x03, 0) << "the 22 kHz tone on input B";
    master.clearGpioHistory();

    widgets::EndSignals watch;
    watch.QuitWith([&] { bench.form->BtnQuitClick(); });
    QCoreApplication::processEvents(); // the window's loop runs
    std::raise(SIGTERM);
    for (int turn = 0; turn < 100 && bench.terminations == 0; ++turn)
        QCoreApplication::processEvents();

    EXPECT_EQ(bench.terminations, 1);
    EXPECT_FALSE(master.outputs().lnbOn);
    EXPECT_FALSE(master.outputs().lnbBOn);
    EXPECT_EQ(demod.reg(toneA) & 0x03, 2) << "input A's tone off";
    EXPECT_EQ(demod.reg(toneB) & 0x03, 2) << "input B's tone off";
    const auto history = master.gpioHistory();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const auto& e) { return e.outputs.frontEndReset; }));
    EXPECT_FALSE(bench.anyOpen());
    EXPECT_EQ(Count(bench.memo(), "FT2232H  NIM I2C is closed"), 1);
}

TEST(BenchExit, DestroyingTheWindowClosesAPlainBoardsChannels)
{
    sim::Scenario s;
    s.devices = {Channel("Rendax A", "AB12A", 0, 'A'), Channel("Rendax B", "AB12B", 0, 'B')};
    BenchWindow bench(s);
    bench.form->FormShow();
    ASSERT_TRUE(bench.isOpen(0) && bench.isOpen(1));
    bench.form.reset();
    EXPECT_FALSE(bench.anyOpen());
    EXPECT_EQ(bench.terminations, 1);
}

} // namespace
} // namespace ondrel::testing
