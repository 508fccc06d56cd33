// The carrier search and the DVB mode against simulated front-end modules in virtual time: register
// traces of a search start and restart on both chip families, the refused write that ends each step, the
// DMDCFGMD bit view, every arm of the DVB mode, the select mode, the DVB-S code rate and the loop presets.
#include "tuning_board.h"

#include "hardware/demod_registers.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace ondrel::testing {
namespace {

namespace reg = hw::demodreg;
using Trace = std::vector<Access>;

std::string text(const QLabel* label) { return label->text().toStdString(); }

// A board ready for a search after a tuning to 1255 MHz: the cold-start algorithm chosen, the range and
// DMDCFGMD bits shown as the register holds them, the registers the search reads at known values.
struct SearchBoard : TuningBoard {
    SearchBoard(int kind, uint32_t symbolRateKs, uint32_t tunedKhz) : TuningBoard(kind)
    {
        searchControls.AlgoDeRecherche->SetItemIndex(frontend::AlgoColdStart);
        tuning.RgTuningRange->SetItemIndex(2);
        chip().setReg(P(reg::CARCFG), 0x06);
        chip().setReg(P(reg::TSCFGH), 0x80);
        chip().setReg(P(reg::DMDISTATE), 0x15);
        chip().setReg(P(reg::DMDCFGMD), 0x59);
        dmdcfgmd->readDMDCFGMDbtnClick();
        state.SymbolRate = symbolRateKs * 1000;
        state.SymbolRateKs = symbolRateKs;
        state.RequestedIntermediateFreq = 1'255'000;
        state.TunedIntermediateFreq = tunedKhz;
        state.FreqMise = tunedKhz;
        forget();
    }
    Access W(uint16_t path1Reg, uint8_t value) const { return {demod->DemodI2cAddress, true, P(path1Reg), value}; }
    Access R(uint16_t path1Reg, uint8_t value) const { return {demod->DemodI2cAddress, false, P(path1Reg), value}; }
    Access WAbsolute(uint16_t absolute, uint8_t value) const { return {demod->DemodI2cAddress, true, absolute, value}; }

    // The bits view follows a DMDCFGMD write that changed bit `bit` only: the demodulator stopped around it.
    Trace OneBitCascade(uint8_t written, uint8_t searchState) const
    {
        return {R(reg::DMDISTATE, searchState), W(reg::DMDISTATE, 0x1C), W(reg::DMDCFGMD, written),
                R(reg::DMDCFGMD, written), W(reg::DMDISTATE, searchState)};
    }
    // The stream output's reset released, pulsed and released.
    Trace ThreeToggles(uint8_t first) const
    {
        const auto second = static_cast<uint8_t>(first ^ 1);
        return {R(reg::TSCFGH, first), W(reg::TSCFGH, second), R(reg::TSCFGH, second), W(reg::TSCFGH, first),
                R(reg::TSCFGH, first), W(reg::TSCFGH, second)};
    }
};

Trace operator+(Trace a, const Trace& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
using ::ondrel::testing::operator+; // the one for Writes

TEST(SearchStart, LowSymbolRateOnTheSinglePathChipNarrowsTheCarrierWindow)
{
    // 333 kS/s at 1255 MHz: the tuner 166 kHz below; offset 166 kHz at 60 MHz: CFRINIT 0xFF4B (-181),
    // a window from 0 down to 0xFE96.
    SearchBoard b(1, 333, 1'254'834);
    b.search->StartSearchClick();

    const Trace carrierInit = {b.W(reg::CFRINIT1, 0xFF), b.W(reg::CFRINIT0, 0x4B)};
    const Trace window = {b.W(reg::CFRUP1, 0x00), b.W(reg::CFRUP0, 0x00), b.W(reg::CFRLOW1, 0xFE), b.W(reg::CFRLOW0, 0x96)};
    const Trace expected =
        carrierInit + Trace{b.R(reg::CARCFG, 0x06), b.W(reg::CARCFG, 0x06)} + window + carrierInit +
        Trace{b.R(reg::TSCFGH, 0x80), b.W(reg::TSCFGH, 0x81), b.R(reg::DMDISTATE, 0x15), b.W(reg::DMDISTATE, 0x1F),
              b.R(reg::CARCFG, 0x06), b.W(reg::CARCFG, 0x06)} +
        window + Trace{b.R(reg::DMDCFGMD, 0x59), b.W(reg::DMDCFGMD, 0x5B), b.R(reg::DMDCFGMD, 0x5B)} +
        b.OneBitCascade(0x5B, 0x1F) +
        Trace{b.W(reg::DMDCFG2, 0x3B), b.R(reg::DMDCFG2, 0x3B), b.W(reg::RTC, 0x68), b.W(reg::CARFREQ, 0x1D),
              b.W(reg::RTC, 0x68), b.W(reg::CARHDR, 0x40), b.W(reg::DMDISTATE, 0x1F), b.W(reg::DMDISTATE, 0x15)} +
        b.ThreeToggles(0x81);
    EXPECT_EQ(b.demodAccesses(), expected);
    EXPECT_TRUE(b.memo.empty());
    EXPECT_EQ(b.search->CarrierWindow(), (frontend::CfrWindow{0, 0xFE96}));

    EXPECT_EQ(b.state.SearchCount, 1);
    EXPECT_EQ(text(b.searchControls.nbSSCTxt), "1");
    EXPECT_TRUE(b.state.LockTimePending);
    EXPECT_EQ(text(b.searchControls.LockTimeTxt), "- - - - ms");
    EXPECT_EQ(b.state.TargetCarrierOffset, -166);
    EXPECT_EQ(text(b.tuning.DeviationCibleTxt), "-166kHz");
    EXPECT_EQ(text(b.searchControls.CNneededTxt), "????");
    EXPECT_EQ(text(b.searchControls.DMDCFG2txt), "$3B");
    EXPECT_EQ(b.searchControls.RgDCoffsetComp->ItemIndex(), 1);
    EXPECT_EQ(b.hooks, (Lines{"AfficheDerotCarrierOffsetInit", "AfficheDerotatorConfig", "AfficheDerotCarrierOffsetInit",
                              "RgDCoffsetCompClick"}));
}

TEST(SearchStart, NormalSymbolRateSetsTheCarrierScanAndLeavesTheWindow)
{
    SearchBoard b(1, 5000, 1'255'000);
    b.search->StartSearchClick();
    const Trace expected =
        Trace{b.W(reg::CFRINIT1, 0x00), b.W(reg::CFRINIT0, 0x00), b.R(reg::CARCFG, 0x06), b.W(reg::CARCFG, 0xC6),
              b.R(reg::TSCFGH, 0x80), b.W(reg::TSCFGH, 0x81), b.R(reg::DMDISTATE, 0x15), b.W(reg::DMDISTATE, 0x1F),
              b.R(reg::CARCFG, 0xC6), b.W(reg::CARCFG, 0xC6), b.R(reg::DMDCFGMD, 0x59), b.W(reg::DMDCFGMD, 0x5B),
              b.R(reg::DMDCFGMD, 0x5B)} +
        b.OneBitCascade(0x5B, 0x1F) +
        Trace{b.W(reg::DMDCFG2, 0x3B), b.R(reg::DMDCFG2, 0x3B), b.W(reg::RTC, 0x68), b.W(reg::CARFREQ, 0x1A),
              b.W(reg::RTC, 0x68), b.W(reg::CARHDR, 0x20), b.W(reg::DMDISTATE, 0x1F), b.W(reg::DMDISTATE, 0x15)} +
        b.ThreeToggles(0x81);
    EXPECT_EQ(b.demodAccesses(), expected);
}

TEST(SearchStart, DualChipWritesItsPathAndTheCarrierBase)
{
    // Kind 5, 250 kS/s DVB-S2 at 1255 MHz, the tuner set 200 kHz below: the offset counts the other way
    // (d = -200), at 135 MHz v = 97 (0x0061), a window upwards.
    SearchBoard b(5, 250, 1'254'800);
    b.searchControls.DVBmodeRg->OnClick = nullptr; // the mode only, without its set-up
    b.searchControls.DVBmodeRg->SetItemIndex(1);
    b.forget();
    b.search->StartSearchClick();

    const Trace carrierInit = {b.W(reg::CFRINIT1, 0x00), b.W(reg::CFRINIT0, 0x61), b.WAbsolute(reg::P2_CFRIBASE1, 0x00),
                               b.WAbsolute(reg::P2_CFRIBASE0, 0x61)};
    const Trace window = {b.W(reg::CFRUP1, 0x00), b.W(reg::CFRUP0, 0xC2), b.W(reg::CFRLOW1, 0x00), b.W(reg::CFRLOW0, 0x00)};
    const Trace expected =
        carrierInit + Trace{b.R(reg::CARCFG, 0x06)} + window + carrierInit +
        Trace{b.R(reg::TSCFGH, 0x80), b.W(reg::TSCFGH, 0x81), b.R(reg::DMDISTATE, 0x15), b.W(reg::DMDISTATE, 0x1F),
              b.R(reg::CARCFG, 0x06), b.W(reg::CARCFG, 0x46)} +
        window + Trace{b.R(reg::DMDCFGMD, 0x59), b.W(reg::DMDCFGMD, 0x5B), b.R(reg::DMDCFGMD, 0x5B)} +
        b.OneBitCascade(0x5B, 0x1F) +
        Trace{b.W(reg::DMDCFG2, 0x3B), b.R(reg::DMDCFG2, 0x3B), b.W(reg::RTC, 0x68), b.W(reg::CARFREQ, 0x9F),
              b.W(reg::RTC, 0x68), b.W(reg::CARHDR, 0x40), b.W(reg::DMDISTATE, 0x1F), b.W(reg::DMDISTATE, 0x15)} +
        b.ThreeToggles(0x81);
    EXPECT_EQ(b.demodAccesses(), expected);
    EXPECT_EQ(b.state.TargetCarrierOffset, 200);
}

TEST(SearchStart, AColdStartLockMakesItAWarmStart)
{
    SearchBoard b(1, 5000, 1'255'000);
    b.state.ColdStartLockSeen = true;
    b.search->StartSearchClick();
    EXPECT_EQ(b.searchControls.AlgoDeRecherche->ItemIndex(), frontend::AlgoWarmStart);
    EXPECT_FALSE(b.searchControls.ColdWarmTxt->isHidden());
    EXPECT_TRUE(b.state.WarmStartFlag);
    const Writes writes = b.demodWrites();
    // The warm start is chosen before the stream output's reset, and restarts the search with 0x18.
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ(Writes(writes.begin() + 3, writes.begin() + 5), (Writes{{0xF416, 0x1F}, {0xF416, 0x18}}));
    const Writes restart = {{0xF416, 0x1F}, {0xF416, 0x18}, {0xF572, 0x80}};
    EXPECT_NE(std::search(writes.begin() + 5, writes.end(), restart.begin(), restart.end()), writes.end());
}

TEST(SearchStart, ARefusedWriteEndsItsStep)
{
    // Each step that ends the search start on a failed write: nothing is written after it.
    SearchBoard normal(1, 333, 1'254'834);
    normal.search->StartSearchClick();
    const Writes all = normal.demodWrites();

    struct Case {
        const char* step;
        uint16_t reg;
        int occurrence;  // the write to the register that ends the search start: 0 the first, ...
        bool fromStep15; // refused only from the carrier displays on (step 15), so earlier writes pass
    };
    const Case cases[] = {
        {"stream output reset", 0xF572, 0, false}, {"demodulator stop", 0xF416, 0, false},
        // The carrier initialisation's CARCFG write is passed over; the search start's ends it.
        {"carrier scan", 0xF438, 1, false}, {"search configuration", 0xF414, 0, false},
        {"carrier loop", 0xF43D, 0, false}, {"carrier header", 0xF43E, 0, false},
        {"restart", 0xF416, 0, true}, {"stream output pulses", 0xF572, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        SearchBoard b(1, 333, 1'254'834);
        size_t displays = 0;
        b.actions["AfficheDerotatorConfig"] = [&] {
            ++displays;
            if (c.fromStep15)
                b.chip().refuseWrites(c.reg);
        };
        if (!c.fromStep15)
            b.chip().refuseWrites(c.reg);
        b.search->StartSearchClick();

        // The write that ends the step (from step 15 on: counted after the displays, which come after
        // every write of the carrier-loop step).
        const auto loopEnd = std::find(all.begin(), all.end(), std::pair<uint16_t, uint8_t>{0xF43E, 0x40});
        auto ending = c.fromStep15 ? loopEnd + 1 : all.begin();
        for (int n = 0;; ++n) {
            ending = std::find_if(ending, all.end(), [&](const auto& w) { return w.first == c.reg; });
            if (n == c.occurrence || ending == all.end())
                break;
            ++ending;
        }
        ASSERT_NE(ending, all.end());
        Writes expected;
        for (auto it = all.begin(); it != ending; ++it)
            if (c.fromStep15 || it->first != c.reg)
                expected.push_back(*it);
        EXPECT_EQ(b.demodWrites(), expected);
        EXPECT_EQ(b.searchControls.RgDCoffsetComp->ItemIndex(), 0); // never released
        EXPECT_EQ(displays, c.fromStep15 ? 1u : 0u);
        EXPECT_TRUE(b.memo.empty());
    }
}

TEST(SearchStart, FailuresThatAreLoggedAndPassedOver)
{
    SearchBoard normal(1, 333, 1'254'834);
    normal.search->StartSearchClick();
    const Writes all = normal.demodWrites();

    SearchBoard b(1, 333, 1'254'834);
    b.chip().refuseWrites(0xF451); // RTC
    b.chip().refuseWrites(0xF415); // DMDCFG2
    b.search->StartSearchClick();
    Writes expected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                 [](const auto& w) { return w.first != 0xF451 && w.first != 0xF415; });
    EXPECT_EQ(b.demodWrites(), expected);
    EXPECT_EQ(b.memo, (Lines{"raté", "raté", "raté"}));
    EXPECT_EQ(b.searchControls.RgDCoffsetComp->ItemIndex(), 1);
}

TEST(SearchStart, ADemodulatorThatDoesNotAnswerStopsAtTheFirstRead)
{
    SearchBoard b(1, 333, 1'254'834);
    b.channelA().setNackFaults({sim::NackFault{0xD0, 0, -1}});
    b.search->StartSearchClick();
    EXPECT_TRUE(b.demodWrites().empty());
    // The carrier initialisation's writes are logged, its CARCFG read ends it, the stream output's read
    // ends the search start: nothing read in vain is written back.
    EXPECT_EQ(b.memo, (Lines{"raté", "raté", "ReadS1 raté_proc_Startsearch"}));
    EXPECT_EQ(b.state.SearchCount, 1);
}

TEST(SearchCount, GoesBackToZeroAfter65000)
{
    SearchBoard b(1, 5000, 1'255'000);
    b.state.SearchCount = 64999;
    b.search->StartSearchClick();
    EXPECT_EQ(text(b.searchControls.nbSSCTxt), "65000");
    b.search->OnesearchClick();
    EXPECT_EQ(b.state.SearchCount, 0);
    EXPECT_EQ(text(b.searchControls.nbSSCTxt), "0");
    EXPECT_EQ(text(b.searchControls.NbOneSearchTxt), "0");
}

TEST(SearchRestart, DualChipRestartsWithTheOffsetAimedAt)
{
    SearchBoard b(5, 5000, 1'255'000);
    b.state.TargetCarrierOffset = -100; // kinds 5-7 take it negated: +100 kHz at 135 MHz, v = -49 (0xFFCF)
    b.search->OnesearchClick();
    const Trace expected =
        Trace{b.R(reg::TSCFGH, 0x80), b.W(reg::TSCFGH, 0x81), b.R(reg::DMDISTATE, 0x15), b.W(reg::DMDISTATE, 0x1F),
              b.W(reg::CFRINIT1, 0xFF), b.W(reg::CFRINIT0, 0xCF), b.WAbsolute(reg::P2_CFRIBASE1, 0xFF),
              b.WAbsolute(reg::P2_CFRIBASE0, 0xCF), b.R(reg::CARCFG, 0x06), b.W(reg::CARCFG, 0xC6),
              b.W(reg::DMDISTATE, 0x1F), b.W(reg::DMDISTATE, 0x15)} +
        b.ThreeToggles(0x81);
    EXPECT_EQ(b.demodAccesses(), expected);
    EXPECT_EQ(b.search->CarrierWindow(), (frontend::CfrWindow{0, 0xFF9E}));
    EXPECT_EQ(b.state.SearchCount, 1);
    EXPECT_EQ(text(b.searchControls.NbOneSearchTxt), "1");
    EXPECT_EQ(b.searchControls.RgDCoffsetComp->ItemIndex(), 1);
}

TEST(SearchRestart, AFailedReadIsNotWrittenBack)
{
    SearchBoard b(5, 5000, 1'255'000);
    b.channelA().setNackFaults({sim::NackFault{0xD2, 0, -1}});
    b.search->OnesearchClick();
    EXPECT_EQ(b.memo, (Lines{"readS1 raté_proc_minisearch"}));
    EXPECT_TRUE(b.demodWrites().empty());

    // A refused stop is logged and the restart goes on.
    SearchBoard c(5, 5000, 1'255'000);
    c.chip().refuseWrites(c.P(reg::DMDISTATE));
    c.search->OnesearchClick();
    EXPECT_EQ(c.memo, (Lines{"raté2"}));
    EXPECT_EQ(c.demodWrites().size(), 1u + 4u + 1u); // the stream reset, the carrier initialisation, CARCFG
}

TEST(SearchRestart, SmallSearchLooksAtTheLockLeds)
{
    const struct {
        int kind;
        bool carrier, timing, definitive;
        bool restarts;
    } cases[] = {
        {1, true, true, false, false}, {1, false, true, true, true}, {1, true, false, true, true},
        {5, false, false, true, false}, {5, true, true, false, true}, {7, true, true, false, true},
    };
    for (const auto& c : cases) {
        SearchBoard b(c.kind, 5000, 1'255'000);
        b.leds = {{frontend::LockLed::CarrierLock, c.carrier},
                  {frontend::LockLed::TimingLock, c.timing},
                  {frontend::LockLed::DefinitiveLock, c.definitive}};
        b.search->MiniSearchClick();
        EXPECT_EQ(b.state.SearchCount, c.restarts ? 1 : 0) << c.kind << c.carrier << c.timing << c.definitive;
    }
}

TEST(SearchAlgorithm, EachItemWritesItsCodeAndTheWarmStartState)
{
    SearchBoard b(1, 5000, 1'255'000);
    b.searchControls.AlgoDeRecherche->SetItemIndex(frontend::AlgoWarmStart);
    EXPECT_EQ(b.demodWrites(), (Writes{{0xF416, 0x1F}, {0xF416, 0x18}}));
    EXPECT_TRUE(b.state.WarmStartFlag);
    EXPECT_FALSE(b.searchControls.ColdWarmTxt->isHidden());

    b.forget();
    b.state.ColdStartLockSeen = true;
    b.search->ResetColdBtnClick();
    EXPECT_FALSE(b.state.ColdStartLockSeen);
    EXPECT_FALSE(b.state.WarmStartFlag);
    EXPECT_TRUE(b.searchControls.ColdWarmTxt->isHidden());
    // Once by the selector, once directly.
    EXPECT_EQ(b.demodWrites(), (Writes{{0xF416, 0x1F}, {0xF416, 0x15}, {0xF416, 0x1F}, {0xF416, 0x15}}));

    b.forget();
    b.chip().refuseWrites(0xF416);
    b.searchControls.AlgoDeRecherche->SetItemIndex(10);
    EXPECT_EQ(b.memo, (Lines{" set demode mode raté"}));
}

TEST(DmdcfgmdView, EachChangedBitIsWrittenWithTheDemodulatorStopped)
{
    SearchBoard b(5, 5000, 1'255'000); // the boxes show 0x59
    b.chip().setReg(b.P(reg::DMDCFGMD), 0x9A);
    b.dmdcfgmd->readDMDCFGMDbtnClick();
    // From bit 7 down, each changed box writes the boxes as they stand (the bits below still the old ones);
    // the register ends at the value read.
    const Trace expected = Trace{b.R(reg::DMDCFGMD, 0x9A)} + b.OneBitCascade(0xD9, 0x15) + b.OneBitCascade(0x99, 0x15) +
                           b.OneBitCascade(0x9B, 0x15) + b.OneBitCascade(0x9A, 0x15);
    EXPECT_EQ(b.demodAccesses(), expected);
    EXPECT_EQ(b.path(reg::DMDCFGMD), 0x9A);
    EXPECT_EQ(text(b.tuning.DMDCFGMDtxt), "$9A");

    b.forget();
    b.dmdcfgmd->readDMDCFGMDbtnClick();
    EXPECT_EQ(b.demodAccesses(), (Trace{b.R(reg::DMDCFGMD, 0x9A)})); // nothing changed, nothing written

    // A box the user ticks writes the register; a refused write is logged and the search state restored.
    b.forget();
    b.chip().refuseWrites(b.P(reg::DMDCFGMD));
    b.tuning.DMDCFGMDchk[2]->setChecked(true);
    EXPECT_EQ(b.demodWrites(), (Writes{{b.P(reg::DMDISTATE), 0x1C}, {b.P(reg::DMDISTATE), 0x15}}));
    EXPECT_EQ(b.memo, (Lines{" problem writing DMDCFGMD"}));

    // A search state that cannot be read is not written back: nothing is written at all.
    b.forget();
    b.chip().clearRefusals();
    b.channelA().setNackFaults({sim::NackFault{0xD2, 0, -1}});
    b.tuning.DMDCFGMDchk[5]->setChecked(true);
    EXPECT_EQ(b.memo, (Lines{"failed1"}));
    EXPECT_TRUE(b.demodWrites().empty());
}

// DVB mode ------------------------------------------------------------------------------------------

// A kind-1 board with the frequency entries filled, DMDCFGMD and its boxes at 0, the cold-start
// algorithm chosen and the CARCFG, TSCFGH and DMDISTATE registers known.
struct ModeBoard : SearchBoard {
    ModeBoard() : SearchBoard(1, 1000, 1'255'000)
    {
        chip().setReg(P(reg::DMDCFGMD), 0x00);
        dmdcfgmd->readDMDCFGMDbtnClick();
        searchControls.AGC2RefBar->SetPosition(0);
        forget();
    }
    // The demodulator's writes before the retune (whose first is the repeater's opening).
    Writes beforeRetune()
    {
        const Writes all = demodWrites();
        return Writes(all.begin(), std::find_if(all.begin(), all.end(), [](const auto& w) { return w.first == 0xF12A; }));
    }
    // The view of DMDCFGMD following a write of `value` over 0: one stop per bit set, from bit 7 down.
    static Writes Cascade(uint8_t value)
    {
        Writes w;
        uint8_t shown = 0;
        for (int bit = 7; bit >= 0; --bit)
            if (value & (1 << bit)) {
                shown = static_cast<uint8_t>(shown | (1 << bit));
                w.insert(w.end(), {{0xF416, 0x1C}, {0xF414, shown}, {0xF416, 0x15}});
            }
        return w;
    }
};

TEST(DvbMode, EachArmOfTheTable)
{
    const Writes coldStart = {{0xF416, 0x1F}, {0xF416, 0x15}};
    const Writes allRates = {{0xF53C, 0x7F}}; // the rates FecSQPSKrg shows, before the retune
    struct Arm {
        int select;
        int mode;
        Writes head;
        Lines memo;
        std::string info;
        bool fecEnabled;
        int events;
        bool dvbs2Groups;
        int searches;
    };
    const Arm arms[] = {
        {2, 0, coldStart + Writes{{0xF414, 0x59}} + ModeBoard::Cascade(0x59) + allRates, {"réglage DVBmode mode multiple DVBS"}, "DVB-S", true, 0, false, 1},
        {2, 1, coldStart + Writes{{0xF414, 0x99}} + ModeBoard::Cascade(0x99) + allRates, {"réglage DVBmode mode multiple DVBS2"}, "DVB-S2", false, 1, true, 1},
        {2, 2, coldStart + Writes{{0xF414, 0xD9}} + ModeBoard::Cascade(0xD9) + allRates, {"réglage DVBmode mode multiple AutoDVB"}, "", true, 0, false, 1},
        {1, 0, coldStart + Writes{{0xF414, 0x59}} + ModeBoard::Cascade(0x59) + allRates, {"réglage DVBmode mode solo DVB S avec choix des FECs"}, "DVB-S", true, 0, false, 1},
        {1, 1, coldStart + Writes{{0xF414, 0x99}} + ModeBoard::Cascade(0x99) + allRates, {"réglage DVBmode mode solo DVB S2"}, "DVB-S2", false, 7, true, 1},
        // 'Auto' in 'solo fec' falls back to 'DVB-S': the nested run applies it (and retunes), then this one.
        {1, 2, coldStart + coldStart + Writes{{0xF414, 0x59}} + ModeBoard::Cascade(0x59) + allRates,
         {"réglage DVBmode mode solo DVB S avec choix des FECs", "réglage DVBmode mode solo DVB S avec choix des FECs"}, "DVB-S", true, 0, false, 2},
        {0, 0, coldStart + Writes{{0xF414, 0x59}} + ModeBoard::Cascade(0x59) + allRates, {"réglage DVBmode mode blind DVBS"}, "DVB-S", true, 0, false, 1},
        {0, 1, coldStart + Writes{{0xF414, 0x99}} + ModeBoard::Cascade(0x99) + allRates, {"réglage DVBmode mode blind DVBS2"}, "DVB-S2", false, 1, true, 1},
        {0, 2, coldStart + Writes{{0xF414, 0xD9}} + ModeBoard::Cascade(0xD9) + allRates, {"réglage DVBmode mode blind AutoDVB"}, "", false, 0, false, 1},
    };
    for (const Arm& arm : arms) {
        SCOPED_TRACE("select " + std::to_string(arm.select) + " mode " + std::to_string(arm.mode));
        ModeBoard b;
        b.searchControls.Select2ModRg->SetItemIndex(arm.select);
        b.forget();
        b.searchControls.DVBmodeRg->SetItemIndex(arm.mode);

        EXPECT_EQ(b.beforeRetune(), arm.head);
        Lines log = b.memo;
        EXPECT_EQ(log, arm.memo);
        EXPECT_EQ(text(b.searchControls.InfoProgramTxt), arm.info);
        EXPECT_EQ(b.searchControls.FecSQPSKrg->Enabled(), arm.fecEnabled);
        EXPECT_EQ(b.searchControls.NbrOfEventGrp->ItemIndex(), arm.events);
        EXPECT_EQ(b.searchControls.AGC2RefBar->Position(), 56);
        EXPECT_EQ(b.state.SearchCount, arm.searches); // each run ends with a retune and its search
        EXPECT_EQ(b.searchControls.DVBmodeRg->ItemIndex(), arm.mode == 2 && arm.select == 1 ? 0 : arm.mode);
        if (arm.mode != 2) {
            EXPECT_EQ(b.searchControls.ErrTypeGroupDVBS2->isHidden(), !arm.dvbs2Groups);
            EXPECT_EQ(b.searchControls.ErrTypeGroupDVBS->isHidden(), arm.dvbs2Groups);
            EXPECT_EQ(text(b.searchControls.StVber), arm.dvbs2Groups ? "LDPC" : "Vber");
            EXPECT_EQ(b.searchControls.ErrTypeGroupDVBS->ItemIndex(), 1);
            if (arm.dvbs2Groups) {
                EXPECT_EQ(b.searchControls.ErrTypeGroupDVBS2->ItemIndex(), 2);
            }
            const char* decoder = arm.dvbs2Groups ? "SetLDPCmode" : "StopLDPCmode";
            EXPECT_NE(std::find(b.hooks.begin(), b.hooks.end(), decoder), b.hooks.end());
        }
        // The automatic programme selection runs except in 'complet'; the retune finds it on.
        EXPECT_EQ(b.autoPidOn, arm.select != 2);
        EXPECT_EQ(std::count(b.hooks.begin(), b.hooks.end(), "ButtonGetPidSwitched"), arm.select != 2 ? 1 : 0);
    }
}

TEST(DvbMode, WithoutAChoiceOrAWriteNothingIsRetuned)
{
    // 'blind' with no DVB mode: the cold start only.
    ModeBoard b;
    b.searchControls.Select2ModRg->SetItemIndex(0);
    b.forget();
    b.search->DVBmodeRgClick();
    EXPECT_EQ(b.demodWrites(), (Writes{{0xF416, 0x1F}, {0xF416, 0x15}}));
    EXPECT_EQ(b.state.SearchCount, 0);

    // A refused search configuration ends the handler without retuning.
    ModeBoard c;
    c.searchControls.Select2ModRg->SetItemIndex(2);
    c.chip().refuseWrites(0xF414);
    c.forget();
    c.searchControls.DVBmodeRg->SetItemIndex(1);
    EXPECT_EQ(c.demodWrites(), (Writes{{0xF416, 0x1F}, {0xF416, 0x15}}));
    EXPECT_EQ(c.state.SearchCount, 0);

    // No select mode: only the retune.
    ModeBoard d;
    d.searchControls.DVBmodeRg->SetItemIndex(1);
    EXPECT_EQ(d.beforeRetune(), (Writes{{0xF416, 0x1F}, {0xF416, 0x15}, {0xF53C, 0x7F}}));
    EXPECT_EQ(d.state.SearchCount, 1);
}

TEST(DvbMode, BlindAutoPutsTheCodeRateBackToAll)
{
    ModeBoard b;
    b.searchControls.Select2ModRg->SetItemIndex(0);
    b.searchControls.FecSQPSKrg->OnClick = nullptr;
    b.searchControls.FecSQPSKrg->SetItemIndex(3);
    b.searchControls.FecSQPSKrg->OnClick = [&b](QWidget*) { b.search->FEC_DVBSRgClick(); };
    b.forget();
    b.searchControls.DVBmodeRg->SetItemIndex(2);
    EXPECT_EQ(b.searchControls.FecSQPSKrg->ItemIndex(), 0);
    EXPECT_FALSE(b.searchControls.FecSQPSKrg->Enabled());
    // Its handler ran: the puncture mask of all rates and a search start; then the retune's.
    const Writes writes = b.demodWrites();
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::pair<uint16_t, uint8_t>{0xF53C, 0x7F}), writes.end());
    EXPECT_EQ(b.state.SearchCount, 2);
}

TEST(DvbMode, CodeRateTextsAndTheCnNeeded)
{
    ModeBoard b;
    b.search->SetRetune(nullptr); // the search start of a retune shows "????" again
    b.state.ConfigSettings.set("CNRmini_S_34", "4.2dB");
    b.state.ConfigSettings.set("CNRmini_S_78", "five dB");
    b.searchControls.Select2ModRg->SetItemIndex(2);
    b.searchControls.FecSQPSKrg->OnClick = nullptr;
    b.searchControls.FecSQPSKrg->SetItemIndex(3);
    b.searchControls.DVBmodeRg->SetItemIndex(0);
    EXPECT_EQ(text(b.searchControls.FecTxt), "3/4");
    EXPECT_EQ(text(b.searchControls.CNneededTxt), "4.2dB");
    EXPECT_DOUBLE_EQ(b.state.CnNeeded, 4.2);
    EXPECT_FALSE(b.searchControls.CNneededTxt->isHidden());
    EXPECT_FALSE(b.searchControls.CNmustbeTxt->isHidden());

    b.searchControls.FecSQPSKrg->SetItemIndex(6);
    b.memo.clear();
    b.search->DVBmodeRgClick();
    EXPECT_EQ(b.memo.front(), "error CNneeded");
    EXPECT_DOUBLE_EQ(b.state.CnNeeded, 4.2); // kept
}

TEST(CodeRate, PunctureMaskThenASearch)
{
    const struct {
        int item;
        uint8_t mask;
    } cases[] = {{0, 0x7F}, {3, 0x44}, {1, 0x41}, {6, 0x60}};
    for (const auto& c : cases) {
        ModeBoard b;
        b.searchControls.DVBmodeRg->OnClick = nullptr;
        b.searchControls.DVBmodeRg->SetItemIndex(0);
        b.searchControls.FecSQPSKrg->OnClick = nullptr;
        b.searchControls.FecSQPSKrg->SetItemIndex(c.item);
        b.state.ColdStartLockSeen = true;
        b.forget();
        b.search->FEC_DVBSRgClick();
        const Writes writes = b.demodWrites();
        ASSERT_GE(writes.size(), 3u);
        EXPECT_EQ(writes[2], (std::pair<uint16_t, uint8_t>{0xF53C, c.mask})) << c.item;
        EXPECT_FALSE(b.state.ColdStartLockSeen);
        EXPECT_EQ(b.state.SearchCount, 1);
        EXPECT_EQ(b.hooks.front(), "StopLDPCmode");
    }

    // In DVB-S2 the rates shown are written all the same (an automatic search may find DVB-S), then the
    // search starts.
    ModeBoard s2;
    s2.searchControls.DemodStateTxt->setText("DVB-S2");
    s2.search->FEC_DVBSRgClick();
    const Writes writes = s2.demodWrites();
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](const auto& w) { return w.first == 0xF53C; }), 1);
    EXPECT_EQ(s2.state.SearchCount, 1);

    // A refused mask ends it before the search.
    ModeBoard refused;
    refused.chip().refuseWrites(0xF53C);
    refused.search->FEC_DVBSRgClick();
    EXPECT_EQ(refused.state.SearchCount, 0);
}

TEST(SelectMode, ClearsTheMessageAndShowsOrHidesTheInputs)
{
    ModeBoard b;
    b.state.ConfigMessageFields[3] = "old";
    b.searchControls.DVBmodeRg->OnClick = nullptr;
    b.searchControls.DVBmodeRg->SetItemIndex(2);
    b.searchControls.DVBmodeRg->OnClick = [&b](QWidget*) { b.search->DVBmodeRgClick(); };
    b.searchControls.Select2ModRg->SetItemIndex(1);
    EXPECT_EQ(b.state.ConfigMessageFields[3], "");
    EXPECT_EQ(b.searchControls.DVBmodeRg->ItemIndex(), 0); // 'Auto' becomes 'DVB-S', which is applied
    EXPECT_TRUE(b.tuning.RgLNB->isHidden());
    EXPECT_TRUE(b.tuning.Rg22kHz->isHidden());
    EXPECT_TRUE(b.tunerControls.FplugChoiceRg->isHidden());
    EXPECT_TRUE(b.searchControls.FecSQPSKrg->Enabled());
    EXPECT_EQ(b.memo.back(), "Fin de SelectmodeRgclic");
    EXPECT_EQ(b.memo[b.memo.size() - 2], "Réglage choix modulation DVB S_QPSK");
    EXPECT_NE(std::find(b.hooks.begin(), b.hooks.end(), "clearMemoStation"), b.hooks.end());

    b.memo.clear();
    b.searchControls.Select2ModRg->SetItemIndex(0);
    EXPECT_FALSE(b.tuning.RgLNB->isHidden());
    EXPECT_FALSE(b.tuning.Rg22kHz->isHidden());
    EXPECT_FALSE(b.tunerControls.FplugChoiceRg->isHidden());
    EXPECT_EQ(b.memo, (Lines{"Fin de SelectmodeRgclic"}));
}

TEST(LoopPresets, GoToTheBarsOnlyWithTheAutomaticBox)
{
    ModeBoard b;
    b.state.SymbolRate = 333'000;
    b.tuning.autoPllCorrQPSK->blockSignals(true);
    b.tuning.autoPllCorrQPSK->setChecked(true);
    b.search->OptimiseParametres();
    EXPECT_EQ(b.searchControls.TrackBarACLCe->Position(), 12);
    EXPECT_EQ(b.searchControls.TrackBarBCLCe->Position(), 9);
    EXPECT_EQ(b.searchControls.TBarPllcorrQPSK->Position(), 12);
    EXPECT_EQ(b.state.BbGainAgc1High, 14000);
    EXPECT_EQ(b.state.BbGainAgc2Threshold, 78); // the fit at 333 kS/s without the low-rate clock

    b.state.SymbolRate = 90'000; // kind 1: 15, which the QPSK bar clips to 14
    b.search->OptimiseParametres();
    EXPECT_EQ(b.searchControls.TrackBarACLCe->Position(), 15);
    EXPECT_EQ(b.searchControls.TBarPllcorrQPSK->Position(), 14);

    b.tuning.autoPllCorrQPSK->setChecked(false);
    b.search->OptimiseParametres();
    EXPECT_EQ(b.searchControls.TrackBarACLCe->Position(), 9);
    EXPECT_EQ(b.searchControls.TrackBarBCLCe->Position(), 9);
    EXPECT_EQ(b.searchControls.TBarPllcorrQPSK->Position(), 9);
    // The bars with a handler asked the expert panel to write the loop registers.
    EXPECT_NE(std::find(b.hooks.begin(), b.hooks.end(), "ChangeDerotatorConfig"), b.hooks.end());
}

TEST(ProgrammeSelection, RunsOnlyWhenAllowedAndOff)
{
    const struct {
        const char* setting;
        bool on;
        int select;
        bool runs;
    } cases[] = {{"yes", false, 0, true}, {"no", false, 0, false}, {"yes", true, 0, false}, {"yes", false, 2, false},
                 {"", false, -1, true}};
    for (const auto& c : cases) {
        ModeBoard b;
        b.state.ConfigSettings.set("AutoPID", c.setting);
        b.autoPidOn = c.on;
        b.searchControls.Select2ModRg->OnClick = nullptr;
        b.searchControls.Select2ModRg->SetItemIndex(c.select);
        b.search->AutomaticProgrammeSelection();
        EXPECT_EQ(b.hooks == Lines{"ButtonGetPidSwitched"}, c.runs) << c.setting << c.on << c.select;
        EXPECT_EQ(b.autoPidOn, c.on || c.runs);
    }
}

} // namespace
} // namespace ondrel::testing
