// The STV6120 driver: the tuning arithmetic, the registers a tuning writes and the frequency the
// simulated chip ends up on, the read-backs, bandwidth, gain and switches.
#include "tuner_fixture.h"

#include "hardware/tuners/stv6120_tuning.h"

namespace ondrel::testing {
namespace {

// A requested frequency with the plan and registers it must lead to. The rows work out as (n +
// fraction/262144) * 15000 kHz divided by 2 << dividerCode. For 1255000 with code 0 that is (167 +
// 87381/262144) * 15000 / 2. At 287500 code 3 divides by 16 and n is 306; one kHz higher, code 2
// divides by 8 and n falls to 153.
struct Stv6120Case {
    uint32_t request;
    uint32_t clamped;
    uint8_t dividerCode;
    uint32_t n, fraction;
    uint8_t chargePump, vcoBand;
    uint32_t setKhz;
    // n and the fraction are split over registers 2 to 5: the low byte of n, then the fraction's
    // low 7 bits above bit 8 of n, its next 8 bits, and its top 3 bits beside the charge pump in
    // bits 4 and up. For 1255000 the fraction 0x15555 gives 0xAA, 0xAA and 0x08 | 0x10 | 2 = 0x1A.
    // Register 6 carries dividerCode from bit 5, register 7 the VCO band.
    std::array<uint8_t, 6> regs; // registers 6, 2, 3, 4, 5, 7 as written from the power-on image
};

// Clamps, output divider boundaries (287500 / 575000 / 1150000), charge-pump and VCO band boundaries;
// at 143750 the band search runs past the last threshold.
const Stv6120Case stv6120Cases[] = {
    {100000, 143750, 3, 153, 87381, 0, 31, 143750, {0x72, 0x99, 0xAA, 0xAA, 0x0A, 0x5F}},
    {143750, 143750, 3, 153, 87381, 0, 31, 143750, {0x72, 0x99, 0xAA, 0xAA, 0x0A, 0x5F}},
    {284000, 284000, 3, 302, 244668, 7, 31, 284000, {0x72, 0x2E, 0x79, 0x77, 0x7F, 0x5F}},
    {285000, 285000, 3, 304, 0, 7, 30, 285000, {0x72, 0x30, 0x01, 0x00, 0x78, 0x5E}},
    {287500, 287500, 3, 306, 174763, 7, 30, 287500, {0x72, 0x32, 0x57, 0x55, 0x7D, 0x5E}},
    {287501, 287501, 2, 153, 87521, 0, 30, 287501, {0x52, 0x99, 0xC2, 0xAB, 0x0A, 0x5E}},
    {575000, 575000, 2, 306, 174763, 7, 12, 575000, {0x52, 0x32, 0x57, 0x55, 0x7D, 0x4C}},
    {575001, 575001, 1, 153, 87451, 0, 12, 575001, {0x32, 0x99, 0x36, 0xAB, 0x0A, 0x4C}},
    {1150000, 1150000, 1, 306, 174763, 7, 4, 1150000, {0x32, 0x32, 0x57, 0x55, 0x7D, 0x44}},
    {1150001, 1150001, 0, 153, 87416, 0, 4, 1150001, {0x12, 0x99, 0xF0, 0xAA, 0x0A, 0x44}},
    {1236000, 1236000, 0, 164, 209715, 0, 3, 1236000, {0x12, 0xA4, 0x66, 0x66, 0x0E, 0x43}},
    {1236500, 1236500, 0, 164, 227191, 1, 3, 1236500, {0x12, 0xA4, 0xEE, 0xEE, 0x1E, 0x43}},
    {1255000, 1255000, 0, 167, 87381, 1, 3, 1255000, {0x12, 0xA7, 0xAA, 0xAA, 0x1A, 0x43}},
    {1942000, 1942000, 0, 258, 244668, 6, 1, 1942000, {0x12, 0x02, 0x79, 0x77, 0x6F, 0x41}},
    {1943000, 1943000, 0, 259, 17476, 6, 0, 1943000, {0x12, 0x03, 0x89, 0x88, 0x68, 0x40}},
    {2450000, 2450000, 0, 326, 174763, 7, 0, 2450000, {0x12, 0x46, 0x57, 0x55, 0x7D, 0x40}},
    {3000000, 2450000, 0, 326, 174763, 7, 0, 2450000, {0x12, 0x46, 0x57, 0x55, 0x7D, 0x40}},
};

class Stv6120Tuning : public ::testing::TestWithParam<Stv6120Case> {};

TEST_P(Stv6120Tuning, Plan)
{
    const Stv6120Case& c = GetParam();
    const hw::Stv6120Tuning t = hw::PlanStv6120(c.request);
    EXPECT_EQ(t.frequencyKhz, c.clamped);
    EXPECT_EQ(t.dividerCode, c.dividerCode);
    EXPECT_EQ(t.n, c.n);
    EXPECT_EQ(t.fraction, c.fraction);
    EXPECT_EQ(t.chargePump, c.chargePump);
    EXPECT_EQ(t.vcoBand, c.vcoBand);
    EXPECT_EQ(t.setKhz, c.setKhz);
}

TEST_P(Stv6120Tuning, TunesTheChip)
{
    const Stv6120Case& c = GetParam();
    TunerBench bench(5);
    uint32_t set = 0;

    ASSERT_TRUE(hw::TuneStv6120(bench.bus(), 0xC0, c.request, set));

    EXPECT_EQ(set, c.setKhz);
    // Register 8 comes last because its bit 2 starts the VCO calibration, which needs the dividers
    // and the band already in place. The order of the other writes is checked too.
    const TunerBench::Writes expected
        = {{6, c.regs[0]}, {2, c.regs[1]}, {3, c.regs[2]}, {4, c.regs[3]}, {5, c.regs[4]}, {7, c.regs[5]}, {8, 0x0C}};
    EXPECT_EQ(bench.tuner().writes(), expected);
    // The model counts tuners from 0, so index 0 is the one the driver calls tuner 1.
    EXPECT_NEAR(bench.tuner().frequencyKhz(0), set, 0.5);
    uint32_t readBack = 0;
    EXPECT_TRUE(hw::ReadStv6120Tuner1Frequency(bench.bus(), 0xC0, readBack));
    EXPECT_EQ(readBack, set);
    EXPECT_EQ(bench.tuner().reg(8) & 0x04, 0); // the VCO calibration ran to its end
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Stv6120Tuning, ::testing::ValuesIn(stv6120Cases),
    [](const auto& p) { return "f" + std::to_string(p.param.request); });

TEST(Stv6120, TuningGoesThroughTheDemodulatorAtD2)
{
    TunerBench bench(5);
    uint32_t set = 0;
    ASSERT_TRUE(hw::TuneStv6120(bench.bus(), 0xC0, 1255000, set));
    // Every transfer opened the repeater and closed it again.
    const std::vector<uint8_t> values = TunerBench::repeaterWrites(*bench.demod);
    // Without this check an empty log would pass the loop below.
    ASSERT_FALSE(values.empty());
    // Unlike the STV6110, whose reads open with 0xC8, this tuner uses the 0xB8 / 0x38 pair for
    // reads as well as writes, so one alternating pattern covers the whole tuning.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], i % 2 == 0 ? 0xB8 : 0x38) << i;
    // The repeater ends on the value the bench gave it at the start, with bit 7 clear, so the
    // tuner bus is shut.
    EXPECT_EQ(bench.demod->reg(TunerBench::Repeater), 0x38);
}

TEST(Stv6120, SecondTunerFrequencyFromItsOwnRegisters)
{
    TunerBench bench(5);
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_TRUE(hw::ReadStv6120Tuner1Frequency(bench.bus(), 0xC0, first));
    ASSERT_TRUE(hw::ReadStv6120Tuner2Frequency(bench.bus(), 0xC0, second));
    EXPECT_NEAR(bench.tuner().frequencyKhz(0), first, 0.5);
    EXPECT_NEAR(bench.tuner().frequencyKhz(1), second, 0.5);

    // Register 12 does for tuner 2 what register 2 does for tuner 1. Changing it behind the
    // driver's back shows that each read-back uses its own dividers: the second must follow the
    // model, the first must not move.
    bench.tuner().setReg(12, 0x40); // N of tuner 2 only
    ASSERT_TRUE(hw::ReadStv6120Tuner2Frequency(bench.bus(), 0xC0, second));
    EXPECT_NEAR(bench.tuner().frequencyKhz(1), second, 0.5);
    uint32_t again = 0;
    ASSERT_TRUE(hw::ReadStv6120Tuner1Frequency(bench.bus(), 0xC0, again));
    EXPECT_EQ(again, first);
}

TEST(Stv6120, InitWritesTheImageInOrderAndReadsItBack)
{
    TunerBench bench(5);
    ASSERT_TRUE(hw::InitStv6120(bench.bus(), 0xC0));
    TunerBench::Writes expected;
    for (uint8_t r = 0; r < hw::Stv6120Defaults.size(); ++r)
        expected.emplace_back(r, hw::Stv6120Defaults[r]);
    EXPECT_EQ(bench.tuner().writes(), expected);

    std::array<uint8_t, 25> regs{};
    ASSERT_TRUE(hw::ReadStv6120Registers(bench.bus(), regs));
    // The image starts both tuners' calibrations; they have ended by the time the dump reads them.
    std::array<uint8_t, 25> settled = hw::Stv6120Defaults;
    // Bits 1 and 2 of registers 8 and 18 start the filter and VCO calibrations and clear when
    // these end, so the dump differs from the written image in just these bits.
    settled[8] &= ~0x06;
    settled[18] &= ~0x06;
    EXPECT_EQ(regs, settled);
}

TEST(Stv6120, BandwidthAndGain)
{
    struct Case {
        int requestMhz, setMhz;
        int requestDb, setDb;
    };
    // Bandwidth is limited to 10..72 MHz and gain to 0..16 dB. An odd gain goes down to the next
    // even one (9 to 8), but an odd bandwidth may go either way: 11 and 13 both become 12.
    for (const Case& c : {Case{5, 10, -4, 0}, Case{11, 12, 3, 2}, Case{13, 12, 9, 8}, Case{36, 36, 16, 16},
             Case{71, 72, 17, 16}, Case{90, 72, 40, 16}}) {
        SCOPED_TRACE(c.requestMhz);
        TunerBench bench(5);
        int mhz = 0;
        // 0 dB is a valid result here, so the start value is -1.
        int db = -1;
        ASSERT_TRUE(hw::WriteStv6120Bandwidth(bench.bus(), 0xC0, c.requestMhz, mhz));
        ASSERT_TRUE(hw::WriteStv6120BasebandGain(bench.bus(), 0xC0, c.requestDb, db));
        EXPECT_EQ(mhz, c.setMhz);
        EXPECT_EQ(db, c.setDb);
        // A tuning writes register 6 with bit 7 clear (0x12 to 0x72), whereas after setting the
        // bandwidth the bit must be set.
        EXPECT_EQ(bench.tuner().reg(6) & 0x80, 0x80);
        EXPECT_EQ(bench.tuner().reg(8) & 0x02, 0); // the filter calibration ended
        int readMhz = 0;
        int readDb = -1;
        ASSERT_TRUE(hw::ReadStv6120Bandwidth(bench.bus(), 0xC0, readMhz));
        ASSERT_TRUE(hw::ReadStv6120BasebandGain(bench.bus(), 0xC0, readDb));
        EXPECT_EQ(readMhz, c.setMhz);
        EXPECT_EQ(readDb, c.setDb);
        EXPECT_EQ(bench.tuner().reg(1) & 0xF0, 0x50); // the switches were kept
    }
}

// Each call must replace bits 5 and 6 of registers 1 and 11 and keep the others. From the power-on
// values 0x50 and 0x33 the first call gives 0x30 and 0x53.
TEST(Stv6120, LnaAndPathSwitches)
{
    TunerBench bench(5);
    ASSERT_TRUE(hw::WriteStv6120LnaAndPath(bench.bus(), 0xC0, true, false, true, false));
    EXPECT_EQ(bench.tuner().reg(1), (0x50 & 0x9F) | 0x20);
    EXPECT_EQ(bench.tuner().reg(11), (0x33 & 0x9F) | 0x40);
    // With all four flags inverted, the bits set by the first call have to go away again: the
    // registers return to 0x50 and 0x33, where merely adding bits would leave 0x70 and 0x73.
    ASSERT_TRUE(hw::WriteStv6120LnaAndPath(bench.bus(), 0xC0, false, true, false, true));
    EXPECT_EQ(bench.tuner().reg(1), (0x50 & 0x9F) | 0x40);
    EXPECT_EQ(bench.tuner().reg(11), (0x33 & 0x9F) | 0x20);
}

} // namespace
} // namespace ondrel::testing
