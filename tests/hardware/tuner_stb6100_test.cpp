// The STB6100 driver: tuning arithmetic (with the fraction that rounds up to a whole step), the write
// sequence, the simulated chip's frequency and the read-back; bandwidth and gain.
#include "tuner_fixture.h"

#include "hardware/tuners/stb6100_tuning.h"

namespace ondrel::testing {
namespace {

// A requested frequency with the plan and registers it must lead to. The rows work out as (n +
// fraction/512) * 27000 kHz, doubled when prescaler is 1, then divided by 2, or by 4 when
// outputDivider is 1. For 1325000 that is (98 + 76/512) * 27000 / 2 = 1325004; one kHz higher the
// prescaler switches on, n halves to 49 and the result stays the same.
struct Stb6100Case {
    uint32_t request;
    uint32_t clamped;
    uint8_t outputDivider, prescaler, band;
    uint32_t n, fraction;
    uint32_t setKhz;
    // reg1 holds the band in its low bits and outputDivider in bit 4; reg4 holds the prescaler in
    // bit 2 and fraction >> 8 below it. Request 1075000 gives 0xE0 | 0x10 | 0 = 0xF0 and 0x38 |
    // 0x04 | (322 >> 8) = 0x3D.
    uint8_t reg1, reg4; // as computed from the power-on image
};

// Clamps, every oscillator band edge, the divider and prescaler boundaries, and two frequencies whose
// fraction rounds up to 512 (958495, 1376990): written whole, with bit 1 of register 4.
const Stb6100Case stb6100Cases[] = {
    {900000, 950000, 1, 1, 0x0A, 70, 190, 950010, 0xFA, 0x3C},
    {958495, 958495, 1, 1, 0x0A, 70, 512, 958500, 0xFA, 0x3E},
    {999999, 999999, 1, 1, 0x0A, 74, 38, 1000002, 0xFA, 0x3C},
    {1000000, 1000000, 1, 1, 0x0C, 74, 38, 1000002, 0xFC, 0x3C},
    {1075000, 1075000, 1, 1, 0x00, 79, 322, 1074990, 0xF0, 0x3D},
    {1075001, 1075001, 0, 0, 0x00, 79, 322, 1074990, 0xE0, 0x39},
    {1199999, 1199999, 0, 0, 0x00, 88, 455, 1199997, 0xE0, 0x39},
    {1200000, 1200000, 0, 0, 0x01, 88, 455, 1199997, 0xE1, 0x39},
    {1325000, 1325000, 0, 0, 0x02, 98, 76, 1325004, 0xE2, 0x38},
    {1325001, 1325001, 0, 1, 0x02, 49, 38, 1325004, 0xE2, 0x3C},
    {1370000, 1370000, 0, 1, 0x04, 50, 379, 1369986, 0xE4, 0x3D},
    {1376990, 1376990, 0, 1, 0x04, 50, 512, 1377000, 0xE4, 0x3E},
    {1950000, 1950000, 0, 1, 0x0C, 72, 114, 1950012, 0xEC, 0x3C},
    {2150000, 2150000, 0, 1, 0x0C, 79, 322, 2149980, 0xEC, 0x3D},
    {2200000, 2150000, 0, 1, 0x0C, 79, 322, 2149980, 0xEC, 0x3D},
};

class Stb6100Tuning : public ::testing::TestWithParam<Stb6100Case> {};

TEST_P(Stb6100Tuning, Plan)
{
    const Stb6100Case& c = GetParam();
    const hw::Stb6100Tuning t = hw::PlanStb6100(c.request);
    EXPECT_EQ(t.frequencyKhz, c.clamped);
    EXPECT_EQ(t.outputDivider, c.outputDivider);
    EXPECT_EQ(t.prescaler, c.prescaler);
    EXPECT_EQ(t.band, c.band);
    EXPECT_EQ(t.n, c.n);
    EXPECT_EQ(t.fraction, c.fraction);
    EXPECT_EQ(t.setKhz, c.setKhz);
}

TEST_P(Stb6100Tuning, TunesTheChip)
{
    const Stb6100Case& c = GetParam();
    TunerBench bench(3);
    uint32_t set = 0;

    ASSERT_TRUE(hw::TuneStb6100(bench.bus(), 0xC0, c.request, set));

    EXPECT_EQ(set, c.setKhz);
    const uint8_t n = static_cast<uint8_t>(c.n);
    // Register 3 takes only the low byte: 322 (0x142) goes out as 0x42 with bit 0 of register 4
    // set, and 512 as 0x00 with bit 1 set.
    const uint8_t f = static_cast<uint8_t>(c.fraction & 0xFF);
    // Registers 5 and 6 go back as read (power-on 0x3E, 0xC0).
    const TunerBench::Writes expected = {{10, 0xEB}, {7, 0xDC}, {1, static_cast<uint8_t>(c.reg1 | 0xE0)}, {9, 0x4D},
        {2, n}, {3, f}, {4, c.reg4}, {5, 0x3E}, {6, 0xC0}, {8, 0x8F}, {11, 0xDE}, {10, 0xFB},
        {1, static_cast<uint8_t>((c.reg1 | 0xE0) & 0x9F)}, {1, static_cast<uint8_t>((c.reg1 & 0x1F) | 0x60)}, {2, n},
        {3, f}, {4, c.reg4}, {5, 0x3E}, {6, 0xC0}, {8, 0x8F}, {11, 0xDE}, {9, 0x0D}};
    // Comparing the whole list fixes the order and the repeats as well as the values. Register 1
    // is written three times, its bits 7 to 5 going from 111 to 100 to 011.
    EXPECT_EQ(bench.tuner().writes(), expected);
    // The driver reports whole kHz while the dividers give a fraction: 950000 lands on about
    // 950009.77 and is reported as 950010.
    EXPECT_NEAR(bench.tuner().frequencyKhz(), set, 0.5);
    uint32_t readBack = 0;
    EXPECT_TRUE(hw::ReadStb6100Frequency(bench.bus(), 0xC0, readBack));
    EXPECT_EQ(readBack, set);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, Stb6100Tuning, ::testing::ValuesIn(stb6100Cases),
    [](const auto& p) { return "f" + std::to_string(p.param.request); });

TEST(Stb6100, AllTransfersGoThroughTheDemodulatorAtD4)
{
    TunerBench bench(3);
    uint32_t set = 0;
    ASSERT_TRUE(hw::TuneStb6100(bench.bus(), 0xC0, 1255000, set));
    const std::vector<uint8_t> values = TunerBench::repeaterWrites(*bench.demod);
    // The block read (0xC8 / 0x48), then 22 writes (0xB8 / 0x38).
    ASSERT_EQ(values.size(), 2u + 22 * 2);
    EXPECT_EQ(values[0], 0xC8);
    EXPECT_EQ(values[1], 0x48);
    for (size_t i = 2; i < values.size(); ++i)
        EXPECT_EQ(values[i], i % 2 == 0 ? 0xB8 : 0x38);
}

TEST(Stb6100, InitWritesRegistersOneToElevenAndTheBlockReadsTwelve)
{
    TunerBench bench(3);
    ASSERT_TRUE(hw::InitStb6100(bench.bus(), 0xC0));
    TunerBench::Writes expected;
    // The defaults table starts at register 1, hence the index r - 1.
    for (uint8_t r = 1; r <= 11; ++r)
        expected.emplace_back(r, hw::Stb6100Defaults[r - 1]);
    EXPECT_EQ(bench.tuner().writes(), expected);
    std::array<uint8_t, 12> block{};
    ASSERT_TRUE(hw::ReadStb6100Registers(bench.bus(), 0xC0, block));
    EXPECT_EQ(block[0], 0x01); // the status register
    for (uint8_t r = 1; r <= 11; ++r)
        EXPECT_EQ(block[r], hw::Stb6100Defaults[r - 1]) << int(r);
}

TEST(Stb6100, BandwidthAndGain)
{
    struct Case {
        int requestMhz, setMhz;
        int requestDb, setDb, code;
    };
    // The gain code is the request halved towards zero plus 7, so odd requests move towards 0 dB:
    // -9 gives -4 + 7 = 3, which is -8 dB, and 3 gives 1 + 7 = 8, which is 2 dB. A request of 30
    // is limited to 14.
    for (const Case& c : {Case{10, 10, -10, -10, 2}, Case{36, 36, -9, -8, 3}, Case{80, 72, 3, 2, 8},
             Case{20, 20, -3, -2, 6}, Case{40, 40, 14, 14, 14}, Case{12, 12, 30, 14, 14}}) {
        SCOPED_TRACE(c.requestDb);
        TunerBench bench(3);
        int mhz = 0;
        // 99 is no gain in the table, so an output left unwritten cannot pass for a result.
        int db = 99;
        ASSERT_TRUE(hw::WriteStb6100Bandwidth(bench.bus(), 0xC0, c.requestMhz, mhz));
        ASSERT_TRUE(hw::WriteStb6100BasebandGain(bench.bus(), 0xC0, c.requestDb, db));
        EXPECT_EQ(mhz, c.setMhz);
        EXPECT_EQ(db, c.setDb);
        EXPECT_EQ(bench.tuner().reg(5), 0x30 | c.code); // bits 4 and 5 kept, the rest replaced
        // Register 9 must end on 0x0D, the value a tuning also leaves there after its earlier
        // 0x4D.
        EXPECT_EQ(bench.tuner().reg(9), 0x0D);
        int readMhz = 0;
        int readDb = 99;
        bool high = false;
        ASSERT_TRUE(hw::ReadStb6100Bandwidth(bench.bus(), 0xC0, readMhz));
        ASSERT_TRUE(hw::ReadStb6100BasebandGain(bench.bus(), 0xC0, readDb, high));
        EXPECT_EQ(readMhz, c.setMhz);
        EXPECT_EQ(readDb, c.setDb);
        EXPECT_TRUE(high); // register 5 holds 0x30 | code
    }
}

} // namespace
} // namespace ondrel::testing
