// The tuning inputs against simulated front-end modules in virtual time: refused entries change nothing,
// the symbol-rate entry with its low-symbol-rate rules, the frequency entry with its tuning and search,
// Enter and the focus, the LNB supplies and the tone of each input, the scan mode, the offset sign and
// the tuner read-backs.
#include "tuning_board.h"

#include "hardware/demod_conversions.h"
#include "hardware/demod_registers.h"
#include "sim/tuner_register_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ondrel::testing {
namespace {

namespace reg = hw::demodreg;

std::string text(const QLabel* label) { return label->text().toStdString(); }

// Looks for the exact register and value pair anywhere in the list. Neither the order nor the
// number of writes is checked, so tests that care about those compare the whole list instead.
bool Has(const Writes& writes, uint16_t reg, uint8_t value)
{
    return std::find(writes.begin(), writes.end(), std::pair<uint16_t, uint8_t>{reg, value}) != writes.end();
}

// The window's state that a refused entry must leave alone.
struct Snapshot {
    // Take() fills these by position, so a field added here needs its value at the same place
    // there.
    uint32_t SymbolRate, SymbolRateKs, Frequency, LnbOffset, RequestedIntermediateFreq, TunedIntermediateFreq, FreqMise;
    int32_t LowSrTuningOffset, TargetCarrierOffset, SearchCount;
    bool LockActionsPending, FastReadMode, LowSr;
    uint16_t AnalysisBlockLimit;
    // The defaulted comparison goes field by field, so a new field takes part in it without
    // further code.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
Snapshot Take(TuningBoard& b)
{
    const receiver::ReceiverState& s = b.state;
    // The order is that of Snapshot's declarations. LowSr comes from the check box, not from the
    // state, so a refused entry that merely ticked the box would show up too.
    return {s.SymbolRate, s.SymbolRateKs, s.Frequency, s.LnbOffset, s.RequestedIntermediateFreq,
            s.TunedIntermediateFreq, s.FreqMise, s.LowSrTuningOffset, s.TargetCarrierOffset, s.SearchCount,
            s.LockActionsPending, s.FastReadMode, b.tuning.LowSRcheck->isChecked(), s.AnalysisBlockLimit};
}

TEST(SymbolRateEntry, ARefusedEntryTurnsRedAndChangesNothing)
{
    // The lower limit depends on the front end: 64 is refused on kind 1 but accepted on kind 5,
    // which refuses 31. The other texts are empty, signed, zero or broken by a blank.
    const struct {
        int kind;
        const char* text;
    } cases[] = {{1, ""}, {1, "-250"}, {1, "00000"}, {1, "1 2"}, {1, "00064"}, {5, "00031"}, {5, "-0064"}, {3, "+"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " '" + c.text + "'");
        // Each case gets its own board. The bus log is checked below without a forget() first, so
        // a new board has to start with an empty one.
        TuningBoard b(c.kind);
        const Snapshot before = Take(b);
        b.enterSymbolRate(c.text);
        EXPECT_EQ(b.tuning.mskSymbolRate->Color(), frontend::EntryOutOfRange);
        EXPECT_TRUE(b.channelA().busLog().empty()); // no register, no tuner touched
        EXPECT_EQ(Take(b), before);
        EXPECT_TRUE(b.hooks.empty());
    }
}

TEST(SymbolRateEntry, SetsTheDemodulatorTunerAndAnalysisAndRetunes)
{
    TuningBoard b(5);
    b.enterSymbolRate("00250");

    // The field is in kS/s and the state keeps both units: 250 kS/s is 250,000 symbols per second.
    EXPECT_EQ(b.state.SymbolRate, 250'000u);
    EXPECT_EQ(b.state.SymbolRateKs, 250u);
    EXPECT_TRUE(b.state.LockActionsPending);
    EXPECT_TRUE(b.state.FastReadMode);
    EXPECT_EQ(b.state.AnalysisBlockLimit, 62);
    EXPECT_EQ(b.tuning.mskSymbolRate->Color(), frontend::EntryApplied);
    EXPECT_FALSE(b.tuning.LowSRcheck->isChecked()); // 250 kS/s: the STV0910's box stays free
    EXPECT_TRUE(b.tuning.LowSRcheck->isEnabled());
    EXPECT_EQ(b.tuning.RgTuningRange->ItemIndex(), 2);
    EXPECT_EQ(b.tuning.FreqScanWidthRg->ItemIndex(), 4);
    EXPECT_EQ(b.tunerControls.TBarBandWidth->Position(), 0);

    // DMDCFGMD: range bits 11 and the scan bit; the symbol rate with +-5 %.
    EXPECT_EQ(b.path(reg::DMDCFGMD) & 0x13, 0x13);
    // The expected bytes come from the conversion functions, so this checks that the right values
    // reach the right registers, not the formula itself. The clock is read after the entry,
    // because an entry can switch it.
    const auto setup = *hw::SymbolRateSetupPath2(250, 5, b.demod->Stv0910MasterClock);
    const hw::RegisterPair init = hw::SymbolRateRegisterBytes(setup.init);
    const hw::RegisterPair upper = hw::SymbolRateRegisterBytes(setup.upper);
    const hw::RegisterPair lower = hw::SymbolRateRegisterBytes(setup.lower);
    // Six consecutive registers hold the initial rate, the upper limit and the lower limit, each
    // with its high byte first.
    EXPECT_EQ(b.chip().reg(0xF25E), init.high);
    EXPECT_EQ(b.chip().reg(0xF25F), init.low);
    EXPECT_EQ(b.chip().reg(0xF260), upper.high);
    EXPECT_EQ(b.chip().reg(0xF261), upper.low);
    EXPECT_EQ(b.chip().reg(0xF262), lower.high);
    EXPECT_EQ(b.chip().reg(0xF263), lower.low);

    // The frequency entry ran: the tuner set, one search.
    EXPECT_EQ(b.state.SearchCount, 1);
    EXPECT_EQ(b.tuning.mskFrequency->Color(), frontend::EntryApplied);
    // This hook may come at any place in the list, whereas the derotator display has to be the
    // last call.
    EXPECT_NE(std::find(b.hooks.begin(), b.hooks.end(), "AfficheSymbolrateDeviationAndCarrierWidth"), b.hooks.end());
    EXPECT_EQ(b.hooks.back(), "AfficheDerotatorConfig");
    // No frequency was typed here: 01255000 is what the field already held, and the symbol-rate
    // entry applied it along with the new rate.
    EXPECT_EQ(b.shown, (std::vector<std::string>{"Freq 01255000", "SR 00250"}));

    // The wide scan takes +-50 % and enters the rate again.
    b.tuning.WideSRScan->setChecked(true);
    const auto wide = *hw::SymbolRateSetupPath2(250, 50, b.demod->Stv0910MasterClock);
    EXPECT_EQ(b.chip().reg(0xF261), hw::SymbolRateRegisterBytes(wide.upper).low);
    EXPECT_EQ(b.state.SearchCount, 2);
}

TEST(SymbolRateEntry, ARateTheDemodulatorRefusesIsRedButRetunes)
{
    TuningBoard b(1);
    b.enterSymbolRate("50000"); // above 45,000 kS/s: no symbol-rate register is written
    EXPECT_EQ(b.tuning.mskSymbolRate->Color(), frontend::EntryOutOfRange);
    const Writes writes = b.demodWrites();
    // Only the six symbol-rate addresses are counted, so other registers written by the retune do
    // not fail the test.
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const auto& w) { return w.first >= 0xF45E && w.first <= 0xF463; }), 0);
    // Unlike an entry that cannot be used at all, this one is red and still starts a search.
    EXPECT_EQ(b.state.SearchCount, 1);
    EXPECT_EQ(b.tunerControls.TBarBandWidth->Position(), 31);
}

TEST(LowSymbolRate, TheDualChipBoxFollowsTheRateAndAppliesTheEntryOnce)
{
    TuningBoard b(5);
    b.tuning.Rg22kHz->SetItemIndex(1); // the tone divider follows the clock
    b.forget();
    // The steps share one board, so their order matters. Up to 64 the box is forced on and locked,
    // above 2000 it is cleared, and in between it keeps its state: 65 and 2000 find it ticked by
    // the step before, while 250 on a new board leaves it clear.
    const struct {
        const char* rate;
        bool checked, enabled;
        uint32_t clock, minimum;
    } steps[] = {
        {"00064", true, false, 67'500'000, 32'000},
        {"00065", true, true, 67'500'000, 32'000},
        {"02000", true, true, 67'500'000, 32'000},
        {"02001", false, true, 135'000'000, 65'000},
        {"00032", true, false, 67'500'000, 32'000},
    };
    // Expected to grow by one per step. The box changes while an entry is being applied, so a box
    // handler that applied the entry again would make the count jump by two.
    int searches = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.rate);
        b.forget();
        b.enterSymbolRate(s.rate);
        EXPECT_EQ(b.tuning.LowSRcheck->isChecked(), s.checked);
        EXPECT_EQ(b.tuning.LowSRcheck->isEnabled(), s.enabled);
        EXPECT_EQ(b.demod->Stv0910MasterClock, s.clock);
        EXPECT_EQ(b.state.MinSymbolRate, s.minimum);
        EXPECT_EQ(b.state.SearchCount, ++searches); // the entry is applied once
        EXPECT_EQ(b.tuning.mskSymbolRate->Color(), frontend::EntryApplied);
    }
    // Each switch of the clock wrote the tone divider of the new clock.
    b.forget();
    // The last step left the box ticked, so this rate clears it and doubles the clock. The divider
    // doubles as well: 135,000,000 / 192 and 67,500,000 / 96 are both 703,125, which keeps the
    // tone at the same frequency.
    b.enterSymbolRate("02001");
    EXPECT_TRUE(Has(b.demodWrites(), reg::P2_DISTXF22, 192));
    b.forget();
    b.enterSymbolRate("00064");
    EXPECT_TRUE(Has(b.demodWrites(), reg::P2_DISTXF22, 96));
}

TEST(LowSymbolRate, TheSinglePathBoxIsForcedAtBothEnds)
{
    TuningBoard b(1);
    // Without its click handler the choice of DVB-S just sets the index, and the search count
    // below starts from zero.
    b.searchControls.DVBmodeRg->OnClick = nullptr;
    b.searchControls.DVBmodeRg->SetItemIndex(0); // DVB-S: the low-rate AGC2 reference is 211
    // The order matters here too. Below 180 the box is forced on and above 6500 forced off, locked
    // in both cases; in between it keeps its state. That is why 6500 is still ticked but 5000,
    // coming after 30000, is not. The clock and the AGC2 reference follow the box, while the
    // tuning range follows the rate.
    const struct {
        const char* rate;
        bool checked, enabled;
        uint32_t clock;
        int agc2;
        int range;
    } steps[] = {
        {"00179", true, false, 60'000'000, 211, 2},
        {"00180", true, true, 60'000'000, 211, 2},
        {"06500", true, true, 60'000'000, 211, 2},
        {"06501", false, false, 120'000'000, 56, 2},
        {"30000", false, false, 120'000'000, 56, 0},
        {"05000", false, true, 120'000'000, 56, 2},
    };
    int searches = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.rate);
        b.enterSymbolRate(s.rate);
        EXPECT_EQ(b.tuning.LowSRcheck->isChecked(), s.checked);
        EXPECT_EQ(b.tuning.LowSRcheck->isEnabled(), s.enabled);
        EXPECT_EQ(b.demod->DemodMasterClock, s.clock);
        EXPECT_EQ(b.searchControls.AGC2RefBar->Position(), s.agc2);
        EXPECT_EQ(b.tuning.RgTuningRange->ItemIndex(), s.range);
        EXPECT_EQ(b.state.SearchCount, ++searches);
    }
    b.inputs->ShowMasterClock();
    EXPECT_EQ(text(b.tuning.MasterClockTxt), "120000000");
}

TEST(FrequencyEntry, TunesWithTheLnbOffsetAndStartsASearch)
{
    TuningBoard b(5);
    // The rate is set directly in the state, so no symbol-rate entry runs and no search is counted
    // before the frequency entry.
    b.state.SymbolRateKs = 22000;
    b.state.SymbolRate = 22'000'000;
    // Warm start and a seen lock are set up so that the checks below can show the new frequency
    // putting both back.
    b.searchControls.AlgoDeRecherche->SetItemIndex(frontend::AlgoWarmStart);
    b.state.ColdStartLockSeen = true;
    b.forget();
    b.enterFrequency("10491500", "09750000");

    EXPECT_EQ(b.state.Frequency, 10'491'500u);
    EXPECT_EQ(b.state.LnbOffset, 9'750'000u);
    // The offset is subtracted: 10,491,500 - 9,750,000 = 741,500 kHz.
    EXPECT_EQ(b.state.RequestedIntermediateFreq, 741'500u);
    EXPECT_EQ(b.state.TunedIntermediateFreq, 741'500u);
    EXPECT_EQ(text(b.tuning.FrequenceIFDemandeeTxt), "741500kHz");
    EXPECT_EQ(text(b.tuning.FreqWithLNBAsked), "10491500kHz");
    EXPECT_EQ(b.state.LowSrTuningOffset, 0);
    EXPECT_EQ(text(b.tuning.FreqOffsetTxt), "0kHz"); // as the search start shows it

    // The tuner took a frequency near the one asked, and read back the same.
    auto tuner = std::dynamic_pointer_cast<sim::TunerRegisterModel>(b.frontEnd().behindRepeater.at(0xC0));
    // The model works out the frequency from what was written to its registers, which makes it a
    // witness independent of the window's state.
    ASSERT_TRUE(tuner);
    // FreqMise is the frequency the tuner really reached, in whole kHz, not the one asked for.
    EXPECT_EQ(b.state.FreqMise, static_cast<uint32_t>(std::lround(tuner->frequencyKhz(0))));
    EXPECT_NEAR(b.state.FreqMise, 741'500, 1);
    EXPECT_EQ(b.state.TunerFrequency, b.state.FreqMise);
    EXPECT_EQ(text(b.tuning.FreqMiseTxt), std::to_string(b.state.FreqMise) + " kHz");
    // What the tuner missed is kept as the carrier offset: requested minus reached, here at most 1
    // kHz either way.
    EXPECT_EQ(b.state.TargetCarrierOffset, 741'500 - static_cast<int32_t>(b.state.FreqMise));
    // The dual tuner's second half is read back too.
    const std::string second = text(b.tuning.Freq2MiseTxt);
    ASSERT_TRUE(second.ends_with(" kHz")) << second;
    // std::stod stops at the blank before the unit, so the label can be parsed as it is.
    EXPECT_NEAR(std::stod(second), tuner->frequencyKhz(1), 1);

    EXPECT_EQ(b.tuning.mskFrequency->Color(), frontend::EntryApplied);
    EXPECT_EQ(b.tuning.MskLNBOffset->Color(), frontend::EntryApplied);
    EXPECT_EQ(text(b.searchControls.ByteReceivedTxt), "000 kb/s");
    EXPECT_EQ(b.state.SearchCount, 1);
    EXPECT_TRUE(b.state.LockActionsPending);
    EXPECT_FALSE(b.state.ColdStartLockSeen);
    EXPECT_FALSE(b.state.WarmStartFlag);
    EXPECT_EQ(b.searchControls.AlgoDeRecherche->ItemIndex(), frontend::AlgoColdStart);
    EXPECT_EQ(b.hooks.front(), "ChangeVideoCodec");
    EXPECT_TRUE(b.autoPidOn); // the automatic programme selection
}

TEST(FrequencyEntry, LowSymbolRateMovesTheTunerBesideTheCarrier)
{
    TuningBoard b(5);
    b.state.SymbolRateKs = 333;
    b.state.SymbolRate = 333'000;
    b.enterFrequency("01255000");
    // The shift is minus half the symbol rate, in Hz: 333,000 / 2 = 166,500. The bar shows it in
    // thousandths of the rate, hence -500.
    EXPECT_EQ(b.state.LowSrTuningOffset, -166'500);
    EXPECT_EQ(b.tuning.OffsetFreqBar->Position(), -500);
    EXPECT_EQ(text(b.tuning.FreqOffsetTxt), "-166kHz");
    // The tuner gets the shift in whole kHz, as the label shows it: 1,255,000 - 166 = 1,254,834.
    EXPECT_EQ(b.state.TunedIntermediateFreq, 1'254'834u);
    EXPECT_NEAR(b.state.FreqMise, 1'254'834, 1);
}

TEST(FrequencyEntry, RefusedEntriesChangeNothing)
{
    const struct {
        int kind;
        const char* frequency;
        const char* offset;
        std::string line;
    } cases[] = {
        {5, "-1255000", "00000000", "Could not convert frequency -1255000 ."},
        {5, "", "00000000", "Could not convert frequency " + std::string(8, ' ') + " ."}, // the mask's blanks
        {5, "01255000", "-0000001", "Could not convert Offset: -0000001 ."},
        {5, "03000000", "00000000", "Bad frequency: 3000000"},
        {1, "00600000", "00000000", "Bad frequency: 600000"},
        {3, "10650000", "09750000", "Bad frequency: 900000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TuningBoard b(c.kind);
        // Set before the snapshot is taken, so that it belongs to the state that must stay the
        // same.
        b.state.SymbolRateKs = 22000;
        const Snapshot before = Take(b);
        b.enterFrequency(c.frequency, c.offset);
        // The whole memo is compared: the first failed check writes its line and ends the entry.
        EXPECT_EQ(b.memo, (Lines{c.line}));
        EXPECT_EQ(b.tuning.mskFrequency->Color(), frontend::EntryOutOfRange);
        EXPECT_EQ(b.tuning.MskLNBOffset->Color(), frontend::EntryOutOfRange);
        EXPECT_TRUE(b.channelA().busLog().empty());
        EXPECT_EQ(Take(b), before);
        EXPECT_TRUE(b.hooks.empty());
    }
}

TEST(FrequencyEntry, ATunerThatRefusesStartsNoSearch)
{
    TuningBoard b(5);
    b.state.SymbolRateKs = 22000;
    // Planted values, different from the frequency entered below, so that a state overwritten
    // despite the refusal would be noticed.
    b.state.FreqMise = 1'000'000;
    b.state.TunerFrequency = 1'000'000;
    b.tuning.FreqMiseTxt->setText("1000000 kHz");
    b.channelA().setNackFaults({sim::NackFault{0xC0, 0, -1}});
    b.enterFrequency("01255000");
    // The refused colour differs from the out-of-range one: the numbers were acceptable, but the
    // tuner did not take them.
    EXPECT_EQ(b.tuning.mskFrequency->Color(), frontend::EntryRefused);
    EXPECT_EQ(b.tuning.MskLNBOffset->Color(), frontend::EntryRefused);
    EXPECT_EQ(b.state.SearchCount, 0);
    EXPECT_EQ(b.state.FreqMise, 1'000'000u);
    // The read-back failed too: the tuner frequency stays, the text says so.
    EXPECT_EQ(b.state.TunerFrequency, 1'000'000u);
    EXPECT_EQ(text(b.tuning.FreqMiseTxt), "????????");
    // The offset is worked out again even though the tuner failed, from the frequency it last
    // reached: 1,255,000 - 1,000,000 = 255,000.
    EXPECT_EQ(b.state.TargetCarrierOffset, 255'000);
    EXPECT_EQ(text(b.tuning.Freq2MiseTxt), "????????");
}

TEST(FrequencyEntry, TheTwoTunersOfTheDualStv6111Module)
{
    // This module has one tuner chip per input, at 0xC0 and 0xC6, and the input choice decides
    // which of them a frequency goes to.
    TuningBoard b(7);
    b.state.SymbolRateKs = 22000;
    b.enterFrequency("01625000");
    EXPECT_EQ(b.memo, (Lines{"New frequency in STV6111_A OK"}));
    EXPECT_EQ(text(b.tunerControls.LNAgainTxt), "16 dB");
    auto tunerA = std::dynamic_pointer_cast<sim::TunerRegisterModel>(b.frontEnd().behindRepeater.at(0xC0));
    auto tunerB = std::dynamic_pointer_cast<sim::TunerRegisterModel>(b.frontEnd().behindRepeater.at(0xC6));
    EXPECT_NEAR(tunerA->frequencyKhz(0), 1'625'000, 1);
    EXPECT_NEAR(b.state.TunerFrequency, 1'625'000, 1);

    b.tunerControls.FplugChoiceRg->SetItemIndex(1);
    // Clears the memo, so that the comparison below sees just the line of the new entry.
    b.forget();
    b.enterFrequency("01300000");
    EXPECT_EQ(b.memo, (Lines{"New frequency in STV6111_B OK"}));
    EXPECT_NEAR(tunerB->frequencyKhz(0), 1'300'000, 1);
    EXPECT_NEAR(b.state.TunerFrequency, 1'300'000, 1); // read from the tuner of input B
    // The tuner of input A has to keep its frequency while input B is tuned.
    EXPECT_NEAR(tunerA->frequencyKhz(0), 1'625'000, 1);

    b.forget();
    // The fault is on the second tuner's address alone, and the message has to name that plug.
    b.channelA().setNackFaults({sim::NackFault{0xC6, 0, -1}});
    b.enterFrequency("01400000");
    EXPECT_EQ(b.memo, (Lines{"PROBLEM writing freq STV6111A_plugB"}));
}

TEST(FrequencyEntry, TheOffsetSignAddsOrSubtracts)
{
    TuningBoard b(5);
    b.state.SymbolRateKs = 22000;
    b.tuning.mskFrequency->SetText("00700000");
    b.tuning.MskLNBOffset->SetText("00555000");
    // Each click flips the sign and applies both fields. First 700,000 + 555,000 = 1,255,000, then
    // 700,000 - 555,000 = 145,000. Setting the texts starts no search, so two clicks give two
    // searches.
    b.tuning.OffsetSignBtn->click();
    EXPECT_EQ(b.tuning.OffsetSignBtn->text(), "+");
    EXPECT_EQ(b.state.RequestedIntermediateFreq, 1'255'000u);
    b.tuning.OffsetSignBtn->click();
    EXPECT_EQ(b.tuning.OffsetSignBtn->text(), "-");
    EXPECT_EQ(b.state.RequestedIntermediateFreq, 145'000u);
    EXPECT_EQ(b.state.SearchCount, 2);
}

TEST(EntryKeys, EnterAppliesOnceThoughTheFocusMovesOn)
{
    TuningBoard b(5);
    b.state.SymbolRateKs = 22000;
    widgets::MaskEdit* field = b.tuning.mskFrequency;
    b.windowShown = true;
    int focusMoves = 0;
    // Stands in for the real move of the focus. The field gets its focus-out event while Enter is
    // still being handled, which is the nesting that could apply the entry twice.
    b.view.focusAutoPidButton = [&] {
        ++focusMoves;
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    };
    // sendEvent() delivers at once, so the checks after a key press already see its full effect.
    const auto press = [](QWidget* w, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : QString(QChar(key)));
        QApplication::sendEvent(w, &event);
    };
    const auto leave = [](QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    };

    field->SetText("01260000");
    // Frequency and LNB offset form one entry, so editing either colours both.
    EXPECT_EQ(field->Color(), frontend::EntryEditingFrequency);
    EXPECT_EQ(b.tuning.MskLNBOffset->Color(), frontend::EntryEditingFrequency);
    press(field, Qt::Key_Return);
    EXPECT_EQ(focusMoves, 1);
    EXPECT_EQ(b.state.SearchCount, 1); // not twice: the focus leaving right after does not retune
    EXPECT_EQ(field->Color(), frontend::EntryApplied);

    leave(field); // leaving again later applies it, as leaving a field always does
    EXPECT_EQ(b.state.SearchCount, 2);

    // Before the window shows, the focus stays; leaving the field afterwards does not retune again.
    b.windowShown = false;
    // No focus-out follows this Enter, so the mark to skip one remains until the field is really
    // left. The next leave() uses it up without a search.
    press(field, Qt::Key_Return);
    EXPECT_EQ(focusMoves, 1);
    EXPECT_EQ(b.state.SearchCount, 3);
    leave(field);
    EXPECT_EQ(b.state.SearchCount, 3);
    // An edit after Enter is applied on leaving.
    press(field, Qt::Key_Return);
    // The edit cancels the skip left by Enter: the key makes the fourth search and leaving the
    // field the fifth.
    field->SetText("01280000");
    leave(field);
    EXPECT_EQ(b.state.SearchCount, 5);
    EXPECT_EQ(b.state.RequestedIntermediateFreq, 1'280'000u);

    // The symbol rate field likewise.
    widgets::MaskEdit* rate = b.tuning.mskSymbolRate;
    rate->SetText("01000");
    EXPECT_EQ(rate->Color(), frontend::EntryEditing);
    // The window still counts as not shown, so the focus stays and the leave() after it is the one
    // skipped: one search for both.
    press(rate, Qt::Key_Return);
    leave(rate);
    EXPECT_EQ(b.state.SymbolRateKs, 1000u);
    EXPECT_EQ(b.state.SearchCount, 6);
}

TEST(LnbSupply, EachInputItsOwnSupply)
{
    // Without Pro2 the voltage state stays 0. With it, the caption picks the input: A uses the
    // second and third output flags, B the sixth and seventh. Item 1 sets the first flag of the
    // pair for 13 V, item 2 sets both for 18 V.
    const struct {
        bool pro2;
        const char* caption;
        int item;
        sim::GpioOutputs outputs;
        uint8_t voltsA, voltsB;
    } cases[] = {
        {false, "LNB volt", 1, {false, true, false, false, false, false, false}, 0, 0},
        {false, "LNB volt", 2, {false, true, true, false, false, false, false}, 0, 0},
        {true, "A_Volt", 2, {false, true, true, false, false, false, false}, 18, 0},
        {true, "B_Volt", 1, {false, false, false, false, false, true, false}, 0, 13},
        {true, "B_Volt", 2, {false, false, false, false, false, true, true}, 0, 18},
        {true, "LNB volt", 2, {false, false, false, false, false, true, true}, 0, 18}, // start-up's caption: B
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(c.item));
        TuningBoard b(5);
        b.state.BoardEdition.Pro2 = c.pro2;
        b.tuning.RgLNB->SetCaption(c.caption);
        b.tuning.RgLNB->SetItemIndex(c.item);
        EXPECT_EQ(b.channelA().outputs(), c.outputs);
        EXPECT_EQ(b.state.LnbVoltageInputA, c.voltsA);
        EXPECT_EQ(b.state.LnbVoltageInputB, c.voltsB);
        // Item 0 has to take back the outputs of whichever input the caption names.
        b.tuning.RgLNB->SetItemIndex(0);
        EXPECT_EQ(b.channelA().outputs(), sim::GpioOutputs{});
    }
}

TEST(LnbSupply, TheInputChoiceRestoresEachInputsSupplyAndTone)
{
    TuningBoard b(5);
    b.state.BoardEdition.Pro2 = true;
    b.tunerControls.FplugChoiceRg->SetEnabled(true);
    // The handler is called directly, since input A is not newly chosen here and the captions
    // still have to be set for it.
    b.tuner->FplugChoiceRgClick(); // input A: "A_Volt", "A_22kHz"
    b.tuning.RgLNB->SetItemIndex(2);
    b.tuning.Rg22kHz->SetItemIndex(1);
    b.tunerControls.FplugChoiceRg->SetItemIndex(1); // input B: its supply off, its tone off
    EXPECT_EQ(b.tuning.RgLNB->Caption(), "B_Volt");
    EXPECT_EQ(b.tuning.RgLNB->ItemIndex(), 0);
    EXPECT_EQ(b.tuning.Rg22kHz->ItemIndex(), 0);
    b.tuning.RgLNB->SetItemIndex(1);
    // Drops the earlier writes, so the tone write found below must come from the return to input
    // A.
    b.forget();
    b.tunerControls.FplugChoiceRg->SetItemIndex(0); // back to A: 18 V and the tone on, written again
    EXPECT_EQ(b.tuning.RgLNB->Caption(), "A_Volt");
    EXPECT_EQ(b.tuning.RgLNB->ItemIndex(), 2);
    EXPECT_EQ(b.tuning.Rg22kHz->ItemIndex(), 1);
    // Both supplies are on together: A at 18 V through the second and third flags, B still at 13 V
    // through the sixth. Changing the input shown must not cut the other one's supply.
    EXPECT_EQ(b.channelA().outputs(), (sim::GpioOutputs{false, true, true, false, false, true, false}));
    EXPECT_TRUE(Has(b.demodWrites(), reg::P2_DISTXCFG, 0));
    EXPECT_EQ(b.state.Tone22kInputA, 1);
    EXPECT_EQ(b.state.Tone22kInputB, 0);
}

TEST(Tone22kHz, DividerAndModeByChipAndInput)
{
    TuningBoard one(1);
    one.tuning.Rg22kHz->SetItemIndex(1);
    // The whole list is compared, so the order counts: the divider first, then the mode, where 0
    // is tone on and 2 is tone off.
    EXPECT_EQ(one.demodWrites(), (Writes{{reg::F22TX, 85}, {reg::DISTXCTL, 0}}));
    one.forget();
    one.tuning.Rg22kHz->SetItemIndex(0);
    EXPECT_EQ(one.demodWrites(), (Writes{{reg::F22TX, 85}, {reg::DISTXCTL, 2}}));
    // 'TS': on while the stream reader runs.
    one.forget();
    one.tuning.Rg22kHz->SetItemIndex(2);
    EXPECT_EQ(one.demodWrites(), (Writes{{reg::F22TX, 85}, {reg::DISTXCTL, 2}}));
    one.forget();
    one.streamReaderOn = true;
    // The reader's flag alone writes nothing; the tone follows it when the handler runs again.
    one.inputs->Switch22kHzOnOffClick();
    EXPECT_EQ(one.demodWrites(), (Writes{{reg::F22TX, 85}, {reg::DISTXCTL, 0}}));

    TuningBoard dual(5);
    dual.state.BoardEdition.Pro2 = true;
    dual.tuning.Rg22kHz->SetCaption("B_22kHz");
    dual.tuning.Rg22kHz->SetItemIndex(1);
    // On the dual chip input B belongs to the P1 registers and input A to P2.
    EXPECT_EQ(dual.demodWrites(), (Writes{{reg::P1_DISTXF22, 192}, {reg::P1_DISTXCFG, 0}}));
    EXPECT_EQ(dual.state.Tone22kInputB, 1);
    dual.forget();
    dual.tuning.Rg22kHz->SetCaption("A_22kHz");
    dual.tuning.Rg22kHz->SetItemIndex(2);
    EXPECT_EQ(dual.demodWrites(), (Writes{{reg::P2_DISTXF22, 192}, {reg::P2_DISTXCFG, 2}}));
    // The state stores the chosen item, 2 for 'TS', and not whether the tone is on.
    EXPECT_EQ(dual.state.Tone22kInputA, 2);

    // A refused divider ends it.
    dual.forget();
    dual.chip().refuseWrites(reg::P2_DISTXF22);
    dual.tuning.Rg22kHz->SetItemIndex(1);
    // With the divider refused, the mode register must not be written either.
    EXPECT_TRUE(dual.demodWrites().empty());
}

TEST(ScanMode, StartsASearchThatWritesTheScanBit)
{
    TuningBoard b(1);
    b.tuning.RgTuningRange->SetItemIndex(2);
    // A known starting value with bit 4 set. Item 0 clears just that bit, 0x5B to 0x4B, and item 1
    // sets it again, so the range bits and the others must survive both searches.
    b.chip().setReg(reg::DMDCFGMD, 0x5B);
    b.tuning.RgSRfix->SetItemIndex(0);
    EXPECT_EQ(b.state.SearchCount, 1);
    EXPECT_EQ(b.chip().reg(reg::DMDCFGMD), 0x4B);
    b.tuning.RgSRfix->SetItemIndex(1);
    EXPECT_EQ(b.chip().reg(reg::DMDCFGMD), 0x5B);
    EXPECT_EQ(b.state.SearchCount, 2);
}

TEST(TunerReadBack, AFailedReadLeavesTheTunerFrequency)
{
    const struct {
        int kind;
        void (frontend::TuningInputs::*display)();
        // Whether the display replaces its text with question marks on a failed read. The others
        // leave the last good text standing.
        bool marksFailure;
    } cases[] = {
        {1, &frontend::TuningInputs::AfficheSTV6110Frequency, false},
        {3, &frontend::TuningInputs::AfficheSTB6100Frequency, false},
        {2, &frontend::TuningInputs::AfficheSTV6111Frequency, false},
        {5, &frontend::TuningInputs::AfficheSTV6120Frequency, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TuningBoard b(c.kind);
        ((*b.inputs).*c.display)();
        const uint32_t read = b.state.TunerFrequency;
        // A frequency must have been read before the fault is set, or the unchanged value below
        // would prove nothing.
        EXPECT_NE(read, 0u);
        EXPECT_EQ(text(b.tuning.FreqMiseTxt), std::to_string(read) + " kHz");
        b.channelA().setNackFaults({sim::NackFault{0xC0, 0, -1}});
        ((*b.inputs).*c.display)();
        EXPECT_EQ(b.state.TunerFrequency, read);
        EXPECT_EQ(text(b.tuning.FreqMiseTxt), c.marksFailure ? "????????" : std::to_string(read) + " kHz");
    }
    TuningBoard b(5);
    // An impossible frequency as a marker: it would be overwritten if this display stored its
    // reading as the first tuner's does.
    b.state.TunerFrequency = 7;
    b.inputs->AfficheSTV6120Frequency2();
    EXPECT_EQ(b.state.TunerFrequency, 7u); // the second tuner's only shows
    EXPECT_NE(text(b.tuning.Freq2MiseTxt), "????????");
}

} // namespace
} // namespace ondrel::testing
