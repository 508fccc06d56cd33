// The tuner and LNA handlers against simulated front-end modules in virtual time: the tuner set-up of
// each kind, gain and bandwidth through the track bars, the input choice of the two-input boards with its
// register writes and restored LNB settings, and the LNA probe, initialisation and gain read-out.
#include "tuner_board.h"

#include "hardware/tuners/tuner_tables.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::testing {
namespace {

// Registered during static initialisation, before the tests run, because the boards hold QWidget
// members and Qt needs its application object before the first widget. GoogleTest owns the
// environment and deletes it.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using Lines = std::vector<std::string>;
using Writes = std::vector<std::pair<uint8_t, uint8_t>>;

// The rule and the header are compared character by character with the memo, so the 70 characters
// and the 11 leading blanks are part of what is expected.
const std::string rule(70, 'x');
const std::string lnaHeader = std::string(11, ' ') + "------ LNA booster detection ------";

std::string text(const QLabel* label) { return label->text().toStdString(); }

// A kind-5 board after the tuner part of start-up, its writes forgotten.
struct Stv6120Board : TunerBoard {
    // Runs the three start-up steps in their order: the bar's range, the chip's initialisation,
    // then the setters that use both. The write list and the memo are emptied last, so a test sees
    // just what its own action causes.
    Stv6120Board() : TunerBoard(5)
    {
        handling->SetGainBarByKind();
        handling->InitTunerByKind();
        handling->ApplyTunerSetters();
        chip(0xC0).clearWrites();
        memo.clear();
    }
};

TEST(TunerSetUp, EachKindInitialisesItsTunerAndSetsTheGainBar)
{
    struct Case {
        int kind;
        Lines memo;
        int gainMin, gainMax, gainPosition;
        bool inputChoice;
    };
    // Kind 7 carries two STV6111 tuners, so it logs two lines, and among these kinds it alone lets
    // the user choose the input.
    const Case cases[] = {
        {1, {"STV6110 init OK"}, 0, 8, 0, false},
        {2, {"STV6111 init OK"}, 0, 8, 0, false},
        {3, {"STB6100 init OK"}, 2, 14, 7, false},
        {7, {"STV6111A init OK", "STV6111B init OK"}, 0, 8, 0, true},
    };
    for (const Case& c : cases) {
        TunerBoard b(c.kind);
        b.handling->SetGainBarByKind();
        b.handling->InitTunerByKind();
        EXPECT_EQ(b.memo, c.memo) << "kind " << c.kind;
        EXPECT_EQ(b.controls.TbarBaseBandGain->Min(), c.gainMin) << "kind " << c.kind;
        EXPECT_EQ(b.controls.TbarBaseBandGain->Max(), c.gainMax) << "kind " << c.kind;
        // The position is checked only after the setters have run; the range above is already
        // right after SetGainBarByKind.
        b.handling->ApplyTunerSetters();
        EXPECT_EQ(b.controls.TbarBaseBandGain->Position(), c.gainPosition) << "kind " << c.kind;
        EXPECT_EQ(b.controls.FplugChoiceRg->Enabled(), c.inputChoice) << "kind " << c.kind;
        EXPECT_FALSE(b.controls.BandWidthTxt->text().isEmpty()) << "the bandwidth was read back, kind " << c.kind;
        EXPECT_EQ(b.nimName, "") << "only the STV6120 module is renamed, kind " << c.kind;
    }
}

TEST(TunerSetUp, TheLnaFoundOnAKind5BoardMakesItKind6)
{
    TunerBoard b(6);
    // Register 0 is noted before the initialisation, which overwrites it with its default. The
    // memo must show the value the probe found, in decimal, not the one written afterwards.
    const int first = b.lna(0xC8).reg(0);
    const int second = b.lna(0xCE).reg(0);
    b.lna(0xCE).setGainCode(31); // input A is served by the LNA at 0xCE: -11.10 dB
    b.handling->InitTunerByKind();

    // The board starts with NimKind 5, so the 6 can only come from the probe that InitTunerByKind
    // runs after the tuner's own initialisation.
    EXPECT_EQ(b.state.NimKind, 6);
    EXPECT_EQ(b.nimName, "Serit FTS-4334L");
    EXPECT_EQ(b.memo, (Lines{"STV6120 init OK", rule, lnaHeader,
                           "LNA found by reading in register0 the value : " + std::to_string(first),
                           "2nd LNA found by reading in register0 the value: " + std::to_string(second)}));
    EXPECT_TRUE(b.controls.Read_LNA_btn->isEnabled());
    // Both LNAs must be initialised, not just the one serving the selected input.
    for (uint8_t address : {0xC8, 0xCE}) {
        EXPECT_EQ(b.lna(address).reg(0), hw::StvvglnaDefaults[0]) << int(address);
        EXPECT_EQ(b.lna(address).reg(2), hw::StvvglnaDefaults[2]) << int(address);
    }
    EXPECT_EQ(text(b.controls.LNAgainTxt), "-11.1 dB");
    // isHidden is asked instead of isVisible, because isVisible is also false for a widget whose
    // parent window has not been shown.
    EXPECT_FALSE(b.controls.LNAoverload->isHidden());
}

TEST(TunerSetUp, WithoutAnLnaTheModuleStaysKind5)
{
    // The memo lines up to the LNA header are the same as with an LNA. Only the outcome differs:
    // one line for the failed search, the other module name, and a read button that stays
    // disabled.
    TunerBoard b(5);
    b.handling->InitTunerByKind();
    EXPECT_EQ(b.state.NimKind, 5);
    EXPECT_EQ(b.nimName, "Serit FTS-4335");
    EXPECT_EQ(b.memo, (Lines{"STV6120 init OK", rule, lnaHeader, "LNA not found "}));
    EXPECT_FALSE(b.controls.Read_LNA_btn->isEnabled());
}

TEST(TunerSetUp, AFailedInitialisationIsLogged)
{
    TunerBoard b(5);
    b.breakTuner();
    b.handling->InitTunerByKind();
    // Stops the test before memo[0] is read from an empty vector. Further lines may follow the
    // first; they are not checked here.
    ASSERT_FALSE(b.memo.empty());
    EXPECT_EQ(b.memo[0], "STV6120 init ERROR");
}

TEST(TunerSetUp, NoTunerNoSetUp)
{
    TunerBoard b(5);
    // The board still carries a tuner that would answer, so an empty bus log shows that the
    // handlers go by NimKind and do not try the chip.
    b.state.NimKind = 0;
    // Drops the transfers made while the board was being built, so that the log holds only those
    // of the three calls below.
    b.channelA().clearBusLog();
    b.handling->SetGainBarByKind();
    b.handling->InitTunerByKind();
    b.handling->ApplyTunerSetters();
    EXPECT_TRUE(b.memo.empty());
    EXPECT_TRUE(b.channelA().busLog().empty());
}

TEST(TunerBars, TheBandwidthBarAtItsTopAsksTheTunersWidest)
{
    struct Case {
        int kind;
        int barMax;
        int mhz;
    };
    // The expected widths follow from the bar: 10 + 2 * 31 = 72 MHz, and 12 + 2 * 44 = 100 MHz for
    // the STV6111 of kinds 2 and 7.
    for (const Case c : {Case{1, 31, 72}, Case{2, 44, 100}, Case{3, 31, 72}, Case{5, 31, 72}, Case{7, 44, 100}}) {
        TunerBoard b(c.kind);
        b.handling->InitTunerByKind();
        b.memo.clear();
        // The maximum has to be raised first, because the bar clamps a position outside its range.
        // Moving the position then runs the bandwidth handler, which writes the tuner and reads it
        // back.
        b.controls.TBarBandWidth->SetMax(c.barMax);
        b.controls.TBarBandWidth->SetPosition(c.barMax);
        EXPECT_TRUE(b.memo.empty()) << "kind " << c.kind << ": " << (b.memo.empty() ? "" : b.memo[0]);
        EXPECT_EQ(b.handling->BandWidthMiseMhz(), c.mhz) << "kind " << c.kind;
        EXPECT_EQ(text(b.controls.BandWidthTxt), std::to_string(c.mhz)) << "kind " << c.kind;
        // The handler also sets the bar from the value read back, so an inexact round trip would
        // move it away from its top.
        EXPECT_EQ(b.controls.TBarBandWidth->Position(), c.barMax) << "kind " << c.kind;
    }
}

TEST(TunerBars, TheGainBarWritesTheTunerAndShowsWhatItReadsBack)
{
    struct Case {
        int kind;
        int bar;
        std::string db;
        uint8_t reg;
        uint8_t code; // the register's low nibble
    };
    // The register's low nibble equals the bar position: bar 8 on kind 5 writes code 8 to register
    // 1 and shows 16 dB, while bar 2 on kind 3 writes code 2 to register 5 and shows -10 dB.
    for (const Case& c : {Case{1, 5, "10", 1, 5}, Case{5, 8, "16", 1, 8}, Case{3, 2, "-10", 5, 2}, Case{3, 14, "14", 5, 14}}) {
        TunerBoard b(c.kind);
        b.handling->SetGainBarByKind();
        b.handling->InitTunerByKind();
        b.controls.TbarBaseBandGain->SetPosition(c.bar);
        EXPECT_EQ(text(b.controls.BaseBandGainTxt), c.db) << "kind " << c.kind << " bar " << c.bar;
        EXPECT_EQ(b.controls.TbarBaseBandGain->Position(), c.bar);
        EXPECT_EQ(b.chip(0xC0).reg(c.reg) & 0x0F, c.code) << "kind " << c.kind << " bar " << c.bar;
    }
}

TEST(TunerBars, TheStv6111HasNoGainToSet)
{
    TunerBoard b(2);
    b.handling->InitTunerByKind();
    // The initialisation writes the chip, so its writes are dropped before the two gain controls
    // are touched.
    b.chip(0xC0).clearWrites();
    // Both ways to change the gain are tried, the bar and the check box. Neither may reach the
    // chip or put a text in the gain field.
    b.controls.TbarBaseBandGain->SetPosition(4);
    b.controls.CboxBBgain->SetChecked(true);
    EXPECT_TRUE(b.chip(0xC0).writes().empty());
    EXPECT_EQ(text(b.controls.BaseBandGainTxt), "");
}

TEST(TunerBars, AFailedBandwidthReadLeavesTheBarWhereTheUserPutIt)
{
    Stv6120Board b;
    // A successful step comes first, so that there is a known value, 10 + 2 * 10 = 30 MHz, to fall
    // back on once the tuner stops answering.
    b.controls.TBarBandWidth->SetPosition(10);
    ASSERT_EQ(b.handling->BandWidthMiseMhz(), 30);
    b.breakTuner();
    b.memo.clear();
    b.controls.TBarBandWidth->SetPosition(20);
    // The read is still tried after the failed write, hence two lines. Position 20 asks for 50
    // MHz, but the text and BandWidthMiseMhz keep the 30 MHz last read.
    EXPECT_EQ(b.memo, (Lines{"Pb writting STV6120 bandwidth", "Pb get STV6120 bandwidth"}));
    EXPECT_EQ(b.controls.TBarBandWidth->Position(), 20);
    EXPECT_EQ(text(b.controls.BandWidthTxt), "30");
    EXPECT_EQ(b.handling->BandWidthMiseMhz(), 30);
}

// The register listing: each step of start-up and each handler that writes the tuner shows the fitted
// tuner's registers once, after its last write to the chip(s), through that tuner's register view.
TEST(TunerListing, EachWritingStepListsTheFittedTunersRegistersOnceAfterItsWrites)
{
    struct Case {
        int kind;
        std::string view;
    };
    const Case cases[] = {{1, "STV6110"}, {2, "STV6111"}, {3, "STB6100"}, {4, "STV6110"},
                          {5, "STV6120"}, {6, "STV6120"}, {7, "STV6111"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        TunerBoard b(c.kind);
        // Only tuner addresses are counted. On kind 6 the LNAs are written too, but those writes
        // play no part in the order checked here.
        std::vector<uint8_t> tuners{frontend::TunerHandling::TunerAddress};
        if (c.kind == 7)
            tuners.push_back(frontend::TunerHandling::SecondTunerAddress);
        // Each listing: the view that ran and whether every write to the tuners came before it.
        std::vector<std::string> listings;
        // Holds the write count at the moment of each listing. If it still equals the total once
        // the step has ended, no tuner write followed the listing.
        std::vector<size_t> writesAtListing;
        const auto writes = [&] {
            size_t n = 0;
            for (const uint8_t address : tuners)
                n += b.chip(address).writes().size();
            return n;
        };
        // The name is captured by value, because the returned callback runs after this parameter
        // is gone; the lists and the counter are captured by reference and live as long as the
        // loop body.
        const auto view = [&](const char* name) {
            return [&, name] {
                listings.emplace_back(name);
                writesAtListing.push_back(writes());
            };
        };
        // The order is STV6110, STB6100, STV6111, STV6120, which is not numerical. All four
        // arguments have the same kind of signature, so a swap would compile and show up only as a
        // wrong name in the listings.
        b.handling->SetRegisterViews(view("STV6110"), view("STB6100"), view("STV6111"), view("STV6120"));
        const auto step = [&](const char* what, const std::function<void()>& run) {
            SCOPED_TRACE(what);
            listings.clear();
            writesAtListing.clear();
            run();
            // Exactly one entry is required, which also makes the index 0 below valid. A failed
            // ASSERT leaves only this lambda, so the later steps of the same kind still run.
            ASSERT_EQ(listings, std::vector<std::string>{c.view});
            EXPECT_EQ(writesAtListing[0], writes()) << "a write came after the listing";
        };
        b.handling->SetGainBarByKind();
        step("the initialisation", [&] { b.handling->InitTunerByKind(); });
        step("the setters of start-up", [&] { b.handling->ApplyTunerSetters(); });
        // Moving one step from the current position makes sure the bar really changes, since
        // setting the same position again would give the handler nothing to do.
        step("a bandwidth step", [&] { b.controls.TBarBandWidth->SetPosition(b.controls.TBarBandWidth->Position() + 1); });
        // Kinds 2 and 7 carry the STV6111, which has no gain to set, so no write and no listing
        // can be expected from the gain bar.
        if (c.kind != 2 && c.kind != 7)
            step("a gain step", [&] { b.controls.TbarBaseBandGain->SetPosition(b.controls.TbarBaseBandGain->Position() + 1); });
        if (c.kind == 5 || c.kind == 6)
            step("input B", [&] { b.controls.FplugChoiceRg->SetItemIndex(1); });
    }
}

TEST(InputChoice, InputBOnKind5WritesTheInputAndSwitchRegisters)
{
    Stv6120Board b;
    auto& tuner = b.chip(0xC0);
    ASSERT_TRUE(b.controls.FplugChoiceRg->Enabled());

    b.controls.FplugChoiceRg->SetItemIndex(1);
    // Tuner 1 on input 2 (field 2), tuner 2 on input 1; LNA C on, LNA B off, path 2 kept; then the
    // synthesiser and shut-down bits of both tuners as the paths ask.
    EXPECT_EQ(tuner.writes(), (Writes{{9, 0xF6}, {10, 0x12}, {1, 0x50}, {11, 0x33}}));
    // The check boxes and radios must follow the registers just written: item 1 for path 1 is
    // field 2, item 0 for path 2 is field 1.
    EXPECT_FALSE(b.controls.LNABonoff->isChecked());
    EXPECT_TRUE(b.controls.LNAConoff->isChecked());
    EXPECT_EQ(b.controls.RFinputPath1Rg->ItemIndex(), 1);
    EXPECT_EQ(b.controls.RFinputPath2Rg->ItemIndex(), 0);
    EXPECT_TRUE(b.controls.SYN2->isChecked());
    EXPECT_FALSE(b.controls.SD2off->isChecked());
    EXPECT_TRUE(b.memo.empty());

    tuner.clearWrites();
    b.controls.FplugChoiceRg->SetItemIndex(0);
    // Back on input A the two fields trade places: 1 + (2 << 2) = 9. Register 10 keeps path 2 (bit
    // 1) and swaps LNA C (bit 4) for LNA B (bit 3), 0x02 + 0x08 = 0x0A.
    EXPECT_EQ(tuner.writes(), (Writes{{9, 0xF9}, {10, 0x0A}, {1, 0x50}, {11, 0x33}}));
    EXPECT_TRUE(b.controls.LNABonoff->isChecked());
    EXPECT_FALSE(b.controls.LNAConoff->isChecked());
}

TEST(InputChoice, APathSwitchChangedByCodeWritesTheTunerOnce)
{
    Stv6120Board b;
    auto& tuner = b.chip(0xC0);
    // Register 10 goes from 0x1A to 0x1B, since path 1 is bit 0. The handler sets the synthesiser
    // and shut-down boxes itself, and those changes must not cause writes of their own.
    b.controls.Path1->setChecked(true);
    // Path 1 on: tuner 1's synthesiser on and its shut-down off.
    EXPECT_EQ(tuner.writes(), (Writes{{10, 0x1B}, {1, 0x30}, {11, 0x33}}));
    EXPECT_TRUE(b.controls.SYN1->isChecked());
    EXPECT_FALSE(b.controls.SD1off->isChecked());
    tuner.clearWrites();
    // The box is already checked, so nothing changes and the tuner must stay untouched.
    b.controls.Path1->setChecked(true);
    EXPECT_TRUE(tuner.writes().empty());
}

TEST(InputChoice, AnInputFieldWithoutARadioItemShowsNoSelection)
{
    Stv6120Board b;
    // Changing the chip behind the handler's back makes the read the only source of the selection.
    // Field 3 would be item 2, which the radios do not have, so they must show -1.
    b.chip(0xC0).setReg(9, 0xFF); // both fields 3: no "LNA A"/"LNA B" item
    b.handling->getSTV6120LNAbandPath();
    EXPECT_EQ(b.controls.RFinputPath1Rg->ItemIndex(), -1);
    EXPECT_EQ(b.controls.RFinputPath2Rg->ItemIndex(), -1);
    b.chip(0xC0).setReg(9, 0xF6);
    b.handling->getSTV6120LNAbandPath();
    EXPECT_EQ(b.controls.RFinputPath1Rg->ItemIndex(), 1);
    EXPECT_EQ(b.controls.RFinputPath2Rg->ItemIndex(), 0);
}

TEST(InputChoice, OnAnStv0903BoardTheChoiceSnapsBackToA)
{
    TunerBoard b(1);
    // Enabled by hand, because a kind 1 board does not offer the input choice and the handler has
    // to be reached all the same.
    b.controls.FplugChoiceRg->SetEnabled(true);
    b.channelA().clearBusLog();
    b.controls.FplugChoiceRg->SetItemIndex(1);
    EXPECT_EQ(b.controls.FplugChoiceRg->ItemIndex(), 0);
    EXPECT_TRUE(b.channelA().busLog().empty());
    EXPECT_TRUE(b.digole.empty());
}

// Sets up the supply and tone radios with handlers that record the selected item on each run, and
// gives the two inputs different remembered values, so that a mix-up of the inputs shows in the
// lists.
class Pro2Inputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        lnb.SetCaption("LNB volt");
        lnb.SetItems({"  0 ", "13(V)", "18(H)"});
        // The first selection is made before OnClick is assigned, so that it is not recorded; a
        // selection changed by code runs the handler too.
        lnb.SetItemIndex(0);
        lnb.OnClick = [this](QWidget*) { lnbRuns.push_back(lnb.ItemIndex()); };
        tone.SetCaption("22kHz");
        tone.SetItems({"OFF", "ON", "TS"});
        tone.SetItemIndex(0);
        tone.OnClick = [this](QWidget*) { toneRuns.push_back(tone.ItemIndex()); };
        b.handling->SetInputControls(&lnb, &tone);
        b.state.BoardEdition.Pro2 = true;
        // The supply is remembered in volts and has to be turned into an item (13 is item 1, 18 is
        // item 2), whereas the tone is remembered as the item itself.
        b.state.LnbVoltageInputA = 13;
        b.state.Tone22kInputA = 1;
        b.state.LnbVoltageInputB = 18;
        b.state.Tone22kInputB = 2;
    }

    // The radios and lists are declared before the board and so are destroyed after it, because
    // the board's handling works with their addresses.
    widgets::RadioGroup lnb;
    widgets::RadioGroup tone;
    std::vector<int> lnbRuns;
    std::vector<int> toneRuns;
    Stv6120Board b;
};

TEST_F(Pro2Inputs, EachInputBringsBackItsLnbSupplyAndTone)
{
    b.controls.FplugChoiceRg->SetItemIndex(1);
    EXPECT_EQ(lnb.Caption(), "B_Volt");
    EXPECT_EQ(tone.Caption(), "B_22kHz");
    // 18 V selects item 2. Each choice of an input runs the supply and tone handlers once, so
    // going back to A adds exactly one entry to each list.
    EXPECT_EQ(lnbRuns, std::vector<int>{2});
    EXPECT_EQ(toneRuns, std::vector<int>{2});

    b.controls.FplugChoiceRg->SetItemIndex(0);
    EXPECT_EQ(lnb.Caption(), "A_Volt");
    EXPECT_EQ(tone.Caption(), "A_22kHz");
    EXPECT_EQ(lnbRuns, (std::vector<int>{2, 1}));
    EXPECT_EQ(toneRuns, (std::vector<int>{2, 1}));
}

TEST_F(Pro2Inputs, RememberedValuesWithoutAnItemAreNeverUsedAsOne)
{
    b.state.LnbVoltageInputB = 12; // not a supply the radio offers: the item stays
    b.state.Tone22kInputB = 7;     // not a tone item: no selection
    b.controls.FplugChoiceRg->SetItemIndex(1);
    // The two cases differ on purpose: an unknown voltage leaves the supply radio alone and its
    // handler does not run, while tone 7 clears the selection and the handler sees -1.
    EXPECT_EQ(lnb.ItemIndex(), 0);
    EXPECT_EQ(tone.ItemIndex(), -1);
    EXPECT_TRUE(lnbRuns.empty());
    EXPECT_EQ(toneRuns, std::vector<int>{-1});
}

TEST_F(Pro2Inputs, OtherEditionsLeaveTheSupplyAndToneAlone)
{
    b.state.BoardEdition.Pro2 = false;
    b.controls.FplugChoiceRg->SetItemIndex(1);
    // Without the Pro2 flag even the captions stay as they were set, although the radios are
    // connected and values are remembered.
    EXPECT_EQ(lnb.Caption(), "LNB volt");
    EXPECT_EQ(tone.Caption(), "22kHz");
    EXPECT_TRUE(lnbRuns.empty());
    EXPECT_TRUE(toneRuns.empty());
}

TEST(InputChoice, TheDisplaysShowTheInput)
{
    Stv6120Board b;
    b.state.DigoleDisplayOn = true;
    b.state.OledDisplayOn = true;
    // The Digole text is placed at this configurable column, 9 here, while the OLED text is
    // expected at the fixed column 40.
    b.state.DisplayValueColumns[0] = 9;
    b.controls.FplugChoiceRg->SetItemIndex(1);
    b.controls.FplugChoiceRg->SetItemIndex(0);
    using Digole = std::tuple<int, int, std::string>;
    using Oled = std::tuple<int, int, std::string, int>;
    EXPECT_EQ(b.digole, (std::vector<Digole>{{9, 2, "TUNER B "}, {9, 2, "TUNER A "}}));
    EXPECT_EQ(b.oled, (std::vector<Oled>{{40, 0, "Tuner B ", 2}, {40, 0, "Tuner A ", 2}}));
}

TEST(Lna, TheGainOfTheLnaServingTheInputAndItsOverloadMark)
{
    struct Case {
        int input;
        uint8_t lna;
        uint8_t code;
        std::string shown;
        bool overload;
    };
    // Range field 3 (register 3 bits 0-1): code 6 gives 0.40 dB, 8 gives 1.60 dB, 31 gives 10.00 dB.
    for (const Case& c : {Case{0, 0xCE, 6, "0.4 dB", true}, Case{0, 0xCE, 8, "1.6 dB", false},
             Case{1, 0xC8, 31, "10.0 dB", false}, Case{1, 0xC8, 6, "0.4 dB", true}}) {
        TunerBoard b(6);
        b.handling->InitTunerByKind();
        ASSERT_EQ(b.state.NimKind, 6);
        b.controls.FplugChoiceRg->SetItemIndex(c.input);
        // The values are set after the initialisation, which writes defaults to the LNAs. The LNA
        // not serving the input gets code 0, so reading the wrong one would not give the expected
        // gain by accident.
        for (uint8_t address : {0xC8, 0xCE}) {
            b.lna(address).setReg(3, 0x23);
            b.lna(address).setGainCode(address == c.lna ? c.code : 0);
        }
        b.handling->ReadLNAregisters();
        EXPECT_EQ(text(b.controls.LNAgainTxt), c.shown) << "input " << c.input << " code " << int(c.code);
        // The mark is shown for low gain: 0.4 dB raises it and 1.6 dB does not, on either input.
        EXPECT_EQ(!b.controls.LNAoverload->isHidden(), c.overload) << c.shown;
    }
}

TEST(Lna, AnLnaThatDoesNotAnswer)
{
    TunerBoard b(5);
    b.state.NimKind = 6; // as if found, but nothing answers at 0xC8 and 0xCE
    b.handling->ReadLNAregisters();
    EXPECT_EQ(text(b.controls.LNAgainTxt), "?? dB");
    // The memo gets one line for each of the two LNA addresses. The failed read above adds none;
    // it shows only as question marks in the gain field.
    b.controls.VGLNAinitBtn->click();
    EXPECT_EQ(b.memo, (Lines{"error writing STVVGLNA", "error writing STVVGLNA"}));
}

} // namespace
} // namespace ondrel::testing
