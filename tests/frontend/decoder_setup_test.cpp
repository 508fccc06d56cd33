// The decoder set-up against bare simulated chips: what the found code rate or MODCOD shows, the
// MODCOD reads of the select modes, the hidden bars' read-back and write-back, and the bar handlers'
// registers and failure texts.
#include "measurement_rig.h"

#include "frontend/fec_texts.h"
#include "hardware/demod_registers.h"

#include <QProgressBar>

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

using namespace hw::demodreg;
using frontend::LockLed;

// Each case gets a new chip and starts with CnNeeded at 3.0, a value that no found rate here sets,
// so 3.0 afterwards means the need was left alone. The register value picks the text: 21 gives
// 3/4, 24 gives 5/6, 13 gives 1/2, and 14 matches no rate. With the LED off the register does not
// count: the same 21 ends as 3/4 where DVB-S mode and FEC item 3 select that rate, and as the
// unknown text in automatic mode.
TEST(DvbSRateFound, TextsAndNeed)
{
    struct Case {
        const char* name;
        bool led;
        uint8_t vitcurpun;
        int dvbMode, fecItem;
        const char* fec;
        double need;     // CnNeeded after (3.0 before)
        bool needShown;
        const char* memo; // nullptr: nothing logged
    };
    // A rate can be known while its need is not: 5/6 and 1/2 still show their text, but the need
    // stays hidden and one memo line is logged. The unrecognised code 14 hides the need without
    // logging.
    const Case cases[] = {
        {"3/4 found", true, 21, 2, 0, "3/4", 4.2, true, nullptr},
        {"unknown code", true, 14, 2, 0, "    ERR", 3.0, false, nullptr},
        {"need unreadable", true, 24, 2, 0, "5/6", 3.0, false, "error CNneeded"},
        {"no setting for 1/2", true, 13, 2, 0, "1/2", 3.0, false, "error CNneeded"},
        {"LED off, DVB-S at 3/4", false, 21, 0, 3, "3/4", 4.2, true, nullptr},
        {"LED off, automatic", false, 21, 2, 3, frontend::FecUnknownText, 3.0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareChip b(1);
        MeasurementRig& r = b.rig;
        r.state.CnNeeded = 3.0;
        r.leds[LockLed::Fec] = c.led;
        r.search.DVBmodeRg->SetItemIndex(c.dvbMode);
        r.search.FecSQPSKrg->SetItemIndex(c.fecItem);
        // Shown beforehand so that the LED-off check further down sees a real change; a text that
        // started hidden would pass even if the handler did nothing.
        r.search.GvberTxt->show();
        b.setPath(0xF53A, c.vitcurpun);
        r.setup.AfficheFec();
        EXPECT_EQ(r.text(r.search.FecTxt), c.fec);
        EXPECT_DOUBLE_EQ(r.state.CnNeeded, c.need);
        EXPECT_EQ(b.visible(r.search.CNneededTxt), c.needShown);
        EXPECT_EQ(r.memo, c.memo ? std::vector<std::string>{c.memo} : std::vector<std::string>{});
        if (!c.led) {
            EXPECT_FALSE(b.visible(r.search.GvberTxt));
            EXPECT_EQ(r.search.GgVber->value(), 100);
        }
    }
}

TEST(DvbSRateFound, AnUnreadableNeedHidesTheMargin)
{
    // Two steps share one state: AfficheFec marks the need as unknown, then AfficheMER has to
    // respect that mark when it applies the margin rule.
    BareChip b(1);
    MeasurementRig& r = b.rig;
    r.leds[LockLed::Fec] = true;
    b.setPath(0xF53A, 24); // 5/6, whose setting reads "five dB"
    // Both figures are usable numbers left from before. If the margin rule looked at them instead
    // of CnNeededKnown, it would have a margin to report.
    r.state.CnNeeded = 3.0;
    r.state.CnTenths = 120;
    r.setup.AfficheFec();
    // The checks after this say nothing unless the need really is marked unknown, so the test
    // stops here if it is not.
    ASSERT_FALSE(r.state.CnNeededKnown);
    r.search.DVBmodeRg->SetItemIndex(0);
    b.demod.DemodI2cAddress = 0xD6; // the C/N read fails: the last value stays, the margin rule runs
    r.measurements.AfficheMER();
    EXPECT_FALSE(b.visible(r.search.ReportTxt));
    EXPECT_FALSE(b.visible(r.search.CNbadIcon));
    EXPECT_FALSE(b.visible(r.search.CNneededTxt));
}

// The first register byte carries the MODCOD from bit 2 up, the short-frame flag in bit 1 and the
// pilot flag in bit 0. So 28 << 2 | 3 is 115: MODCOD 28, short, with pilots, shown as "9/10
// 32APSK_SP20". In the second byte the top two bits select the roll-off: 0x12 gives 0.35, 0x52
// gives 0.25 and 0x92 gives 0.20, while 0x11 has the same top bits as 0x12 but counts as not
// found.
TEST(ModcodFound, TextsNeedAndPresets)
{
    struct Case {
        const char* name;
        uint8_t pdelstatus2, tmgobs;
        const char* fec;
        double need;       // CnNeeded after (3.0 before)
        bool known;
        double rollOff;    // 0.5 before
        bool presets;
    };
    // Dummy frames have a known need of 0.0, which differs from MODCOD 29, where the need is
    // unknown and the old 3.0 stays. The presets follow the frame length alone: both of these are
    // long frames and load them, the two short ones do not.
    const Case cases[] = {
        {"QPSK 3/4, long, pilots", 7 << 2 | 1, 0x12, "3/4 QPSK_LP35", 4.03, true, 0.35, true},
        {"8PSK 9/10, short", 17 << 2 | 2, 0x52, "9/10 8PSK_S25", 10.98, true, 0.25, false},
        {"32APSK 9/10, short, pilots", 28 << 2 | 3, 0x92, "9/10 32APSK_SP20", 16.05, true, 0.20, false},
        {"roll-off not found", 13 << 2, 0x11, "2/3 8PSK_L", 6.62, true, 0.5, true},
        {"dummy frames", 0, 0x12, "DummyPL_L35", 0.0, true, 0.35, true},
        {"MODCOD 29: no need", 29 << 2 | 1, 0x12, "_LP35", 3.0, false, 0.35, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareChip b(5);
        MeasurementRig& r = b.rig;
        r.state.CnNeeded = 3.0;
        // 0.5 is none of the three roll-offs that can be found, so it survives only when the
        // handler stores nothing.
        r.state.RollOff = 0.5;
        r.state.SymbolRate = 2'000'000;
        r.leds[LockLed::Fec] = true;
        b.setPath(0xF56A, c.pdelstatus2);
        b.setPath(0xF46D, c.tmgobs);
        // The low four bits of 0x2B are 11, the bar position expected for long frames. On this
        // module the path-1 address 0xF439 is reached at 0xF239, 0x200 lower, which is the address
        // counted among the reads.
        b.setPath(0xF439, 0x2B);
        r.setup.AfficheAndOptimiseModCod();
        EXPECT_EQ(r.text(r.search.FecTxt), c.fec);
        EXPECT_DOUBLE_EQ(r.state.CnNeeded, c.need);
        EXPECT_EQ(r.state.CnNeededKnown, c.known);
        EXPECT_DOUBLE_EQ(r.state.RollOff, c.rollOff);
        EXPECT_EQ(r.state.Modcod, c.pdelstatus2 >> 2);
        EXPECT_EQ(r.search.TBarPllcorrQPSK->Position(), c.presets ? 11 : 0);
        const std::vector<uint16_t> read = b.registers(false);
        EXPECT_EQ(std::count(read.begin(), read.end(), 0xF239), c.presets ? 1 : 0) << "ACLC read for long frames only";
    }
}

// The register still holds a valid MODCOD 7, and the texts are filled and shown first. Only the
// LED being off can explain the unknown text and the two hidden labels.
TEST(ModcodFound, LedOffShowsTheRateUnknown)
{
    BareChip b(5);
    MeasurementRig& r = b.rig;
    r.search.FecTxt->setText("3/4 QPSK_LP35");
    r.search.CNneededTxt->show();
    r.search.ReportTxt->show();
    b.setPath(0xF56A, 7 << 2 | 1);
    r.setup.AfficheAndOptimiseModCod();
    EXPECT_EQ(r.text(r.search.FecTxt), frontend::FecUnknownText);
    EXPECT_FALSE(b.visible(r.search.CNneededTxt));
    EXPECT_FALSE(b.visible(r.search.ReportTxt));
}

TEST(ModcodLists, SelectModesReadBackOrNot)
{
    // The list is read back only in DVB-S2 and only for select items 0 and 2. Item 0 in DVB-S
    // still reads 0xF33C, so that read depends on the select mode and not on the standard.
    struct Case {
        int select;
        const char* demodState;
        size_t listReads; // MODCODLST registers read
        bool prvit;
    };
    const Case cases[] = {{0, "DVB-S2", 16, true}, {2, "DVB-S2", 16, true}, {0, "DVB-S", 0, true}, {1, "DVB-S2", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.select << " " << c.demodState);
        BareChip b(5);
        MeasurementRig& r = b.rig;
        r.search.Select2ModRg->SetItemIndex(c.select);
        r.mode(c.demodState);
        const int64_t start = b.board.clock.nowMicros();
        r.setup.Activate_modcod_Single();
        // The 100 ms pass in all four cases, including those that read no list register, and the
        // memo line is logged in all four too.
        EXPECT_GE(b.board.clock.nowMicros() - start, 100'000);
        EXPECT_EQ(r.memo, std::vector<std::string>{"demande de lecture fait par Activate Modcod_single"});
        const std::vector<uint16_t> read = b.registers(false);
        // The range covers the sixteen list registers on path 2, so a count of 16 means one
        // complete pass and 0 means the list was not touched.
        EXPECT_EQ(std::count_if(read.begin(), read.end(), [](uint16_t a) { return a >= 0xF2B0 && a <= 0xF2BF; }),
                  static_cast<ptrdiff_t>(c.listReads));
        EXPECT_EQ(std::count(read.begin(), read.end(), 0xF33C), c.prvit ? 1 : 0);
        EXPECT_TRUE(b.registers(true).empty()) << "no list is written";
    }
}

// Exactly 16 reads rule out polling: a loop that checked the list while waiting would read some
// registers more than once and raise the count. The write count of 16 shows in the same way that
// the list goes out a single time.
TEST(ModcodLists, TheFullListIsGivenItsFixedTimeThenReadBack)
{
    // Kind 5: the STV0910's list on path 2; kind 1: the STV0903's.
    for (const auto& [kind, list] : {std::pair<uint8_t, uint16_t>{5, 0xF2B0}, std::pair<uint8_t, uint16_t>{1, 0xF4B0}}) {
        SCOPED_TRACE(int(kind));
        BareChip b(kind);
        MeasurementRig& r = b.rig;
        r.search.Select2ModRg->SetItemIndex(0);
        r.mode("DVB-S2");
        const int64_t start = b.board.clock.nowMicros();
        r.setup.Activate_modcod_Full();
        // The whole 100 ms, whatever the registers read back: the only read of the list is the decoder
        // settings' read after it.
        EXPECT_GE(b.board.clock.nowMicros() - start, 100'000);
        const std::vector<uint16_t> written = b.registers(true);
        EXPECT_EQ(std::count_if(written.begin(), written.end(), [&](uint16_t a) { return a >= list && a <= list + 15; }), 16);
        const std::vector<uint16_t> read = b.registers(false);
        EXPECT_EQ(std::count_if(read.begin(), read.end(), [&](uint16_t a) { return a >= list && a <= list + 15; }), 16);
    }
}

// Moving a bar during the read runs its handler, so reading the chip can itself cause writes. The
// test fixes which writes are allowed, in what order, and that a second read causes none.
TEST(DelineatorBars, ReadBackWritesNothingButWhatTheBarsCannotHold)
{
    // The chip's loop settings; every bar starts at 0, so each read moves its bar. The loop
    // coefficients go back once all bars are read: the values the bars hold, which are the chip's but
    // for the two exponents of 15 (the bars stop at 14) and the mantissas' bits 7-6.
    BareChip b(5);
    MeasurementRig& r = b.rig;
    const std::vector<std::pair<uint16_t, uint8_t>> chip = {
        {0xF354, 0x3A}, {0xF252, 0x68}, {0xF297, 0x2F}, {0xF29C, 0x9A}, {0xF298, 0x27}, {0xF29D, 0x95},
        {0xF23B, 0x1C}, {0xF23C, 0xAD}, {0xF299, 0x16}, {0xF29E, 0x87}, {0xF29A, 0x35}, {0xF29F, 0x8F},
    };
    for (const auto& [reg, value] : chip)
        b.chip->setReg(reg, value);
    b.chip->setReg(0xF220, 0x70);           // CORRELMANT
    b.chip->setReg(P2_NBITER_NF9, 0x19);
    b.chip->setReg(P2_NBITER_NF15, 0x1B);
    b.chip->setReg(GAINLLR_NF9, 0x20);
    b.chip->setReg(GAINLLR_NF15, 0x21);
    // The set-up values must not be among the writes compared below.
    b.chip->clearWrites();
    r.setup.AfficheDelineatorStatus();

    // One register can feed two bars: 0x3A splits into 3 for the unlock threshold and 10 for the
    // lock threshold. From 0x2F the mantissa bar gets 2 and the exponent bar 14, its upper limit,
    // instead of 15.
    EXPECT_EQ(r.decoder.DelinThreshUnlockbar->Position(), 3);
    EXPECT_EQ(r.decoder.DelinThreshLockbar->Position(), 10);
    EXPECT_EQ(r.decoder.RTCS2alphabar->Position(), 6);
    EXPECT_EQ(r.decoder.ACLC2S2Qmbar->Position(), 2);
    EXPECT_EQ(r.decoder.ACLC2S2Qebar->Position(), 14);
    EXPECT_EQ(r.decoder.TBarPllcorrQPSK2->Position(), 14);
    EXPECT_EQ(r.decoder.BCLC2S2Qmbar->Position(), 1); // 0x9A: bits 5-4
    EXPECT_EQ(r.decoder.TBarPllcorr8PSK->Position(), 7);
    EXPECT_EQ(r.decoder.TBarPllcorr16APSK->Position(), 6);
    EXPECT_EQ(r.decoder.TBarPllcorr32APSK->Position(), 5);
    EXPECT_EQ(r.decoder.CorrelMantBar->Position(), 0x70);
    EXPECT_EQ(r.decoder.NBITER_NF_QPSK_56TBar->Position(), 0x19);

    // One write-back of the twelve loop registers (then their read-back finds the bars as they are), and
    // the single registers written back as their bars moved.
    const Writes loop = {{0xF354, 0x3A}, {0xF252, 0x68}, {0xF297, 0x2E}, {0xF29C, 0x9A}, {0xF298, 0x27},
                         {0xF29D, 0x95}, {0xF23B, 0x1C}, {0xF23C, 0xAD}, {0xF299, 0x16}, {0xF29E, 0x87},
                         {0xF29A, 0x35}, {0xF29F, 0x8E}};
    // These come before the loop registers because each is written as soon as its bar moves, while
    // the loop coefficients wait until all bars are read. Written earlier, they would overwrite
    // coefficients with bars still at 0.
    const Writes single = {{0xF220, 0x70}, {P2_NBITER_NF9, 0x19}, {GAINLLR_NF9, 0x20}, {P2_NBITER_NF15, 0x1B},
                           {GAINLLR_NF15, 0x21}};
    // Only two loop values differ from what the chip held: 0x2F returns as 0x2E and 0x8F as 0x8E.
    EXPECT_EQ(b.chip->writes(), single + loop);
    EXPECT_TRUE(r.memo.empty());

    // Nothing moves a second time.
    b.chip->clearWrites();
    // The chip now holds the limited exponents of 14, so the bars already match it and no handler
    // runs.
    r.setup.AfficheDelineatorStatus();
    EXPECT_TRUE(b.chip->writes().empty());
}

// The iteration bars are the same controls as on the dual-path chip, but here they must read and
// write the NBITER_NF registers without the P2 prefix.
TEST(DelineatorBars, SinglePathChipsUseTheirOwnIterationRegisters)
{
    BareChip b(1);
    MeasurementRig& r = b.rig;
    b.chip->setReg(NBITER_NF9, 0x19);
    b.chip->setReg(NBITER_NF15, 0x1B);
    r.setup.AfficheDelineatorStatus();
    EXPECT_EQ(r.decoder.NBITER_NF_QPSK_56TBar->Position(), 0x19);
    EXPECT_EQ(r.decoder.NBITER_NF_8PSK_56TBar->Position(), 0x1B);
    // The write-back of a moved bar reaches the register it was read from.
    b.chip->clearWrites();
    // Setting the position runs the bar's handler at once, so no explicit call is needed for the
    // write.
    r.decoder.NBITER_NF_QPSK_56TBar->SetPosition(0x10);
    r.decoder.NBITER_NF_8PSK_56TBar->SetPosition(0x11);
    EXPECT_EQ(b.chip->writes(), (Writes{{NBITER_NF9, 0x10}, {NBITER_NF15, 0x11}}));
    const std::vector<uint16_t> read = b.registers(false);
    EXPECT_EQ(std::count_if(read.begin(), read.end(), [](uint16_t a) { return a >= 0xF23B && a <= 0xF29F; }), 0)
        << "the STV0910's path-2 coefficients are not read";
}

TEST(DelineatorBars, HandlersLogTheirFailuresAndGoOn)
{
    BareChip b(5);
    MeasurementRig& r = b.rig;
    // Two of the refused registers belong to the loop coefficients and three are single registers.
    // GAINLLR_NF9 is left writable as the counter-example: its handler runs last and must add no
    // line.
    for (uint16_t refused : {uint16_t(0xF252), uint16_t(0xF29A), uint16_t(0xF220), P2_NBITER_NF9, GAINLLR_NF15})
        b.chip->refuseWrites(refused);
    r.setup.SetDVBS2LoopCoefs();
    r.setup.SetCorrelMant();
    r.setup.NBITER_NF_QPSK_56TBarChange();
    r.setup.GAINLLR_NF_8PSK_56TBarChange();
    r.setup.GAINLLR_NF_QPSK_56TBarChange();
    // The first two lines both come from the one SetDVBS2LoopCoefs call, which shows that it
    // carries on after its first failure.
    EXPECT_EQ(r.memo, (std::vector<std::string>{" problem writing RTCS2", " problem writing ACLC2S232A",
                                                " problem writing CORRELMANT", " problem writing CSTV0910_P2_NBITER_NF9",
                                                " problem writing CSTV0910_GAINLLR_NF15"}));
    // 0xF29F follows the refused 0xF29A in the write order, so finding it proves the loop ran to
    // its end.
    const std::vector<uint16_t> written = b.registers(true);
    EXPECT_NE(std::find(written.begin(), written.end(), 0xF29F), written.end()) << "the last loop register";
    EXPECT_NE(std::find(written.begin(), written.end(), GAINLLR_NF9), written.end());
}

} // namespace
} // namespace ondrel::testing
