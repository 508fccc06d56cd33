// Shared tuning arithmetic: exact rounding, the bandwidth and gain codes, and the table look-ups.
#include "hardware/tuners/stv6111_tuning.h"
#include "hardware/tuners/stv6120_tuning.h"
#include "hardware/tuners/tuner_arithmetic.h"
#include "hardware/tuners/tuner_tables.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

TEST(TunerArithmetic, RoundHalfEven)
{
    struct Case {
        uint64_t num, den, rounded;
    };
    // Ties go to the even neighbour: 5/2 gives 2 but 7/2 gives 4, and 1/2 gives 0. The last case
    // is a tie whose numerator needs more than 32 bits.
    for (const Case& c : {Case{5, 2, 2}, Case{7, 2, 4}, Case{3, 2, 2}, Case{1, 2, 0}, Case{10, 4, 2}, Case{11, 4, 3},
             Case{9, 4, 2}, Case{0, 7, 0}, Case{7, 7, 1}, Case{13, 7, 2}, Case{(1ull << 40) + 1, 2, 1ull << 39}}) {
        EXPECT_EQ(hw::RoundHalfEven(c.num, c.den), c.rounded) << c.num << "/" << c.den;
    }
}

TEST(TunerArithmetic, LowPassCodes)
{
    struct Case {
        int mhz;
        uint8_t code, stv6111Code;
    };
    // The STV6111 codes fit 12 + 2 x code MHz, rounded up: 15 MHz takes code 2 (16 MHz) and 71
    // takes 30 (72 MHz). Requests outside the range stop at the end codes, 0 and 31 or 0 and 44.
    for (const Case& c :
        {Case{-5, 0, 0}, Case{10, 0, 0}, Case{11, 1, 0}, Case{12, 1, 0}, Case{13, 1, 0}, Case{14, 2, 1}, Case{15, 3, 2},
            Case{71, 31, 30}, Case{72, 31, 30}, Case{100, 31, 44}, Case{500, 31, 44}}) {
        SCOPED_TRACE(c.mhz);
        EXPECT_EQ(hw::LowPassCode(c.mhz), c.code);
        EXPECT_EQ(hw::Stv6111LowPassCode(c.mhz), c.stv6111Code);
    }
    // A clamped request reads back as the limit, not as what was asked for.
    EXPECT_EQ(hw::Stv6111LowPassMhz(hw::Stv6111LowPassCode(5)), 12);
    EXPECT_EQ(hw::Stv6111LowPassMhz(hw::Stv6111LowPassCode(200)), 100);
}

TEST(TunerArithmetic, GainCodes)
{
    struct Case {
        int db;
        uint8_t code, stb6100Code;
    };
    // The first code fits db / 2 held to 0..8; the STB6100's fits 7 + db / 2, truncated toward
    // zero and held to 2..14. So -9 gives 7 - 4 = 3, and 16 would give 15 but stops at 14.
    for (const Case& c : {Case{-20, 0, 2}, Case{-10, 0, 2}, Case{-9, 0, 3}, Case{-1, 0, 7}, Case{0, 0, 7},
             Case{1, 0, 7}, Case{3, 1, 8}, Case{13, 6, 13}, Case{14, 7, 14}, Case{16, 8, 14}, Case{30, 8, 14}}) {
        SCOPED_TRACE(c.db);
        EXPECT_EQ(hw::BasebandGainCode(c.db), c.code);
        EXPECT_EQ(hw::Stb6100BasebandGainCode(c.db), c.stb6100Code);
    }
}

// The band search never reads past the table: at the lowest frequencies every threshold is met.
TEST(TunerArithmetic, Stv6120VcoBandEdges)
{
    EXPECT_EQ(hw::Stv6120VcoBand(0), 31);
    EXPECT_EQ(hw::Stv6120VcoBand(143750), 31);
    for (size_t i = 1; i < hw::Stv6120VcoBandTable.size(); ++i) {
        // The largest whole-MHz frequency whose 3 x MHz still meets threshold i.
        const uint32_t mhz = hw::Stv6120VcoBandTable[i] / 3;
        // At least i, because the same frequency may meet later thresholds too.
        EXPECT_GE(hw::Stv6120VcoBand(mhz * 1000), i) << i;
        // The extra 999 kHz must not matter, as the search works in whole MHz. With a threshold of
        // 1000, say, 333 MHz gives 999 and meets it, while 334.999 MHz counts as 334, gives 1002
        // and does not.
        EXPECT_EQ(hw::Stv6120VcoBand((mhz + 1) * 1000 + 999), i - 1) << i;
    }
}

TEST(TunerArithmetic, ChargePumpSkipsCodeFour)
{
    struct Case {
        uint32_t vcoMhz;
        uint8_t stv6120, stv6111;
    };
    // The STV6120 goes from 3 at 3388 MHz straight to 5 at 3389; the STV6111 makes the same jump
    // at a higher frequency. Neighbouring values pin the edges, such as 4799 and 4800 for the
    // STV6111's last step.
    for (const Case& c : {Case{2000, 0, 0}, Case{2472, 0, 0}, Case{2473, 1, 0}, Case{2700, 1, 1}, Case{2701, 2, 1},
             Case{3388, 3, 3}, Case{3389, 5, 3}, Case{3845, 5, 5}, Case{3846, 6, 5}, Case{4394, 6, 6}, Case{4395, 7, 6},
             Case{4799, 7, 6}, Case{4800, 7, 7}}) {
        SCOPED_TRACE(c.vcoMhz);
        EXPECT_EQ(hw::Stv6120ChargePump(c.vcoMhz), c.stv6120);
        EXPECT_EQ(hw::Stv6111ChargePump(c.vcoMhz), c.stv6111);
    }
}

// The read-back inverts what a tuning writes, for every frequency of a sweep.
TEST(TunerArithmetic, Stv6120RegistersRoundTrip)
{
    // The step shares no factor with 1000, so the sweep does not keep to round frequencies.
    for (uint32_t f = hw::Stv6120MinKhz; f <= hw::Stv6120MaxKhz; f += 9973) {
        const hw::Stv6120Tuning t = hw::PlanStv6120(f);
        const std::array<uint8_t, 4> d = hw::Stv6120DividerRegisters(t, 0);
        const std::array<uint8_t, 5> regs = {d[0], d[1], d[2], d[3], hw::Stv6120Reg6(0, t)};
        // Compared with the planned frequency, not the requested one, as the plan may differ from
        // the request by up to 1 kHz.
        ASSERT_EQ(hw::Stv6120FrequencyKhz(regs), t.setKhz) << f;
        // The smaller is taken from the larger because the values are unsigned: a plan 1 kHz low
        // would otherwise wrap to 4294967295.
        ASSERT_LE(t.setKhz > f ? t.setKhz - f : f - t.setKhz, 1u) << f;
    }
}

} // namespace
} // namespace ondrel::testing
