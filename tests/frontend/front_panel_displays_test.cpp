// The front-panel displays: the start-up of each display and layout, what each value call shows, the
// input choice of the tuner handling shown through them, and a display that is absent or stops answering.
#include "hardware/display_recorder.h"
#include "started_front_end.h"
#include "support/qt_environment.h"

#include "frontend/front_panel_displays.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "sim/displays.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

// Registers the Qt environment during static initialisation, before the tests run, because the
// widgets of the tuner handling test need it. GoogleTest owns the object; the variable only gives
// the call a place at namespace scope.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using Lines = std::vector<std::string>;
using Shape = sim::DigoleDisplay::Shape;

// Input A, with both tuning values as the texts to be shown: the leading zeros appear on the
// displays unchanged.
const frontend::FrontPanelStart start{"Serit FTS-4335", false, "01255000", "00250"};

sim::Scenario WithDisplays(bool oled, bool digole, int nimKind = 5)
{
    sim::Scenario s = sim::defaultScenario();
    // An OLED address of -1 leaves the OLED off the simulated bus, while the Digole is simply
    // present or not.
    s.bridges[0].displays = {oled ? 0x78 : -1, digole};
    s.bridges[0].frontEnd.nimKind = nimKind;
    return s;
}

// A Pro board whose configuration switched the displays on (the Digole display of the given type), the
// displays attached or not.
struct PanelBoard : StartedFrontEnd {
    PanelBoard(bool oledAttached, bool digoleAttached, const std::string& digoleType = "yes")
        : StartedFrontEnd(WithDisplays(oledAttached, digoleAttached))
    {
        // The flags go on whether or not a display is attached, so an absent one looks configured
        // but silent. Tests that want a single display clear the other flag before StartUp;
        // otherwise its init line would appear in the memo too.
        state.BoardEdition.Pro = true;
        state.OledDisplayOn = true;
        state.DigoleDisplayOn = true;
        state.ConfigSettings.set("Digole", digoleType);
    }
    sim::Displays& displays() { return library->board().bridge(0).displays(); }
    std::vector<std::string> digoleRows()
    {
        Lines rows;
        for (int r = 0; r < 7; ++r)
            rows.push_back(displays().digole->row(r));
        return rows;
    }
    // Bytes on the bus since the log was cleared.
    size_t busBytes()
    {
        // Counts only the byte events of the log, so zero means that no data at all went out.
        size_t n = 0;
        for (const sim::I2cEvent& e : channelA().busLog())
            n += e.kind == sim::I2cEvent::Kind::Byte;
        return n;
    }

    receiver::ReceiverState state;
    Lines memo;
    // Has to stay below state and memo: members are constructed in declaration order, and the
    // panel works on that state and logs into that memo.
    frontend::FrontPanelDisplays panel{hw::DisplayBusOn(master->i2c), state, [this](const std::string& l) { memo.push_back(l); }};
};

TEST(FrontPanelDisplays, DigoleLayoutsByType)
{
    struct Case {
        std::string type;
        bool pro;
        Lines rows;
        // Zero-based character columns where the values start, in the order input, frequency,
        // symbol rate, RF level, MER. For "yes", "Freq: " is six characters long, so the frequency
        // starts at column 6, and "RF level:" is nine long, so the level starts at 9. Changing a
        // row text therefore means changing its column as well.
        std::array<uint8_t, 5> columns;
        std::vector<Shape> shapes;
    };
    // A circle repeats its centre as the second point, because the whole Shape is compared.
    const auto circle = [](int x, int y, int r, bool filled) { return Shape{Shape::Kind::Circle, x, y, x, y, r, filled}; };
    const Case cases[] = {
        {"yes", true,
         {"Rendax-PRO", "Serit FTS-4335", "    TUNER A", "Freq: 01255000 KHz", "SR:  00250 KS/s", "RF level:", "MER:"},
         {4, 6, 5, 9, 5}, {}},
        {"22", false,
         {" Rendax-V2", " Serit FTS-4335", "         TUNER A", "Freq:    01255000 KHz", "SR:    00250 KS/s", "RF level:", "MER:"},
         {9, 9, 7, 15, 10}, {}},
        {"26", true,
         {"    Rendax-PRO", "", "           TUNER A", "Freq:     01255000 KHz", "SR:    00250 KS/s", "RFlevel:", "MER:"},
         {11, 10, 7, 15, 10},
         {{Shape::Kind::Rectangle, 215, 137, 314, 237, 0, false}, {Shape::Kind::Line, 265, 137, 265, 237, 0, false},
          {Shape::Kind::Line, 215, 187, 314, 187, 0, false}, circle(265, 187, 37, false), circle(239, 161, 3, true),
          circle(291, 161, 3, true), circle(239, 214, 3, true), circle(291, 214, 3, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PanelBoard b(false, true, c.type);
        b.state.OledDisplayOn = false;
        // Overrides the Pro flag set by the constructor. It decides the name in the first row:
        // "Rendax-PRO" when set, "Rendax-V2" when not.
        b.state.BoardEdition.Pro = c.pro;
        b.panel.StartUp(start);
        EXPECT_EQ(b.memo, Lines{" Digole init OK"});
        EXPECT_EQ(b.digoleRows(), c.rows);
        EXPECT_EQ(b.state.DisplayValueColumns, c.columns);
        EXPECT_EQ(b.displays().digole->shapes(), c.shapes);
        EXPECT_TRUE(b.displays().digole->unknown().empty());
        EXPECT_TRUE(b.state.DigoleDisplayOn);
    }
}

TEST(FrontPanelDisplays, OledStartUpShowsTheInputAndTheTuning)
{
    for (const bool inputB : {false, true}) {
        PanelBoard b(true, false);
        b.state.DigoleDisplayOn = false;
        frontend::FrontPanelStart s = start;
        s.inputB = inputB;
        b.panel.StartUp(s);
        EXPECT_EQ(b.memo, Lines{"Oled init OK"});
        EXPECT_TRUE(b.displays().oled->displayOn());
        // One entry per text line, eight in all. The input name starts at character 5, and the
        // lines for RF level and MER hold only their labels until the first value call.
        EXPECT_EQ(b.displays().oled->textDump(), (Lines{inputB ? "     Tuner B" : "     Tuner A", "", "", "Freq: 01255000 KHz",
                                                        "SR:   00250 kS/s", "", "RF level:", "MER:"}));
    }
}

// A display the configuration asked for but that does not answer: its error line, its flag cleared, and
// nothing more sent to it.
TEST(FrontPanelDisplays, AbsentDisplaysAreSwitchedOff)
{
    struct Case {
        std::string type;
        bool oledAttached;
        Lines memo;
    };
    // The Digole line comes first in each expected memo because StartUp handles that display
    // before the OLED. The first two cases also show that a missing Digole does not keep the OLED
    // from starting.
    for (const Case& c : {Case{"22", true, {"Digole22 init ERROR", "Oled init OK"}},
                          Case{"26", true, {"Digole26 init ERROR", "Oled init OK"}},
                          Case{"yes", false, {"Digole init ERROR", "Oled init ERROR"}}}) {
        SCOPED_TRACE(c.type);
        PanelBoard b(c.oledAttached, false, c.type);
        b.panel.StartUp(start);
        EXPECT_EQ(b.memo, c.memo);
        EXPECT_FALSE(b.state.DigoleDisplayOn);
        EXPECT_EQ(b.state.OledDisplayOn, c.oledAttached);
        if (c.oledAttached)
            b.state.OledDisplayOn = false; // only the absent display's silence is looked at
        b.channelA().clearBusLog();
        // Goes through the value calls and both direct text calls, since each of them has to
        // respect the cleared flags by itself.
        b.panel.Frequency("01280000");
        b.panel.SymbolRate("00333");
        b.panel.RfLevel(-65);
        b.panel.Mer("12.3dB");
        b.panel.DigoleText(4, 2, "TUNER B ");
        b.panel.OledText(40, 0, "Tuner B ", 2);
        EXPECT_EQ(b.busBytes(), 0u);
    }
}

TEST(FrontPanelDisplays, EachValueGoesToItsPlaceOnBothDisplays)
{
    PanelBoard b(true, true);
    b.panel.StartUp(start);
    ASSERT_EQ(b.memo, (Lines{" Digole init OK", "Oled init OK"}));
    b.panel.Frequency("01280000");
    b.panel.SymbolRate("00333");
    b.panel.RfLevel(-65);
    b.panel.Mer("12.3dB");
    EXPECT_EQ(b.digoleRows(), (Lines{"Rendax-PRO", "Serit FTS-4335", "    TUNER A", "Freq: 01280000 KHz",
                                     "SR:  00333 KS/s", "RF level:-65dBm", "MER: 12.3dB"}));
    // The symbol rate moves on the OLED: the start-up layout puts it at character 6, the value
    // call at character 9. Comparing the whole line also proves that no digit of the old "00250"
    // is left in front of the new value.
    EXPECT_EQ(b.displays().oled->textDump(), (Lines{"     Tuner A", "", "", "Freq: 01280000 KHz", "SR:      00333 kS/s", "",
                                                    "RF level:  -65 dBm", "MER:        12.3dB"}));
    // Still the two start-up lines, so no value call reported a display as failing.
    EXPECT_EQ(b.memo.size(), 2u);
}

// A display that stops answering after its set-up is switched off at its first refused write, with a line in
// the log; the other display goes on.
TEST(FrontPanelDisplays, ADisplayThatStopsAnsweringIsSwitchedOff)
{
    PanelBoard b(true, true);
    b.panel.StartUp(start);
    b.memo.clear();
    // Only the Digole's address refuses from here on. The single RfLevel call must then switch
    // that display off and still reach the OLED.
    b.channelA().setNackFaults({sim::NackFault{0x4E, 0, -1}});
    b.panel.RfLevel(-70);
    EXPECT_EQ(b.memo, Lines{"Digole display not answering, switched off"});
    EXPECT_FALSE(b.state.DigoleDisplayOn);
    EXPECT_EQ(b.displays().oled->textDump()[6], "RF level:  -70 dBm");
    // Now the OLED's address refuses. The Digole is already off, so this Mer call is the one that
    // leaves both displays off.
    b.channelA().setNackFaults({sim::NackFault{0x78, 0, -1}});
    b.panel.Mer("9.0dB");
    EXPECT_EQ(b.memo.back(), "Oled display not answering, switched off");
    EXPECT_FALSE(b.state.OledDisplayOn);
    b.channelA().clearBusLog();
    b.panel.Frequency("01280000");
    b.panel.Mer("9.1dB");
    EXPECT_EQ(b.busBytes(), 0u);
}

// One that stops answering in the middle of the start-up layout: the layout stops there and the display is
// switched off, nothing more is sent to it.
TEST(FrontPanelDisplays, ADisplayThatStopsAnsweringDuringTheLayoutIsSwitchedOff)
{
    struct Case {
        bool digole;
        // Must lie after the display's init sequence and before the end of its layout, otherwise
        // the memo would show an init error or no failure at all. A longer init or a shorter
        // layout may require new numbers.
        size_t answered; // transfers acknowledged before it stops
        Lines memo;
    };
    for (const Case& c : {Case{true, 40, {" Digole init OK", "Digole display not answering, switched off"}},
                          Case{false, 2000, {"Oled init OK", "Oled display not answering, switched off"}}}) {
        SCOPED_TRACE(c.digole ? "Digole" : "OLED");
        DisplayRecorder recorder;
        // Transfers are numbered from 0. With answered at 40, numbers 0 to 39 are acknowledged and
        // number 40 is refused, which makes 41 recorded transfers, the answered + 1 expected
        // below.
        recorder.acknowledges = [&](size_t n) { return n < c.answered; };
        receiver::ReceiverState state;
        (c.digole ? state.DigoleDisplayOn : state.OledDisplayOn) = true;
        Lines memo;
        frontend::FrontPanelDisplays panel(recorder.bus(), state, [&](const std::string& l) { memo.push_back(l); });
        panel.StartUp(start);
        EXPECT_EQ(memo, c.memo);
        // The other display's flag was never set here, so both must read false at the end.
        EXPECT_FALSE(state.DigoleDisplayOn || state.OledDisplayOn);
        EXPECT_EQ(recorder.transfers.size(), c.answered + 1) << "nothing after the refused byte";
        panel.Frequency("01280000");
        EXPECT_EQ(recorder.transfers.size(), c.answered + 1);
    }
}

// The tuner handling shows the input choice through the displays' text calls, as the window wires them.
TEST(FrontPanelDisplays, SwitchingTheTunerInputRewritesIt)
{
    PanelBoard b(true, true);
    // No detection runs in this test, so the demodulator address and the module kind are set by
    // hand before the tuner handling is built.
    b.demod->DemodI2cAddress = 0xD2;
    b.state.NimKind = 5;
    QWidget tunerPanel, stv0910Panel;
    frontend::TunerControls controls(&tunerPanel, &stv0910Panel);
    frontend::TunerView view;
    // Both callbacks forward to the panel under test, so a change of input travels from the radio
    // group through TunerHandling to the simulated displays.
    view.digoleText = [&](int column, int row, const std::string& text) { b.panel.DigoleText(column, row, text); };
    view.oledText = [&](int column, int page, const std::string& text, int font) { b.panel.OledText(column, page, text, font); };
    frontend::TunerHandling handling(*b.demod, b.state, controls, view);
    b.panel.StartUp(start);
    // Index 1 selects input B. StartUp has already drawn input A, so the checks see the new name
    // written over the old one at the same position, with the leading blanks kept.
    controls.FplugChoiceRg->SetItemIndex(1);
    EXPECT_EQ(b.displays().digole->row(2), "    TUNER B");
    EXPECT_EQ(b.displays().oled->textDump()[0], "     Tuner B");
    // Going back to index 0 shows that the rewrite works in both directions and not just once.
    controls.FplugChoiceRg->SetItemIndex(0);
    EXPECT_EQ(b.displays().digole->row(2), "    TUNER A");
    EXPECT_EQ(b.displays().oled->textDump()[0], "     Tuner A");
}

} // namespace
} // namespace ondrel::testing
