// The STV6110 driver: tuning arithmetic, registers written, the simulated chip's frequency and the
// read-back; bandwidth and gain.
#include "tuner_fixture.h"

#include "hardware/tuners/stv6110_tuning.h"

namespace ondrel::testing {
namespace {

// A requested frequency with the plan and registers it must lead to. The rows work out as n * 1000
// kHz with referenceDivider 3, or n * 2000 kHz with 2, divided by 4 when divider is 1 and by 2
// otherwise; the prescaler does not change the result. At 1023749, n rounds to 4095 and gives
// 1023750. One kHz higher the coarser step takes over: 4095000 / 2000 rounds to 2048, which gives
// 1024000.
struct Stv6110Case {
    uint32_t request;
    uint32_t clamped;
    uint8_t divider, prescaler, referenceDivider;
    uint32_t n;
    uint32_t setKhz;
    // reg3 packs referenceDivider in bits 7 and 6, the prescaler in bit 5, the divider in bit 4
    // and the top four bits of n; reg2 holds the low byte of n. For 1300000, n is 2600 (0xA28), so
    // they are 0xBA and 0x28.
    uint8_t reg3, reg2;
};

// Clamps and every boundary of the divider, prescaler and reference divider choice.
const Stv6110Case stv6110Cases[] = {
    {600000, 650000, 1, 0, 3, 2600, 650000, 0xDA, 0x28},
    {1023000, 1023000, 1, 0, 3, 4092, 1023000, 0xDF, 0xFC},
    {1023001, 1023001, 1, 1, 3, 4092, 1023000, 0xFF, 0xFC},
    {1023749, 1023749, 1, 1, 3, 4095, 1023750, 0xFF, 0xFF},
    {1023750, 1023750, 1, 1, 2, 2048, 1024000, 0xB8, 0x00},
    {1300000, 1300000, 1, 1, 2, 2600, 1300000, 0xBA, 0x28},
    {1300001, 1300001, 0, 0, 3, 2600, 1300000, 0xCA, 0x28},
    {2046000, 2046000, 0, 0, 3, 4092, 2046000, 0xCF, 0xFC},
    {2046001, 2046001, 0, 1, 3, 4092, 2046000, 0xEF, 0xFC},
    {2047499, 2047499, 0, 1, 3, 4095, 2047500, 0xEF, 0xFF},
    {2047500, 2047500, 0, 1, 2, 2048, 2048000, 0xA8, 0x00},
    {2600000, 2600000, 0, 1, 2, 2600, 2600000, 0xAA, 0x28},
    {2700000, 2600000, 0, 1, 2, 2600, 2600000, 0xAA, 0x28},
};

class Stv6110Tuning : public ::testing::TestWithParam<Stv6110Case> {};

TEST_P(Stv6110Tuning, Plan)
{
    const Stv6110Case& c = GetParam();
    const hw::Stv6110Tuning t = hw::PlanStv6110(c.request);
    EXPECT_EQ(t.frequencyKhz, c.clamped);
    EXPECT_EQ(t.divider, c.divider);
    EXPECT_EQ(t.prescaler, c.prescaler);
    EXPECT_EQ(t.referenceDivider, c.referenceDivider);
    EXPECT_EQ(t.n, c.n);
    EXPECT_EQ(t.setKhz, c.setKhz);
}

TEST_P(Stv6110Tuning, TunesTheChip)
{
    const Stv6110Case& c = GetParam();
    TunerBench bench(1);
    uint32_t set = 12345;

    ASSERT_TRUE(hw::TuneStv6110(bench.bus(), 0xC0, c.request, set));

    EXPECT_EQ(set, c.setKhz);
    // The high part of n (register 3) is written before its low byte (register 2), and register 5
    // follows once both are in place.
    const TunerBench::Writes expected = {{0, 0x07}, {1, 0x18}, {3, c.reg3}, {2, c.reg2}, {5, 0x05}};
    EXPECT_EQ(bench.tuner().writes(), expected);
    EXPECT_NEAR(bench.tuner().frequencyKhz(), set, 0.5);
    uint32_t readBack = 0;
    EXPECT_TRUE(hw::ReadStv6110Frequency(bench.bus(), 0xC0, readBack));
    EXPECT_EQ(readBack, set);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Stv6110Tuning, ::testing::ValuesIn(stv6110Cases),
    [](const auto& p) { return "f" + std::to_string(p.param.request); });

TEST(Stv6110, ReadsOpenAtD0AndKindFourIsTheSame)
{
    // Kind 4 sits behind 0xD0 like kind 1, so the same driver calls must work unchanged.
    TunerBench bench(4);
    uint32_t set = 0;
    ASSERT_TRUE(hw::TuneStv6110(bench.bus(), 0xC0, 1255000, set));
    EXPECT_NEAR(bench.tuner().frequencyKhz(), set, 0.5);
    const std::vector<uint8_t> values = TunerBench::repeaterWrites(*bench.demod);
    // W(reg 0), then the first read: opened with 0xC8, closed with 0x48.
    EXPECT_EQ(
        (std::vector<uint8_t>(values.begin(), values.begin() + 4)), (std::vector<uint8_t>{0xB8, 0x38, 0xC8, 0x48}));
}

// A failed tuning overwrites the caller's value with 0. TuneStv6120 differs: with no tuner present
// it leaves that value as it was.
TEST(Stv6110, FailedTuningLeavesZero)
{
    TunerBench bench(1, false);
    uint32_t set = 12345;
    EXPECT_FALSE(hw::TuneStv6110(bench.bus(), 0xC0, 1255000, set));
    EXPECT_EQ(set, 0u);
}

TEST(Stv6110, InitWritesFiveRegistersAndTheDumpReadsEight)
{
    TunerBench bench(1);
    ASSERT_TRUE(hw::InitStv6110(bench.bus(), 0xC0));
    TunerBench::Writes expected;
    for (uint8_t r = 0; r < 5; ++r)
        expected.emplace_back(r, hw::Stv6110Defaults[r]);
    EXPECT_EQ(bench.tuner().writes(), expected);
    std::array<uint8_t, 8> regs{};
    ASSERT_TRUE(hw::ReadStv6110Registers(bench.bus(), 0xC0, regs));
    // Only registers 0 to 4 were written, so the last three entries match because the simulated
    // chip already holds them after power-on.
    EXPECT_EQ(regs, hw::Stv6110Defaults);
}

TEST(Stv6110, BandwidthAndGain)
{
    struct Case {
        int requestMhz, setMhz;
        int requestDb, setDb;
    };
    // The table covers both ends of the bandwidth range, an odd bandwidth that goes up (31 to 32),
    // an odd gain that goes down (7 to 6) and a gain limited to 16.
    for (const Case& c : {Case{10, 10, 0, 0}, Case{72, 72, 7, 6}, Case{31, 32, 20, 16}}) {
        SCOPED_TRACE(c.requestMhz);
        TunerBench bench(1);
        int mhz = 0;
        int db = -1;
        ASSERT_TRUE(hw::WriteStv6110Bandwidth(bench.bus(), 0xC0, c.requestMhz, mhz));
        ASSERT_TRUE(hw::WriteStv6110BasebandGain(bench.bus(), 0xC0, c.requestDb, db));
        EXPECT_EQ(mhz, c.setMhz);
        EXPECT_EQ(db, c.setDb);
        // The bandwidth is stored in 2 MHz steps above 10 MHz: 32 MHz gives code 11, so register 4
        // reads 0x4B.
        EXPECT_EQ(bench.tuner().reg(4), 0x40 | ((c.setMhz - 10) / 2));
        EXPECT_EQ(bench.tuner().reg(5) & 0x02, 0);
        int readMhz = 0;
        int readDb = -1;
        ASSERT_TRUE(hw::ReadStv6110Bandwidth(bench.bus(), 0xC0, readMhz));
        ASSERT_TRUE(hw::ReadStv6110BasebandGain(bench.bus(), 0xC0, readDb));
        EXPECT_EQ(readMhz, c.setMhz);
        EXPECT_EQ(readDb, c.setDb);
    }
}

} // namespace
} // namespace ondrel::testing
