// The bench window's LNB, 22 kHz, LED and GPIO functions on simulated boards, read back from the
// board's GPIO lines and the demodulator's registers.
#include "bench_window.h"
#include "support/tidy_check.h"

#include "widgets/radio_group.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

namespace ondrel::testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

// The value and directions of the last low-byte write (0x80) in a command trace.
std::pair<uint8_t, uint8_t> LastLowWrite(const std::vector<uint8_t>& trace)
{
    for (size_t i = trace.size(); i >= 3; --i)
        if (trace[i - 3] == 0x80)
            return {trace[i - 2], trace[i - 1]};
    return {0, 0};
}

TEST(BenchLnb, TheMasterInitialisationAppliesTheWindowsSettingsOnAPro2Only)
{
    // The set-up lights both stream LEDs; the Pro2 board then gets the boxes' state (unchecked: off) and
    // both supplies at the groups' 0 V.
    StartedBench pro2;
    EXPECT_FALSE(pro2.master().outputs().led1On);
    EXPECT_FALSE(pro2.master().outputs().led2On);
    EXPECT_FALSE(pro2.master().outputs().lnbOn);
    EXPECT_FALSE(pro2.master().outputs().lnbBOn);
    EXPECT_TRUE(InOrder(pro2.bench.memo(), {"Init MPSSE NIM I2C done!", std::string(41, '.'), "RendaxPro/Pro2 detected",
                                            "TS1 led is OFF", "RendaxPro2 detected", "LNB B detected at 0v"}));
    EXPECT_EQ(pro2.bench.c().HardwareType->ItemIndex(), 7);

    StartedBench plain(OneChip("Rendax", 0xFF, 1));
    EXPECT_TRUE(plain.master().outputs().led1On);
    EXPECT_TRUE(plain.master().outputs().led2On);
    EXPECT_FALSE(plain.bench.logged(std::string(41, '.')));
}

TEST(BenchLnb, LnbAAt18VoltsOnTheHighByte)
{
    StartedBench d;
    const uint8_t before = d.master().highPins();
    const size_t from = d.bench.memo().size();
    d.bench.c().RgLNB_2->SetItemIndex(2);
    const sim::GpioOutputs out = d.master().outputs();
    EXPECT_TRUE(out.lnbOn);
    EXPECT_TRUE(out.lnb18V);
    EXPECT_EQ(d.master().highPins(), before | 0x90) << "bits 4 and 7 set, the others as they were";
    EXPECT_EQ(d.bench.logFrom(from), (std::vector<std::string>{std::string(41, '.'), "RendaxPro/Pro2 detected",
                                                         "TS1 led is OFF", "TS2 led is OFF", "RendaxPro2 detected",
                                                         "LNB A detected at 0v", "LNB B detected at 0v"}));

    d.bench.c().ReadLNBstateBtn->click();
    const auto log = d.bench.memo();
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{std::string(41, '.'), "LNB A voltage set at 18v", "LNB B voltage set at 0v"}));
    d.bench.c().RgLNB_2->SetItemIndex(1);
    EXPECT_TRUE(d.master().outputs().lnbOn);
    EXPECT_FALSE(d.master().outputs().lnb18V);
}

TEST(BenchLnb, LnbBAt13VoltsKeepsThePinsBelowItsNibble)
{
    StartedBench d;
    const uint8_t pins = d.master().lowPins();
    d.master().clearTrace();
    d.bench.c().RgLNB_1->SetItemIndex(1);
    const auto [value, directions] = LastLowWrite(d.master().trace());
    EXPECT_EQ(value, static_cast<uint8_t>(0x20 | (pins & 0x0F)));
    EXPECT_EQ(directions, 0x33);
    EXPECT_TRUE(d.master().outputs().lnbBOn);
    EXPECT_FALSE(d.master().outputs().lnbB18V);
    d.bench.c().ReadLNBstateBtn->click();
    EXPECT_EQ(d.bench.memo().back(), "LNB B voltage set at 13v");

    d.bench.c().RgLNB_1->SetItemIndex(2);
    EXPECT_TRUE(d.master().outputs().lnbB18V);
    d.bench.c().ReadLNBstateBtn->click();
    EXPECT_EQ(d.bench.memo().back(), "LNB B voltage set at 18v");
    d.bench.c().RgLNB_1->SetItemIndex(0);
    EXPECT_FALSE(d.master().outputs().lnbBOn);
}

TEST(BenchLnb, AMasterLowByteAbove63IsNoPro2)
{
    sim::Scenario s = TwoChipBoard();
    s.bridges[0].gpioLowInputs = 0x48;
    StartedBench d(s);
    const size_t from = d.bench.memo().size();
    d.bench.c().Read_Master_lowIO_Btn->click();
    EXPECT_TRUE(d.bench.logFrom(from).empty());
}

TEST(BenchLeds, TheStreamLedsFollowTheirBoxes)
{
    StartedBench d;
    d.bench.c().CBoxLedTS1->setChecked(true);
    EXPECT_TRUE(d.master().outputs().led1On);
    EXPECT_FALSE(d.master().outputs().led2On);
    const size_t from = d.bench.memo().size();
    d.bench.c().ReadTSledStateBtn->click();
    EXPECT_EQ(d.bench.logFrom(from),
              (std::vector<std::string>{std::string(41, '.'), "TS1 led is ON", "TS2 led is OFF"}));
}

TEST(BenchLeds, Led3AloneLightsAuxLine2)
{
    StartedBench d;
    d.bench.c().CBoxLed[2]->setChecked(true);
    EXPECT_EQ(d.aux().outputs().leds, 0x04);
    d.bench.c().CBoxLed[7]->setChecked(true);
    EXPECT_EQ(d.aux().outputs().leds, 0x84);
    d.bench.c().CBoxLed[7]->setChecked(false);
    const size_t from = d.bench.memo().size();
    d.bench.c().Read_Aux_HighIO_Btn->click();
    d.bench.c().Read_Aux_LowIO_Btn->click();
    // Low lines 7 to 4 are the aux chip's inputs (0xA8): line 4 is raised in the command but not driven.
    EXPECT_EQ(d.bench.logFrom(from), (std::vector<std::string>{"valeur lue dans GPIOaux High :$4 ",
                                                         "GPIOaux low value:1 0 1 0 "}));
}

// The NIM test on a board, then a tone switch set from code.
struct ToneCase {
    const char* name;
    sim::Scenario scenario;
    bool inputB;
    int item;
    std::vector<std::pair<uint16_t, uint8_t>> writes; // the switch's writes, in order
};

class BenchTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(BenchTone, SwitchWritesByModuleKind)
{
    const ToneCase& c = GetParam();
    BenchWindow bench(c.scenario);
    bench.form->FormShow();
    bench.form->InitNIM_I2CBtnClick();
    bench.form->TestNIMBtnClick();
    sim::Demodulator& demod = *bench.bridge(0).frontEnd().demodulator;
    demod.clearWrites();
    widgets::RadioGroup* group = c.inputB ? bench.c().Rg22kHzP1 : bench.c().Rg22kHzP2;
    group->SetItemIndex(c.item);
    if (c.item == 0)
        c.inputB ? bench.form->boardLines().Switch22kHzOnOffClickP1() : bench.form->boardLines().Switch22kHzOnOffClickP2();
    EXPECT_EQ(demod.writes(), c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BenchTone,
    ::testing::Values(ToneCase{"EardatekAOff", OneChip("Rendax", 0xFF, 3), false, 0, {{0xF1A9, 0xC0}, {0xF1A0, 0x02}}},
                      ToneCase{"EardatekAOn", OneChip("Rendax", 0xFF, 3), false, 1, {{0xF1A9, 0xC0}, {0xF1A0, 0x00}}},
                      ToneCase{"SharpBNothing", OneChip("Rendax", 0xFF, 1), true, 1, {}},
                      ToneCase{"Fts4334AOn", TwoChipBoardWithKind(5), false, 1, {{0xF746, 0xC0}, {0xF742, 0x00}}},
                      ToneCase{"Fts4334WithLnasBOn", TwoChipBoardWithKind(6), true, 1, {{0xF706, 0xC0}, {0xF702, 0x00}}},
                      ToneCase{"Fts4339BOff", TwoChipBoardWithKind(7), true, 0, {{0xF706, 0xC0}, {0xF702, 0x02}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BenchTone, ARefusedDividerSkipsTheSwitch)
{
    BenchWindow bench(TwoChipBoardWithKind(5));
    bench.form->FormShow();
    bench.form->InitNIM_I2CBtnClick();
    bench.form->TestNIMBtnClick();
    sim::Demodulator& demod = *bench.bridge(0).frontEnd().demodulator;
    demod.refuseWrites(0xF746);
    demod.clearWrites();
    const size_t lines = bench.memo().size();
    bench.c().Rg22kHzP2->SetItemIndex(1);
    EXPECT_TRUE(demod.writes().empty());
    EXPECT_EQ(bench.memo().size(), lines) << "nothing logged";
}

// The bench's window on the screen the test runs on (1280 x 1024 or 1024 x 600), once it has sized itself:
// on the screen; its main panel whole where the screen has the room, else scrolled over but never squeezed
// (the log never runs under the "Hardware detected" group), and filling the window; "Quit" within reach;
// the panels' controls inside them, none overlapping another, every caption whole; the log's rules on one
// line.
TEST(BenchWindowLayout, FitsTheScreenAndItsPanelsAreTidy)
{
    StartedBench started;
    rendaxtest::TForm1& form = *started.bench.form;
    form.show();
    QCoreApplication::processEvents(); // the layouts settle
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form.frameGeometry())) << form.frameGeometry().width() << " x "
                                                        << form.frameGeometry().height();
    auto* scroll = form.findChild<QScrollArea*>("ClientScroll");
    ASSERT_TRUE(scroll);
    QWidget* main = started.bench.c().Panel1;
    EXPECT_GE(main->width(), main->minimumSizeHint().width()) << "squeezed";
    EXPECT_GE(main->height(), main->minimumSizeHint().height()) << "squeezed";
    EXPECT_GE(main->width(), scroll->viewport()->width()) << "ground of the window beside the main panel";
    EXPECT_GE(main->height(), scroll->viewport()->height()) << "ground of the window below the main panel";
    const QSize frame = form.frameGeometry().size() - form.size();
    if (screen.width() >= main->sizeHint().width() + frame.width() &&
        screen.height() >= main->sizeHint().height() + frame.height()) {
        EXPECT_EQ(form.size(), main->sizeHint()) << "the whole panel where the screen has the room";
    }
    QPushButton* quit = started.bench.c().BtnQuit;
    scroll->ensureWidgetVisible(quit, 0, 0);
    EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(quit->mapTo(scroll->viewport(), QPoint(0, 0)), quit->size())))
        << "Quit within reach";
    EXPECT_GT(CheckTidy({main, started.bench.c().Panel2, started.bench.c().Panel3}), 20);
    EXPECT_EQ(started.bench.c().Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
}

} // namespace
} // namespace ondrel::testing
