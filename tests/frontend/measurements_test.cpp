// The measurements against simulated carriers (C/N and RF level by module kind, the margin, the error
// counts) and against bare simulated chips (failures, the error-counter set-up, the automatic gain, the
// AGC references, the C/N tone).
#include "measurement_rig.h"

#include "sim/carrier_board.h"

#include "frontend/measurement_rules.h"
#include "hardware/demod_registers.h"

#include <QCheckBox>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

using namespace hw::demodreg;
using frontend::LockLed;

// A carrier of `setup` locked on a module of `kind`, with the measurement areas over it. The AGC2
// reference is read back as start-up does.
struct LockedCarrier : CarrierBoard {
    // The board base is built before the rig, which needs its demodulator, and outlives it on
    // destruction. Failures here are EXPECTs because a constructor cannot use ASSERT, so a test
    // goes on even when the carrier did not lock.
    LockedCarrier(int nimKind, const sim::CarrierSetup& c) : CarrierBoard(nimKind, {c}), rig(*demod, static_cast<uint8_t>(nimKind))
    {
        // The && chain stops at the first step that fails, so the search runs only once frequency,
        // symbol rate and LNB are set.
        EXPECT_TRUE(tune(c.frequencyKhz) && symbolRate(c.symbolRate) && lnb('A', c.lnbVolts, c.tone) && search());
        waitForLock(c.symbolRate);
        EXPECT_TRUE(model().state().demodLocked) << model().whyNotLocked(0);
        // The measurements take the symbol rate, mode and lock lamps from the rig, so the
        // constructor fills them in by hand after the lock. The FEC and ViterbiOrLdpc lamps are
        // left for the tests that need them.
        rig.state.SymbolRate = c.symbolRate;
        rig.state.SymbolRateKs = c.symbolRate / 1000;
        rig.agc.getSTV0903AGC2Ref();
        rig.mode(c.dvbs2 ? "DVB-S2" : "DVB-S");
        rig.leds = {{LockLed::CarrierLock, true}, {LockLed::TimingLock, true}, {LockLed::DefinitiveLock, true}};
    }
    MeasurementRig rig;
};

// The default MODCOD 7 is QPSK 3/4, which needs 4.03 dB. A test with a lower C/N has to pass a
// more robust MODCOD or expect decoding errors.
sim::CarrierSetup CarrierOf(bool s2, double cn, double dbm, int modcod = 7)
{
    sim::CarrierSetup c = Carrier(s2);
    c.cnDb = cn;
    c.levelDbm = dbm;
    c.modcod = modcod;
    return c;
}

// Takes the whole path from simulated carrier to display: the model turns C/N and level into
// register values, and the measurements must turn them back into the same dB and dBm.
TEST(MeasuredCarriers, CnAndRfLevelByModuleKind)
{
    struct Case {
        int kind;
        bool s2;
        double cn, dbm;
    };
    std::vector<Case> cases;
    // Five kinds with three carriers each make 15 DVB-S2 cases, and two DVB-S ones follow. The
    // levels of -40 and -70 dBm lie far apart so that one constant offset cannot satisfy both.
    for (int kind : {1, 2, 3, 5, 7})
        for (const auto& [cn, dbm] : {std::pair{3.0, -40.0}, {8.0, -70.0}, {12.0, -70.0}})
            cases.push_back({kind, true, cn, dbm});
    cases.push_back({1, false, 8.0, -40.0});
    cases.push_back({5, false, 12.0, -70.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (c.s2 ? " DVB-S2 " : " DVB-S ") << c.cn << " dB at "
                                          << c.dbm << " dBm");
        // QPSK 1/2 decodes at 3 dB.
        LockedCarrier b(c.kind, CarrierOf(c.s2, c.cn, c.dbm, c.cn < 4 ? 4 : 7));
        MeasurementRig& r = b.rig;
        r.measurements.AfficheRFlevelSTV0903();
        r.measurements.AfficheMER();
        // CnTenths is in tenths, so this allows 0.5 dB either way.
        EXPECT_NEAR(r.state.CnTenths, c.cn * 10, 5);
        // The size is asserted first because the next lines index the first entry. It also shows
        // that one call reports the level once.
        ASSERT_EQ(r.rfShown.size(), 1u);
        EXPECT_NEAR(r.rfShown[0], c.dbm, 1);
        EXPECT_EQ(r.text(r.controls.StNiveaudBm), std::to_string(r.rfShown[0]) + "dBm");
        EXPECT_EQ(r.controls.MeterLevel1->Value(), r.rfShown[0]);
        ASSERT_EQ(r.merShown.size(), 1u);
        EXPECT_EQ(r.text(r.controls.StNoise), r.merShown[0]);
        EXPECT_TRUE(r.controls.StNoise->font().bold());
        // The tolerance is just over half a dB because the DVB-S meter holds whole dB: a reading
        // of 8.4 would stand at 8.0.
        EXPECT_NEAR(r.controls.MeterNoise->Value(), c.cn, 0.51);
    }
}

// AfficheAndOptimiseModCod has to run before AfficheMER, because it stores the need that the
// margin is measured against.
TEST(MeasuredCarriers, AnEightPskCarrierShowsItsModcodAndMargin)
{
    sim::CarrierSetup c = CarrierOf(true, 12.0, -50, 13); // 8PSK 2/3, long frames with pilots, roll-off 0.35
    LockedCarrier b(5, c);
    MeasurementRig& r = b.rig;
    // Without the FEC lamp the margin would not be shown at all.
    r.leds[LockLed::Fec] = true;
    // Cleared so that the 0.35 checked below can only come from what the call finds.
    r.state.RollOff = 0;
    r.setup.AfficheAndOptimiseModCod();
    // The text joins the code rate, the modulation, the suffix for long frames with pilots and the
    // roll-off in percent.
    EXPECT_EQ(r.text(r.search.FecTxt), "2/3 8PSK_LP35");
    EXPECT_EQ(r.text(r.search.CNneededTxt), "6.62 dB");
    EXPECT_DOUBLE_EQ(r.state.CnNeeded, 6.62);
    EXPECT_EQ(r.state.Modcod, 13);
    EXPECT_EQ(r.setup.FrameType(), 1);
    EXPECT_DOUBLE_EQ(r.state.RollOff, 0.35);
    // Long frames at 2 MS/s: the 8PSK loop presets, each move reaching the loop handler (which writes
    // the loop; without it here, the bars' read-back then shows the chip's loop again).
    ASSERT_GE(r.corrections.size(), 2u);
    // The first two loop bars go to 10 and 8, the 8PSK presets for this rate. The bars move one
    // after the other, so the handler first sees 10 with the second bar still at 0.
    EXPECT_EQ(r.corrections[0], (std::array<int, 4>{10, 0, 0, 0}));
    EXPECT_EQ(r.corrections[1], (std::array<int, 4>{10, 8, 0, 0}));

    r.measurements.AfficheMER();
    EXPECT_EQ(r.state.CnTenths, 120);
    // The panel is never put on screen, so isVisible would be false for its children. isVisibleTo
    // asks whether the label would show if the panel did.
    EXPECT_TRUE(r.search.ReportTxt->isVisibleTo(&r.instrumentsPanel));
    // 12.0 - 6.62 = 5.38, rounded to 5.
    EXPECT_EQ(r.text(r.search.ReportTxt), "D5");
    EXPECT_FALSE(r.search.CNbadIcon->isVisibleTo(&r.instrumentsPanel));
    EXPECT_TRUE(r.search.CNneededTxt->isVisibleTo(&r.instrumentsPanel));
}

TEST(MeasuredCarriers, ACarrierJustUnderItsNeedShowsTheBadIcon)
{
    LockedCarrier b(5, CarrierOf(true, 6.5, -50, 13)); // 6.62 dB needed
    MeasurementRig& r = b.rig;
    r.leds[LockLed::Fec] = true;
    r.setup.AfficheAndOptimiseModCod();
    r.measurements.AfficheMER();
    EXPECT_NEAR(r.state.CnTenths, 65, 5);
    // The tolerance above would also let through 67 to 70, which meet the need of 6.62 dB. This
    // stops the test before it expects a bad icon for such a reading.
    ASSERT_LT(r.state.CnTenths, 66);
    EXPECT_TRUE(r.search.CNbadIcon->isVisibleTo(&r.instrumentsPanel));
    EXPECT_FALSE(r.search.ReportTxt->isVisibleTo(&r.instrumentsPanel));
    // Under the need the error gauge takes the place of the margin text.
    EXPECT_TRUE(r.search.GvberTxt->isVisibleTo(&r.instrumentsPanel));
}

TEST(MeasuredCarriers, ErrorCountsBelowTheThreshold)
{
    // QPSK 3/4 needs 4.03 dB: at 4.1 the decoder makes errors. The single-path chips' LDPC counter is
    // read and cleared, the STV0910's only read.
    for (int kind : {1, 5}) {
        SCOPED_TRACE(kind);
        LockedCarrier b(kind, CarrierOf(true, 4.1, -50));
        MeasurementRig& r = b.rig;
        // AfficheAndOptimiseModCod is not run here, so the text it would have written is set by
        // hand.
        r.search.FecTxt->setText("3/4 QPSK_LP35");
        r.leds[LockLed::ViterbiOrLdpc] = true;
        // The control byte carries the source in its high four bits and the event count choice in
        // the low four: 0x10 is source 1 with choice 0.
        ASSERT_TRUE(hw::WriteErrorCounterControl(*b.demod, 0x10, 0xC0));
        ASSERT_TRUE(b.demod->Write(LDPCERR1, 0));
        // Only simulated time passes. The counters need it to collect errors, as a count of zero
        // would fail the checks below.
        b.clock.advance(5'000'000);
        // Drops the writes of the lock and the counter set-up, leaving just those of
        // AfficheErreurs to compare.
        b.frontEnd().demodulator->clearWrites();
        r.measurements.AfficheErreurs();
        const auto writes = b.frontEnd().demodulator->writes();
        // stoll throws on a text without a number, such as the dashes of an unlocked decoder, so
        // this line also proves that a count was shown.
        const int64_t ldpc = std::stoll(r.text(r.search.NbErr3Txt));
        EXPECT_GT(ldpc, 0);
        if (kind < 5) {
            // The single-path count is a byte times 20, so any other remainder would mean the
            // wrong formula was used for this kind.
            EXPECT_EQ(ldpc % 20, 0);
            EXPECT_EQ(writes, (Writes{{LDPCERR1, 0}, {LDPCERR0, 0}}));
        } else {
            EXPECT_TRUE(writes.empty());
        }
        // The gauge must match the count in the label, which ties both to one reading: a second
        // read after the clearing would give another value.
        EXPECT_EQ(r.search.GgVber->value(), frontend::LdpcErrorGauge(static_cast<uint32_t>(ldpc)));
        EXPECT_EQ(r.text(r.search.GvberTxt), std::to_string(r.search.GgVber->value()) + "%");
        EXPECT_GT(std::stoll(r.text(r.controls.NbErr1Txt)), 0);
        EXPECT_EQ(r.controls.NbErr2Txt->palette().color(QPalette::Window), QColor(Qt::red));
    }

    // DVB-S under its threshold: the Viterbi error rate.
    sim::CarrierSetup s = CarrierOf(false, 3.5, -50); // 3/4 needs 4.2 dB
    LockedCarrier b(1, s);
    b.rig.leds[LockLed::ViterbiOrLdpc] = true;
    b.rig.measurements.AfficheVber();
    EXPECT_GT(b.rig.search.GgVber->value(), 0);
    EXPECT_EQ(b.rig.text(b.rig.search.GvberTxt), std::to_string(b.rig.search.GgVber->value()) + "%");
    // With the lamp off the gauge goes to its full 100 and the count to dashes, so an old error
    // rate does not stay on display.
    b.rig.leds[LockLed::ViterbiOrLdpc] = false;
    b.rig.measurements.AfficheVber();
    EXPECT_EQ(b.rig.search.GgVber->value(), 100);
    EXPECT_EQ(b.rig.text(b.rig.controls.NbErr1Txt), "----");
}

// Compares the exact order of register writes when the LDPC decoder is set up and stopped, on
// single-path kinds and on the STV0910. The stop list goes out first, then a pulse on TSTRES0, the
// full list, a pulse on 0xF550 and last the STOPCLK2 bits.
TEST(MeasuredCarriers, LdpcModeTracesByFamily)
{
    for (int kind : {1, 2, 5}) {
        SCOPED_TRACE(kind);
        LockedCarrier b(kind, CarrierOf(true, 12, -50));
        MeasurementRig& r = b.rig;
        r.search.Select2ModRg->SetItemIndex(0); // 'blind': the full MODCOD list
        sim::Demodulator& chip = *b.frontEnd().demodulator;
        // The MODCOD list and 0xF550 belong to one demodulator path, so their addresses are
        // shifted by this offset. TSTRES0 and STOPCLK2 are used unshifted.
        const uint16_t off = b.demod->DemodPathOffset;
        // Read before the call, because the expected writes change single bits and must keep the
        // others as the chip had them.
        const uint8_t tstres = chip.reg(TSTRES0), pdelctrl = chip.reg(static_cast<uint16_t>(0xF550 - off));
        const uint8_t stopclk = chip.reg(STOPCLK2);
        chip.clearWrites();
        const int64_t start = b.clock.nowMicros();
        r.setup.SetLDPCmode();
        // The full list's fixed 100 ms, and the registers' own time besides.
        EXPECT_GE(b.clock.nowMicros() - start, 120'000) << "5 + 100 + 5 + 5 + 5 ms";
        // The upper bound leaves 30 ms for the register traffic, so an extra wait of that length
        // would be noticed.
        EXPECT_LT(b.clock.nowMicros() - start, 150'000);

        Writes stop, full;
        const uint8_t stopList[] = {0xFF, 0xF7, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xBF, 0xFF, 0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        for (int i = 0; i < 16; ++i)
            stop.push_back({static_cast<uint16_t>(0xF4B0 - off + i), stopList[i]});
        // From kind 5 the list is written in ascending address order, 16 bytes from 0xF4B0.
        if (kind >= 5) {
            const uint8_t list[] = {0xFF, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F};
            for (int i = 0; i < 16; ++i)
                full.push_back({static_cast<uint16_t>(0xF4B0 - off + i), list[i]});
        } else {
            // The single-path order is not ascending: 0xF4BA comes before 0xF4B8 and 0xF4B9. The
            // comparison takes order into account, so sorting these entries would break it.
            full = {{0xF4B0, 0xFF}, {0xF4B1, 0xF0}, {0xF4B2, 0xFF}, {0xF4B3, 0xFF}, {0xF4B4, 0xFF}, {0xF4B5, 0xFF},
                    {0xF4B6, 0xFF}, {0xF4B7, 0x00}, {0xF4BA, 0x00}, {0xF4B8, 0x00}, {0xF4B9, 0x00}, {0xF4BB, 0x00},
                    {0xF4BC, 0x00}, {0xF4BD, 0x00}, {0xF4BE, 0xFF}, {0xF4BF, 0xFF}};
        }
        const uint8_t clocksOn = kind >= 5 ? 0x0D : 0x04;
        // Both pulses set one bit and clear it again: bit 7 of TSTRES0 and bit 0 of 0xF550.
        const Writes expected = stop + Writes{{TSTRES0, uint8_t(tstres | 0x80)}, {TSTRES0, uint8_t(tstres & 0x7F)}} + full +
                                Writes{{uint16_t(0xF550 - off), uint8_t(pdelctrl | 1)},
                                       {uint16_t(0xF550 - off), uint8_t(pdelctrl & 0xFE)},
                                       {STOPCLK2, uint8_t(stopclk | clocksOn)}};
        EXPECT_EQ(chip.writes(), expected);

        chip.clearWrites();
        r.setup.StopLDPCmode();
        // The masks are the complements of 0x0D and 0x04, so exactly the bits set by SetLDPCmode
        // are cleared. Starting from the old register value is therefore enough.
        const uint8_t clocksOff = stopclk & (kind >= 5 ? 0xF2 : 0xFB);
        // Stopping repeats the stop list and changes STOPCLK2, with neither of the two pulses.
        EXPECT_EQ(chip.writes(), (stop + Writes{{STOPCLK2, clocksOff}}));
    }
}

// The chosen source goes into the high four bits of the control byte and the event count into the
// low four, so source 3 with count 5 gives 0x35. The DVB mode and the state text decide which
// group supplies the source.
TEST(Measurements, ErrorCounterSourceByMode)
{
    struct Case {
        int dvbMode;
        const char* state;
        int s, s2, events;
        int control; // -1: nothing written
        const char* name;
    };
    // The s and s2 choices differ in these rows, so a source taken from the wrong group gives
    // another control byte.
    const Case cases[] = {
        {0, "", 3, 2, 5, 0x35, "RdSolo Byte er"},
        {2, "DVB-S", 1, 2, 0, 0x10, "Viterbi err"},
        {1, "", 1, 6, 7, 0x67, "Packet Errors"},
        {0, "DVB-S2", 1, 12, 0, 0xC0, "TS error count"}, // the DVB-S2 test comes second and wins
        {2, "S2 Header", 1, 2, 0, -1, ""},                // neither group: nothing
        {2, "searching", 1, 2, 0, -1, ""},
        {0, "", 1, 2, -1, -1, ""},                        // no event count chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dvbMode << " " << c.state);
        // A new chip for each row keeps the writes of one case out of the next.
        BareChip b(5);
        MeasurementRig& r = b.rig;
        r.search.DVBmodeRg->SetItemIndex(c.dvbMode);
        r.mode(c.state);
        r.search.ErrTypeGroupDVBS->SetItemIndex(c.s);
        r.search.ErrTypeGroupDVBS2->SetItemIndex(c.s2);
        r.search.NbrOfEventGrp->SetItemIndex(c.events);
        r.measurements.SetErrorTypeControl();
        if (c.control < 0) {
            EXPECT_TRUE(b.writes().empty());
            continue;
        }
        // The order counts: the control byte goes first, then 0xC0, and only then are the five
        // registers from 0xF3A8 to 0xF3AC set to zero.
        EXPECT_EQ(b.writes(), (std::vector<Access>{W(0xD2, 0xF398, uint8_t(c.control)), W(0xD2, 0xF39C, 0xC0),
                                                   W(0xD2, 0xF3A8, 0), W(0xD2, 0xF3A9, 0), W(0xD2, 0xF3AA, 0),
                                                   W(0xD2, 0xF3AB, 0), W(0xD2, 0xF3AC, 0)}));
        EXPECT_EQ(r.text(r.controls.Error1Text), c.name);
    }
}

// A failed AGC1 read must end the update early, leaving the old level standing and the gain
// unmoved.
TEST(Measurements, RfLevelWithoutAnAgc1ReadingKeepsItsDisplay)
{
    BareChip b(1);
    MeasurementRig& r = b.rig;
    r.controls.StNiveaudBm->setText("-50dBm");
    // The automatic gain is switched on so that the empty list of moves proves something: with it
    // off there would be none anyway.
    r.tuner.CboxBBgain->SetChecked(true);
    b.demod.DemodI2cAddress = 0xD6; // nothing answers there
    r.measurements.AfficheRFlevelSTV0903();
    EXPECT_EQ(r.text(r.controls.StNiveaudBm), "-50dBm");
    EXPECT_TRUE(r.rfShown.empty());
    EXPECT_TRUE(r.gainMoves.empty());

    // Kind 4 has no AGC1 table: its level display stays (its automatic gain still steps, below).
    BareChip four(1);
    // The board stays one of kind 1 with a chip that answers, so it is the kind in the state alone
    // that keeps the level from being shown.
    four.rig.state.NimKind = 4;
    four.rig.controls.StNiveaudBm->setText("-50dBm");
    four.rig.measurements.AfficheRFlevelSTV0903();
    EXPECT_EQ(four.rig.text(four.rig.controls.StNiveaudBm), "-50dBm");
    EXPECT_TRUE(four.rig.rfShown.empty());
}

// One call can raise and then lower. With AGC1 at 50 and a high threshold of 10, 50 is under 100,
// so the gain goes from 3 to 4, and 50 is also above 10, so it returns to 3. Moves past the ends
// of the kind are dropped.
TEST(Measurements, AutomaticBasebandGainStepsWithinItsEnds)
{
    struct Case {
        uint8_t kind;
        int from;
        uint16_t agc1;
        uint16_t high; // BbGainAgc1High
        std::vector<int> moves;
    };
    const Case cases[] = {
        {1, 3, 50, 60000, {4}},    // AGC1 under the low offset + 100: up
        {1, 3, 50, 10, {4, 3}},    // up, then down again above the high threshold
        {1, 8, 50, 60000, {}},     // at the top
        {1, 0, 40000, 10, {}},     // at the bottom (AGC2 is 0: no raise)
        {3, 14, 50, 60000, {}},    // the STB6100's top is 14
        {3, 2, 40000, 10, {}},     // and its bottom 2
        {3, 13, 50, 60000, {14}},
        {4, 3, 50, 10, {4, 3}},    // kind 4 steps as kind 1, without an AGC1 level table
        {2, 3, 50, 10, {}},        // no automatic gain on the STV0913 module
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " from " << c.from);
        BareChip b(c.kind);
        MeasurementRig& r = b.rig;
        r.state.NimKind = c.kind;
        r.state.SymbolRateKs = 2000;
        r.state.BbGainAgc2Threshold = 100;
        r.state.BbGainAgc1High = c.high;
        // The bar's range is wider than the ends of the kinds tested, 0 to 8 and 2 to 14. A stop
        // at 8 or 14 therefore comes from the gain rule and not from the bar.
        r.tuner.TbarBaseBandGain->SetRange(0, 16);
        r.tuner.TbarBaseBandGain->SetPosition(c.from);
        // Placing the bar can itself be reported as a move, so the list is emptied before the
        // measurement.
        r.gainMoves.clear();
        r.tuner.CboxBBgain->SetChecked(true);
        // The high byte of AGC1 lies at the lower address.
        b.setPath(AGCIQIN1, static_cast<uint8_t>(c.agc1 >> 8));
        b.setPath(AGCIQIN1 + 1, static_cast<uint8_t>(c.agc1));
        r.measurements.AfficheRFlevelSTV0903();
        EXPECT_EQ(r.gainMoves, c.moves);
        // The raw AGC1 value is shown even for kind 4, which has no level table, and kind 2, which
        // has no automatic gain.
        EXPECT_EQ(r.text(r.controls.StAGC1Unit), std::to_string(c.agc1));
    }
}

// The high byte counts four times and is added to the low one: 0x34 + 4 x 0x12 = 52 + 72 = 124.
TEST(Measurements, NoiseIndicatorFeedsTheScope)
{
    BareChip b(5);
    b.setPath(0xF48A, 0x12);
    b.setPath(0xF48B, 0x34);
    b.rig.measurements.AfficheNoise();
    EXPECT_EQ(b.rig.noise, std::vector<int>{0x34 + 4 * 0x12});
}

// With the reads failing, CnTenths keeps the value set here, and the range must still be worked
// out from it.
TEST(Measurements, CnMeterRangeFollowsTheDvbSReadingEvenAfterAFailure)
{
    BareChip b(1);
    MeasurementRig& r = b.rig;
    r.search.DVBmodeRg->SetItemIndex(0);
    r.controls.MeterNoise->SetMax(45);
    // 155 lies in the band from 150 to 159 that keeps the present range, so 45 stays. The 149
    // further down is just below it and switches to 15.
    r.state.CnTenths = 155;
    b.demod.DemodI2cAddress = 0xD6; // every read fails
    r.measurements.AfficheMER();
    EXPECT_EQ(r.controls.MeterNoise->Max(), 45);
    r.state.CnTenths = 149;
    r.measurements.AfficheMER();
    EXPECT_EQ(r.controls.MeterNoise->Max(), 15);
    EXPECT_TRUE(r.merShown.empty());
    EXPECT_TRUE(r.controls.StNoise->font().italic()) << "no lock";
}

// Only 87, 211 and 56 have a scale of their own. Any other position tested falls back to 1.2 and
// strikes out the C/N label.
TEST(AgcReferences, Agc2ReferenceScalesAndMarksTheCnLabel)
{
    struct Case {
        int position;
        double scale;
        bool struck;
    };
    // The chip and rig are shared by the rows, so their order matters: 100 after 56 shows that the
    // scale returns from 1.85 to 1.2. 57 shows that being next to a known reference is not enough.
    const Case cases[] = {{87, 1.2, false}, {211, 0.98, false}, {56, 1.85, false}, {100, 1.2, true}, {57, 1.2, true}};
    BareChip b(5);
    MeasurementRig& r = b.rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Moving the bar is the only trigger; its handler has to update the chip, the state and
        // the label.
        r.search.AGC2RefBar->SetPosition(c.position);
        EXPECT_EQ(b.chip->pathReg(2, AGC2REF), c.position);
        EXPECT_EQ(r.state.Agc2Reference, c.position);
        EXPECT_EQ(r.text(r.controls.AGC2RefTxt), std::to_string(c.position));
        EXPECT_DOUBLE_EQ(r.state.ConstellScale, c.scale);
        EXPECT_EQ(r.controls.StNoise->font().strikeOut(), c.struck);
    }
}

TEST(AgcReferences, TunerSetUpByKind)
{
    BareChip three(3);
    // Cleared first so that the check below shows SetUpForKind ticking the box.
    three.rig.controls.PushPull->setChecked(false);
    three.rig.agc.SetUpForKind();
    EXPECT_TRUE(three.rig.controls.PushPull->isChecked());
    EXPECT_EQ(three.rig.controls.PushPull->text().toStdString(), "+3dB");
    EXPECT_EQ(three.chip->reg(AGC1REF), 44);
    EXPECT_EQ(three.rig.text(three.rig.controls.AGC1RefTxt), "44");
    // Forgets the writes of the set-up, so that the count covers the push-pull call alone.
    three.clearLog();
    three.rig.agc.setSTV0903AGC1PushPull();
    EXPECT_EQ(three.writes().size(), 1u);

    BareChip five(5);
    five.rig.agc.SetUpForKind();
    EXPECT_EQ(five.chip->pathReg(2, AGC1REF), 88);
    EXPECT_EQ(five.rig.controls.PushPull->text().toStdString(), "");
    five.clearLog();
    five.rig.agc.setSTV0903AGC1PushPull();
    // accesses is checked instead of writes, so that not even a read of the register may take
    // place.
    EXPECT_TRUE(five.accesses().empty()) << "the STV0910 has no push-pull register";
}

// The tone is made from the value on the C/N meter. SoundTick plays on the third tick, blocks
// until the tone has ended, and plays nothing when the value is too low or asks for too high a
// frequency.
TEST(CnTone, EveryThirdTickWhileTheButtonIsOn)
{
    BareChip b(5);
    MeasurementRig& r = b.rig;
    r.controls.MeterNoise->SetValue(10.0);
    for (int tick = 0; tick < 3; ++tick)
        r.measurements.SoundTick();
    EXPECT_EQ(r.audio.PlayCount(), 0) << "the button is off";

    r.measurements.btnSoundClick();
    EXPECT_EQ(r.soundTag, 1);
    // Taken before the two silent ticks, so the 80 ms measured below also show that those ticks do
    // not wait.
    const int64_t start = b.board.clock.nowMicros();
    r.measurements.SoundTick();
    r.measurements.SoundTick();
    EXPECT_EQ(r.audio.PlayCount(), 0);
    r.measurements.SoundTick();
    ASSERT_EQ(r.audio.PlayCount(), 1);
    EXPECT_EQ(r.audio.PlayedFormat(), (widgets::PcmFormat{11025, 1, 8}));
    // 882 samples at 11025 a second last exactly the 80 ms that the clock must advance.
    EXPECT_EQ(r.audio.Played().size(), 882u);
    EXPECT_EQ(b.board.clock.nowMicros() - start, 80'000) << "the call returns when the tone has played";

    r.controls.MeterNoise->SetValue(1.9); // below 2.0: silent
    // Three ticks make up a full turn, so a tone would have been due here; fewer would stay silent
    // for any value.
    for (int tick = 0; tick < 3; ++tick)
        r.measurements.SoundTick();
    EXPECT_EQ(r.audio.PlayCount(), 1);
    r.controls.MeterNoise->SetValue(26.5); // 6625 Hz: above what the rate carries
    for (int tick = 0; tick < 3; ++tick)
        r.measurements.SoundTick();
    EXPECT_EQ(r.audio.PlayCount(), 1);
    // The same click handler switches the tone off again and resets the tag to 0.
    r.measurements.btnSoundClick();
    EXPECT_EQ(r.soundTag, 0);
}

} // namespace
} // namespace ondrel::testing
