// The STV6111 driver, single (16 MHz reference, behind 0xD0) and dual (15 MHz, behind 0xD6): tuning
// arithmetic, registers written, the simulated chip's frequency and the read-back; bandwidth.
#include "tuner_fixture.h"

#include "hardware/tuners/stv6111_tuning.h"

namespace ondrel::testing {
namespace {

struct Stv6111Case {
    bool dual;
    uint32_t request;
    uint32_t clamped;
    uint32_t n, fraction;
    uint8_t chargePump;
    uint32_t setKhz;
    std::array<uint8_t, 5> regs; // registers 3 to 7 as written from the power-on image
};

// Clamps, the divide-by-4 boundary (1300000) and charge-pump boundaries (VCO 2700 MHz).
const Stv6111Case stv6111Cases[] = {
    {false, 500000, 650000, 162, 131072, 0, 650000, {0x82, 0xA2, 0x00, 0x00, 0x04}},
    {false, 674999, 674999, 168, 196542, 0, 674999, {0x82, 0xA8, 0x7C, 0xFF, 0x05}},
    {false, 675000, 675000, 168, 196608, 1, 675000, {0x82, 0xA8, 0x00, 0x00, 0x26}},
    {false, 1300000, 1300000, 325, 0, 7, 1300000, {0x82, 0x45, 0x01, 0x00, 0xE0}},
    {false, 1300001, 1300001, 162, 131105, 0, 1300001, {0x02, 0xA2, 0x42, 0x00, 0x04}},
    {false, 1350000, 1350000, 168, 196608, 1, 1350000, {0x02, 0xA8, 0x00, 0x00, 0x26}},
    {false, 1999999, 1999999, 249, 262111, 5, 1999999, {0x02, 0xF9, 0xBE, 0xFF, 0xA7}},
    {false, 3000000, 2600000, 325, 0, 7, 2600000, {0x02, 0x45, 0x01, 0x00, 0xE0}},
    {true, 500000, 650000, 173, 87381, 0, 650000, {0x82, 0xAD, 0xAA, 0xAA, 0x02}},
    {true, 674999, 674999, 179, 262074, 0, 674999, {0x82, 0xB3, 0x74, 0xFF, 0x07}},
    {true, 675000, 675000, 180, 0, 1, 675000, {0x82, 0xB4, 0x00, 0x00, 0x20}},
    {true, 1300000, 1300000, 346, 174763, 7, 1300000, {0x82, 0x5A, 0x57, 0x55, 0xE5}},
    {true, 1300001, 1300001, 173, 87416, 0, 1300001, {0x02, 0xAD, 0xF0, 0xAA, 0x02}},
    {true, 1999999, 1999999, 266, 174728, 5, 1999999, {0x02, 0x0A, 0x11, 0x55, 0xA5}},
    {true, 2600000, 2600000, 346, 174763, 7, 2600000, {0x02, 0x5A, 0x57, 0x55, 0xE5}},
    {true, 3000000, 2600000, 346, 174763, 7, 2600000, {0x02, 0x5A, 0x57, 0x55, 0xE5}},
};

class Stv6111Tuning : public ::testing::TestWithParam<Stv6111Case> {};

TEST_P(Stv6111Tuning, Plan)
{
    const Stv6111Case& c = GetParam();
    const hw::Stv6111Tuning t
        = hw::PlanStv6111(c.request, c.dual ? hw::Stv6111DualReferenceKhz : hw::Stv6111ReferenceKhz);
    EXPECT_EQ(t.frequencyKhz, c.clamped);
    EXPECT_EQ(t.divideBy4, c.clamped <= 1300000);
    EXPECT_EQ(t.n, c.n);
    EXPECT_EQ(t.fraction, c.fraction);
    EXPECT_EQ(t.chargePump, c.chargePump);
    EXPECT_EQ(t.setKhz, c.setKhz);
}

TEST_P(Stv6111Tuning, TunesTheChip)
{
    const Stv6111Case& c = GetParam();
    TunerBench bench(c.dual ? 7 : 2);
    uint32_t set = 0;

    const bool ok = c.dual ? hw::TuneDualStv6111(bench.bus(), 0xC0, c.request, set)
                           : hw::TuneStv6111(bench.bus(), 0xC0, c.request, set);

    ASSERT_TRUE(ok);
    EXPECT_EQ(set, c.setKhz);
    TunerBench::Writes expected;
    if (c.dual)
        expected.emplace_back(0, 0x7C);
    for (uint8_t i = 0; i < 5; ++i)
        expected.emplace_back(3 + i, c.regs[i]);
    // The VCO calibration with register 2 bit 7 set; register 3 bit 4 is clear, so it stays set.
    expected.emplace_back(2, 0x8F);
    expected.emplace_back(9, 0xB5);
    EXPECT_EQ(bench.tuner().writes(), expected);
    EXPECT_NEAR(bench.tuner().frequencyKhz(), set, 0.5);
    uint32_t readBack = 0;
    EXPECT_TRUE(hw::ReadStv6111Frequency(bench.bus(), 0xC0, readBack));
    EXPECT_EQ(readBack, set);
    EXPECT_EQ(bench.tuner().reg(9) & 0x04, 0);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Stv6111Tuning, ::testing::ValuesIn(stv6111Cases),
    [](const auto& p) { return std::string(p.param.dual ? "dual_f" : "single_f") + std::to_string(p.param.request); });

TEST(Stv6111, FormsOfTheSingleAndDualModules)
{
    // Single: reads open the repeater at 0xD0 with 0xC8 and close it with 0x48; writes use 0xB8 / 0x38.
    TunerBench single(2);
    uint32_t set = 0;
    ASSERT_TRUE(hw::TuneStv6111(single.bus(), 0xC0, 1255000, set));
    const std::vector<uint8_t> values = TunerBench::repeaterWrites(*single.demod);
    EXPECT_EQ(
        (std::vector<uint8_t>(values.begin(), values.begin() + 4)), (std::vector<uint8_t>{0xC8, 0x48, 0xB8, 0x38}));

    // Dual: the second tuner at 0xC6 answers behind the same demodulator at 0xD6.
    TunerBench dual(7);
    ASSERT_TRUE(hw::TuneDualStv6111(dual.bus(), 0xC6, 1255000, set));
    EXPECT_EQ(set, 1255000u);
    EXPECT_NEAR(dual.models.secondTuner->frequencyKhz(), 1255000, 0.5);
    EXPECT_TRUE(dual.models.tuner->writes().empty());
    for (uint8_t v : TunerBench::repeaterWrites(*dual.demod))
        EXPECT_TRUE(v == 0xB8 || v == 0x38);
}

TEST(Stv6111, RegisterTwoBitSevenIsClearedAgainWhenRegisterThreeBitFourIsSet)
{
    TunerBench bench(2);
    bench.tuner().setReg(3, 0x92);
    uint32_t set = 0;
    ASSERT_TRUE(hw::TuneStv6111(bench.bus(), 0xC0, 1255000, set));
    const TunerBench::Writes w = bench.tuner().writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[w.size() - 3], (std::pair<uint8_t, uint8_t>{2, 0x8F}));
    EXPECT_EQ(w.back(), (std::pair<uint8_t, uint8_t>{2, 0x0F}));
}

// Each tuning sets the charge-pump field to its own code, lower than the last one too; bits 3 and 4 are
// left as they were.
TEST(Stv6111, ChargePumpReplacesItsField)
{
    TunerBench bench(2);
    bench.tuner().setReg(7, 0x18);
    uint32_t set = 0;
    ASSERT_TRUE(hw::TuneStv6111(bench.bus(), 0xC0, 2600000, set)); // code 7
    EXPECT_EQ(bench.tuner().reg(7) >> 5, 7);
    ASSERT_TRUE(hw::TuneStv6111(bench.bus(), 0xC0, 650000, set)); // code 0
    EXPECT_EQ(bench.tuner().reg(7) >> 5, 0);
    EXPECT_EQ(bench.tuner().reg(7) & 0x18, 0x18);
    EXPECT_NEAR(bench.tuner().frequencyKhz(), 650000, 0.5);
}

TEST(Stv6111, InitAndRegisterDump)
{
    TunerBench bench(7);
    ASSERT_TRUE(hw::InitStv6111(bench.bus(), 0xC0));
    TunerBench::Writes expected;
    for (uint8_t r = 0; r < hw::Stv6111Defaults.size(); ++r)
        expected.emplace_back(r, hw::Stv6111Defaults[r]);
    EXPECT_EQ(bench.tuner().writes(), expected);
    std::array<uint8_t, 11> regs{};
    ASSERT_TRUE(hw::ReadStv6111Registers(bench.bus(), 0xC0, regs));
    std::array<uint8_t, 11> settled = hw::Stv6111Defaults;
    settled[9] &= ~0x0C; // both calibrations the image started have ended
    EXPECT_EQ(regs, settled);
}

TEST(Stv6111, Bandwidth)
{
    struct Case {
        int request, set;
    };
    for (const Case& c :
        {Case{5, 12}, Case{12, 12}, Case{13, 12}, Case{15, 16}, Case{36, 36}, Case{100, 100}, Case{200, 100}}) {
        SCOPED_TRACE(c.request);
        TunerBench bench(2);
        int mhz = 0;
        ASSERT_TRUE(hw::WriteStv6111Bandwidth(bench.bus(), 0xC0, c.request, mhz));
        EXPECT_EQ(mhz, c.set);
        EXPECT_EQ(bench.tuner().reg(8) & 0x03, 0x02); // the low bits were kept
        EXPECT_EQ(bench.tuner().reg(9) & 0x08, 0);
        int read = 0;
        ASSERT_TRUE(hw::ReadStv6111Bandwidth(bench.bus(), 0xC0, read));
        EXPECT_EQ(read, c.set);
    }
}

} // namespace
} // namespace ondrel::testing
