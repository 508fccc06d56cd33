// What the simulated carrier shows in the demodulator's registers, read with the receiver's own routines
// where they exist: carrier offset, symbol rate, MODCOD, code rate, stream bit rate, constellation and
// errors; and the level and noise registers against the receiver's calibration tables (their values
// quoted here from the tables).
#include "carrier_board.h"

#include "hardware/demod_signal.h"
#include "sim/calibration_encoder.h"
#include "sim/measurement_anchors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::testing {
namespace {

uint16_t readPair(hw::Demod& d, uint16_t path1High)
{
    uint8_t high = 0, low = 0;
    EXPECT_TRUE(d.ReadPath(path1High, high) && d.ReadPath(static_cast<uint16_t>(path1High + 1), low));
    return static_cast<uint16_t>(high << 8 | low);
}

// The mean of 16 readings of a noise register, as the receiver's C/N routines take it.
uint16_t noiseMean(hw::Demod& d, uint16_t path1High)
{
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += readPair(d, path1High);
    return static_cast<uint16_t>(sum >> 4);
}

struct LockedBoard : CarrierBoard {
    LockedBoard(int nimKind, const sim::CarrierSetup& c, uint32_t tunedKhz) : CarrierBoard(nimKind, {c})
    {
        EXPECT_TRUE(tune(tunedKhz) && symbolRate(c.symbolRate) && lnb('A', c.lnbVolts, c.tone) && search());
        waitForLock(c.symbolRate);
        EXPECT_TRUE(model().state().streamLocked) << model().whyNotLocked(0);
    }
};

TEST(SimCarrierRegisters, TheDefaultCarrierReadsBackThroughTheReceiversRoutines)
{
    // The default carrier, tuned 200 kHz low as the receiver does at this rate.
    LockedBoard b(5, sim::CarrierSetup{}, 1'254'800);
    hw::Demod& d = *b.demod;

    int32_t offsetKhz = 0;
    ASSERT_TRUE(hw::ReadCarrierOffset(d, 5, offsetKhz));
    // The carrier sits 200 kHz above the tuner and the board's reference is 0.5 ppm low (0.6 kHz); the
    // kind's sign is inverted by the receiver's tracking.
    EXPECT_NEAR(-offsetKhz, 200.6, 1.5);

    std::array<uint8_t, 4> sfr{};
    uint32_t rate = 0;
    int32_t timing = 0;
    ASSERT_TRUE(hw::ReadSymbolRatePath2(d, sfr, rate, timing));
    EXPECT_NEAR(rate, 250'000, 10);

    uint8_t modcod = 0, frame = 0;
    std::string name;
    ASSERT_TRUE(hw::ReadModcod(d, modcod, frame, name));
    EXPECT_EQ(modcod, 7);
    EXPECT_EQ(frame, 1) << "long frames with pilots";
    EXPECT_EQ(name, "3/4 QPSK");
    uint8_t tmgobs = 0;
    ASSERT_TRUE(d.ReadPath(0xF46D, tmgobs));
    EXPECT_EQ(tmgobs, 0x12) << "roll-off 0.35";

    d.DemodMasterClock = 135'000'000; // the STV0910's clock, which the routine takes from this variable
    uint32_t bitRate = 0;
    ASSERT_TRUE(hw::ReadTsBitrate(d, bitRate));
    EXPECT_NEAR(bitRate, 363'017, 363'017 * 0.025) << "one step of the register is 8.2 kbit/s";

    // QPSK points around (+-28, +-28) at 12 dB, and the power at the AGC1 reference.
    double sumI = 0, sumQ = 0;
    for (int i = 0; i < 400; ++i) {
        int8_t pi = 0, pq = 0;
        ASSERT_TRUE(hw::ReadConstellationPoint(d, pi, pq));
        sumI += std::abs(pi);
        sumQ += std::abs(pq);
    }
    EXPECT_NEAR(sumI / 400, 28.3, 2.0);
    EXPECT_NEAR(sumQ / 400, 28.3, 2.0);
    uint8_t powerI = 0, powerQ = 0, reference = 0;
    ASSERT_TRUE(hw::ReadIqPower(d, powerI, powerQ) && d.ReadPath(0xF407, reference));
    EXPECT_NEAR(powerI, reference, 2);
    EXPECT_NEAR(powerQ, reference, 2);
}

TEST(SimCarrierRegisters, TimingEqualiserAndSpectrumInversionShowTheCarriersKeys)
{
    // The timing offset as the receiver's conversion reads it back: exactly where the register's divider
    // can give it, else the nearest the divider can give (its steps grow with the offset), and at most
    // about SR / 64.
    struct Case {
        int kind;
        uint32_t symbolRate;
        int32_t offset;
        int32_t shown;
    };
    const Case cases[] = {
        {5, 250'000, 0, 0},          {5, 250'000, 100, 100},      {5, 250'000, -100, -100},
        {1, 2'000'000, 1'500, 1'488}, {5, 333'000, -1'500, -1'487}, {5, 2'000'000, 20'000, 20'833},
        {5, 250'000, 9'000, 3'906},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", " << c.symbolRate << " S/s, " << c.offset);
        sim::CarrierSetup carrier = Carrier();
        carrier.symbolRate = c.symbolRate;
        carrier.timingOffset = c.offset;
        carrier.timingLock = -1234;
        carrier.iqSwapped = c.offset < 0;
        LockedBoard b(c.kind, carrier, 1'255'000);
        hw::Demod& d = *b.demod;
        std::array<uint8_t, 4> sfr{};
        uint32_t rate = 0;
        int32_t offset = 0;
        d.Stv0910MasterClock = d.DemodMasterClock = c.kind >= 5 ? 135'000'000 : 120'000'000;
        ASSERT_TRUE(c.kind >= 5 ? hw::ReadSymbolRatePath2(d, sfr, rate, offset) : hw::ReadSymbolRate(d, sfr, rate, offset));
        EXPECT_NEAR(rate, c.symbolRate, 10);
        EXPECT_EQ(offset, c.shown);
        int16_t lock = 0;
        ASSERT_TRUE(hw::ReadTimingLock(d, lock));
        EXPECT_EQ(lock, -1234);
        uint8_t fecm = 0;
        ASSERT_TRUE(d.ReadPath(0xF533, fecm));
        EXPECT_EQ(fecm & 1, c.offset < 0 ? 1 : 0);
    }

    // The default carrier's equaliser, tap by tap (I plus Q); the configuration bits of FECM stay those
    // written; unlocked, the taps and the swap bit read 0 and the timing lock is low.
    LockedBoard b(5, Carrier(), 1'255'000);
    hw::Demod& d = *b.demod;
    std::array<int32_t, 8> taps{};
    ASSERT_TRUE(hw::ReadEqualizerTaps(d, taps));
    EXPECT_EQ(taps, (std::array<int32_t, 8>{1, -1, 2, 36, 5, -5, 3, -1}));
    ASSERT_TRUE(d.WritePath(0xF533, 0x12));
    uint8_t fecm = 0;
    ASSERT_TRUE(d.ReadPath(0xF533, fecm));
    EXPECT_EQ(fecm, 0x12);
    ASSERT_TRUE(b.search(0x1C));
    ASSERT_TRUE(hw::ReadEqualizerTaps(d, taps));
    EXPECT_EQ(taps, (std::array<int32_t, 8>{}));
    int16_t lock = 0;
    ASSERT_TRUE(hw::ReadTimingLock(d, lock));
    EXPECT_EQ(lock, -20000);
}

TEST(SimCarrierRegisters, TheTunersReferenceErrorShowsInTheCarrierOffset)
{
    // The local oscillator sits lo_error_ppm low; without the key, by the board's calibration record.
    struct Case {
        std::optional<double> loErrorPpm;
        std::optional<double> calibration; // nothing: no record in the user area
        double offsetKhz;                  // carrier less oscillator with the tuner set to the carrier
    };
    const Case cases[] = {{10.0, 0.5, 12.55}, {std::nullopt, -1.25, -1.57}, {std::nullopt, std::nullopt, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetKhz);
        sim::Scenario s = CarrierBoard::With(5, {Carrier()});
        s.bridges[0].loErrorPpm = c.loErrorPpm;
        s.bridges[0].eepromUserArea.clear();
        if (c.calibration) {
            const auto record = sim::EncodeCalibrationPpm(*c.calibration);
            s.bridges[0].eepromUserArea.assign(record->begin(), record->end());
        }
        CarrierBoard b(5, s);
        ASSERT_TRUE(b.tune(1'255'000) && b.symbolRate(2'000'000) && b.search());
        b.waitForLock(2'000'000);
        int32_t offsetKhz = 0;
        ASSERT_TRUE(hw::ReadCarrierOffset(*b.demod, 5, offsetKhz));
        EXPECT_NEAR(-offsetKhz, c.offsetKhz, 1.0);
    }
}

TEST(SimCarrierRegisters, ADvbSCarrierShowsItsCodeRate)
{
    sim::CarrierSetup c;
    c.dvbs2 = false;
    c.dvbsRate = 4; // 6/7
    c.symbolRate = 2'000'000;
    LockedBoard b(1, c, 1'255'000);
    uint8_t rate = 0;
    ASSERT_TRUE(hw::ReadDvbSCodeRate(*b.demod, rate));
    EXPECT_EQ(rate, 0x67);
    uint8_t verror = 0;
    ASSERT_TRUE(hw::ReadViterbiErrorRate(*b.demod, verror));
    EXPECT_EQ(verror, 0);
}

TEST(SimCarrierRegisters, ErrorsCountFromOneDecibelAboveTheThresholdDown)
{
    for (double cn : {5.03, 4.53, 4.03}) {
        SCOPED_TRACE(cn);
        sim::CarrierSetup c; // QPSK 3/4: 4.03 dB
        c.symbolRate = 2'000'000;
        c.cnDb = cn;
        LockedBoard b(5, c, 1'255'000);
        ASSERT_TRUE(hw::WriteErrorCounterControl(*b.demod, 0x10, 0xC0));
        b.clock.advance(1'000'000);
        uint32_t first = 0, second = 0;
        ASSERT_TRUE(hw::ReadErrorCounters(*b.demod, first, second));
        if (cn >= 5.03) {
            EXPECT_EQ(first, 0u);
        } else {
            EXPECT_GT(first, 0u);
            EXPECT_EQ(first, second);
            ASSERT_TRUE(hw::WriteErrorCounterControl(*b.demod, 0x10, 0xC0)); // starts them again
            ASSERT_TRUE(hw::ReadErrorCounters(*b.demod, first, second));
            EXPECT_LT(first, 100u);
        }
    }
}

TEST(SimCarrierRegisters, LevelRegistersMatchTheReceiversTables)
{
    struct Case {
        int kind;
        double dbm;
        uint16_t agc1; // the AGC1 table's threshold of the level the display shows
        int agc2Db;    // below the AGC1 range: the AGC2 gain that makes up the rest (dB)
    };
    const Case cases[] = {
        {5, -50, 29120, 0},   // kind 5: L = -(P - 9) x 10 = 590
        {1, -35, 38654, 0},   // kinds 0-2: L = -(P - 8) x 10 = 430
        {5, -80, 0, -19},     // beyond the STV6120 table's 700 (-61 dBm): 19 dB of AGC2 gain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.dbm) + " dBm");
        sim::CarrierSetup carrier;
        carrier.symbolRate = 2'000'000;
        carrier.levelDbm = c.dbm;
        LockedBoard b(c.kind, carrier, 1'255'000);
        EXPECT_EQ(readPair(*b.demod, 0xF40E), c.agc1);
        const uint16_t integrator = readPair(*b.demod, 0xF436);
        if (c.agc2Db == 0) {
            EXPECT_EQ(integrator, 0);
            continue;
        }
        // The receiver's AGC2 conversion for kind 5 at b >= 250 kS/s.
        const double bKs = 2000, s = std::sqrt(bKs / 2000);
        const double lo = std::nearbyint(bKs * 169 / 1000) + 10;
        const double hi = std::nearbyint(std::sqrt(bKs) * 450.36 - 393);
        ASSERT_GT(integrator, lo);
        ASSERT_LT(integrator, hi);
        const double x = s * integrator * (338 / lo) * (18519 / hi);
        const double gain = -std::nearbyint(90.715 * std::log(x) - 522.06);
        EXPECT_EQ(std::nearbyint(gain / 10), c.agc2Db);
    }
}

TEST(SimCarrierRegisters, NoiseReadingsFallBetweenTheTablesStepsForTheCarriersCn)
{
    struct Case {
        int kind;
        bool s2;
        uint16_t register1;
        uint16_t above, below; // the receiver's thresholds for 12.0 dB and the next step up
    };
    const Case cases[] = {
        {5, true, 0xF484, 3570, 3519},  // STV0910, DVB-S2, CnTableDvbS2Stv0910: 120 and 121
        {5, false, 0xF480, 3598, 3560}, // STV0910, DVB-S, CnTableDvbSStv0910: 120 and 121
        {2, true, 0xF484, 3558, 3368},  // STV0913, DVB-S2, CnTableDvbS2: 120 and 125
        // STV0903, DVB-S, CnTableDvbS scaled for the AGC2 reference 56 (+80): 120 and 125
        {1, false, 0xF488, 3558 + 80, 3366 + 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.s2 ? " DVB-S2" : " DVB-S"));
        sim::CarrierSetup carrier;
        carrier.symbolRate = 2'000'000;
        carrier.dvbs2 = c.s2;
        LockedBoard b(c.kind, carrier, 1'255'000);
        uint8_t reference = 0;
        ASSERT_TRUE(b.demod->ReadPath(0xF42D, reference));
        ASSERT_EQ(reference, 56);
        const uint16_t mean = noiseMean(*b.demod, c.register1);
        EXPECT_LT(mean, c.above);
        EXPECT_GT(mean, c.below);
    }
}

TEST(SimCarrierRegisters, NoiseMeansInvertTheReceiversScalings)
{
    // The STV0903's DVB-S reading is compared with scaled thresholds; the STV0910 divides by 1.7 what
    // it finds with the reference 211, so the board shows 1.7 times the C/N.
    // 12.0 dB lies between the thresholds of 120 (3558) and 125 (3366), scaled by 1.35 for 87 and
    // (t - 375) x 1.25 + 4650 for 211.
    const uint16_t at87 = sim::NoiseMeanForCn(sim::NoiseTable::DvbS, 120, 87);
    EXPECT_GT(at87, 3366 * 1.35);
    EXPECT_LT(at87, 3558 * 1.35);
    const uint16_t at211 = sim::NoiseMeanForCn(sim::NoiseTable::DvbS, 120, 211);
    EXPECT_GT(at211, (3366 - 375) * 1.25 + 4650);
    EXPECT_LT(at211, (3558 - 375) * 1.25 + 4650);
    sim::CarrierSetup carrier;
    carrier.symbolRate = 2'000'000;
    carrier.cnDb = 10.0;
    LockedBoard b(5, carrier, 1'255'000);
    ASSERT_TRUE(b.demod->WritePath(0xF42D, 211));
    const uint16_t mean = noiseMean(*b.demod, 0xF484);
    // 17.0 dB on CnTableDvbS2Stv0910: between 170 (2035) and 180 (1825).
    EXPECT_LT(mean, 2035);
    EXPECT_GT(mean, 1825);
}

TEST(SimCarrierRegisters, Agc1LevelsTheTableCannotGiveComeOutNearest)
{
    // Rows 400 and 410 of the STV6110 table are stored out of order: a scan never stops there.
    EXPECT_EQ(*sim::Agc1IntegratorForLevel(1, 430), 38654);
    const uint16_t raw = *sim::Agc1IntegratorForLevel(1, 400);
    EXPECT_TRUE(raw == 40256 || raw == 39080) << raw; // the thresholds of 390 and 420
    EXPECT_FALSE(sim::Agc1IntegratorForLevel(5, 710));
    EXPECT_EQ(*sim::Agc1IntegratorForLevel(5, 700), 0);
}

} // namespace
} // namespace ondrel::testing
