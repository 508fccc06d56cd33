// The signal measurements: their tables as stored (row counts, level steps, the rows out of order), the
// conversions as tables of cases, and the routines against simulated demodulators (registers, order,
// waits, what a failure leaves).
#include "demod_fixture.h"

#include "hardware/demod_registers.h"
#include "hardware/signal_measurements.h"
#include "hardware/signal_tables.h"
#include "sim/i2c_device.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ondrel::testing {
namespace {

using namespace hw::demodreg;

TEST(SignalTables, RowsAndLevelStepsAsStored)
{
    // Each table's levels as runs of (first, last, step).
    struct Run {
        int first, last, step;
    };
    struct Case {
        const char* name;
        std::span<const hw::LevelPoint> table;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"Agc1LevelTable", hw::Agc1LevelTable(), {{40, 710, 10}}},
        {"Agc1LevelTableStb6100", hw::Agc1LevelTableStb6100(), {{30, 770, 10}}},
        {"Agc1LevelTableStv6120", hw::Agc1LevelTableStv6120(), {{30, 700, 10}}},
        {"CnTableDvbS", hw::CnTableDvbS(), {{0, 150, 5}, {160, 360, 10}, {380, 400, 20}}},
        {"CnTableDvbS2", hw::CnTableDvbS2(), {{-30, 0, 10}, {5, 150, 5}, {160, 360, 10}}},
        {"CnTableDvbS2Ref87", hw::CnTableDvbS2Ref87(), {{-30, 0, 10}, {5, 150, 5}, {160, 370, 10}}},
        {"CnTableDvbSStv0910", hw::CnTableDvbSStv0910(), {{0, 150, 1}, {160, 330, 10}, {350, 350, 1}, {400, 500, 50},
                                                           {510, 510, 1}}},
        {"CnTableDvbS2Stv0910", hw::CnTableDvbS2Stv0910(), {{-30, -5, 5}, {-4, 150, 1}, {160, 330, 10}, {350, 350, 1},
                                                             {400, 500, 50}, {510, 510, 1}}},
    };
    const size_t rows[] = {68, 75, 68, 54, 55, 56, 174, 184};
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(cases[c].name);
        std::vector<int> levels;
        for (const Run& r : cases[c].runs)
            for (int v = r.first; v <= r.last; v += r.step)
                levels.push_back(v);
        ASSERT_EQ(cases[c].table.size(), rows[c]);
        ASSERT_EQ(levels.size(), rows[c]);
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(cases[c].table[i].level, levels[i]) << "row " << i;
    }
    // The rows stored out of order are kept.
    EXPECT_EQ(hw::Agc1LevelTable()[36].threshold, 49880u); // 400
    EXPECT_EQ(hw::Agc1LevelTable()[37].threshold, 49485u); // 410
    EXPECT_EQ(hw::CnTableDvbS2Stv0910()[26].threshold, 10990u); // 16
    EXPECT_EQ(hw::CnTableDvbS2Stv0910()[29].threshold, 10720u); // 19
}

TEST(SignalConversions, Agc1LevelScansFromTheTop)
{
    struct Case {
        uint8_t kind;
        uint16_t raw;
        int32_t level;
    };
    const Case cases[] = {
        {0, 0, 710},     {1, 0, 710},     {2, 65535, 40},
        {1, 40000, 420}, // rows 400 and 410 hold 49880 and 49485, above the reading: the scan passes them
        {1, 38654, 430}, // a threshold equal to the reading stops there
        {3, 0, 770},     {3, 65535, 30},  {3, 47000, 100},
        {5, 0, 700},     {6, 65535, 30},
        {7, 38500, 190}, // row 190 holds 38115, below the 38882 of 200: the scan stops early
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " raw " << c.raw);
        EXPECT_EQ(hw::Agc1LevelOfRaw(hw::Agc1TableOfKind(c.kind), c.raw), c.level);
    }
    EXPECT_TRUE(hw::Agc1TableOfKind(4).empty());
}

TEST(SignalConversions, Agc2GainByKind)
{
    struct Case {
        uint8_t kind;
        uint32_t rateKs;
        uint8_t reference;
        uint32_t clock;
        uint16_t i;
        int32_t lower, upper, gain;
    };
    const Case cases[] = {
        {1, 2000, 56, 120'000'000, 3000, 193, 12860, -218},
        {1, 2000, 87, 120'000'000, 3000, 300, 20000, -177},
        {1, 2000, 100, 120'000'000, 3000, 300, 20000, -177}, // an uncalibrated reference counts as 87
        {1, 50, 87, 120'000'000, 3000, 11, 20000, -329},     // 50 kS/s computes with 75
        {1, 75, 87, 120'000'000, 3000, 11, 20000, -329},
        {1, 125, 87, 120'000'000, 3000, 175, 20000, -100},
        {1, 2000, 87, 120'000'000, 300, 300, 20000, 0},      // at the lower threshold
        {1, 2000, 87, 120'000'000, 20000, 300, 20000, -460}, // at the upper one
        {1, 2000, 87, 30'000'000, 100, 1200, 65535, 0},      // the upper threshold stops at 65535
        {3, 100, 87, 135'000'000, 500, 174, 2981, -91},     // below 147 kS/s the lower threshold is 174
        {3, 2000, 87, 135'000'000, 20000, 213, 13333, -380},
        {5, 2000, 56, 135'000'000, 1000, 348, 19748, -96},
        {5, 2000, 56, 135'000'000, 5000, 348, 19748, -242},
        {5, 2000, 56, 135'000'000, 30000, 348, 19748, -388},
        {5, 200, 56, 135'000'000, 30000, 44, 11174, -450},
        {6, 30000, 56, 135'000'000, 65535, 5080, 23180, -200}, // the floor never above -200
        {6, 10000, 56, 135'000'000, 65535, 1700, 13182, -250},
        {7, 2000, 56, 135'000'000, 100, 338, 3314, 0},
        {7, 250, 56, 135'000'000, 100, 42, -445, -340}, // a negative upper threshold: the floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " at " << c.rateKs << " kS/s, ref "
                                          << int(c.reference) << ", i " << c.i);
        const auto g = hw::Agc2GainOf(c.kind, c.rateKs, c.reference, c.clock, c.i);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->lower, c.lower);
        EXPECT_EQ(g->upper, c.upper);
        EXPECT_EQ(g->gainTenths, c.gain);
    }
    // No conversion: kinds 0 and 4, no master clock, the logarithm of 0 (kind 3 at i = 102 x S above a
    // lower threshold that a very fast clock makes small).
    EXPECT_FALSE(hw::Agc2GainOf(0, 2000, 56, 120'000'000, 3000));
    EXPECT_FALSE(hw::Agc2GainOf(4, 2000, 56, 120'000'000, 3000));
    EXPECT_FALSE(hw::Agc2GainOf(1, 2000, 56, 0, 3000));
    EXPECT_FALSE(hw::Agc2GainOf(3, 2000, 87, 1'200'000'000, 102));
}

TEST(SignalConversions, CnScansFromTheBottom)
{
    // STV0903 DVB-S: thresholds scaled by the reference; 12.0 dB lies below 3558 and from 3366 up.
    EXPECT_EQ(hw::CnDvbSOfMean(3558 + 79, 56), 120);
    EXPECT_EQ(hw::CnDvbSOfMean(3558 + 80, 56), 115);
    EXPECT_EQ(hw::CnDvbSOfMean(static_cast<uint16_t>(3558 * 1.35) - 1, 87), 120);
    EXPECT_EQ(hw::CnDvbSOfMean(static_cast<uint16_t>((3558 - 375) * 1.25 + 4650) - 1, 211), 120);
    EXPECT_EQ(hw::CnDvbSOfMean(0, 56), 400);     // below every threshold: the highest level
    EXPECT_EQ(hw::CnDvbSOfMean(65535, 56), 0);   // above every one: the first row
    EXPECT_FALSE(hw::CnDvbSOfMean(3000, 100));   // no table for that reference
    EXPECT_FALSE(hw::CnDvbSOfMean(3000, 0));

    struct Case {
        const char* name;
        std::span<const hw::LevelPoint> table;
        uint16_t mean;
        int32_t cn;
    };
    const Case cases[] = {
        {"DVB-S2", hw::CnTableDvbS2(), 3558, 115},  // the first threshold above the mean from the bottom
        {"DVB-S2", hw::CnTableDvbS2(), 3557, 120},
        {"DVB-S2", hw::CnTableDvbS2(), 0, 360},
        {"DVB-S2", hw::CnTableDvbS2(), 65535, -30},
        {"ref 87", hw::CnTableDvbS2Ref87(), 0, 370},
        {"STV0910 DVB-S", hw::CnTableDvbSStv0910(), 0, 510},
        {"STV0910 DVB-S", hw::CnTableDvbSStv0910(), 3597, 120},
        // Rows 16 to 19 of the STV0910 DVB-S2 table hold the readings of 6 to 9: a reading of 1.6 dB
        // comes out as 1.9, as the table has it.
        {"STV0910 DVB-S2", hw::CnTableDvbS2Stv0910(), 10250, 19},
        {"STV0910 DVB-S2", hw::CnTableDvbS2Stv0910(), 9700, 21},
        {"STV0910 DVB-S2", hw::CnTableDvbS2Stv0910(), 0, 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " mean " << c.mean);
        EXPECT_EQ(hw::CnOfMean(c.table, c.mean), c.cn);
    }
}

// A demodulator that refuses every transaction from the n-th on (counted at each addressing).
class Failing final : public sim::I2cDevice {
public:
    Failing(std::shared_ptr<sim::Demodulator> chip, int fromTransaction) : chip_(std::move(chip)), from_(fromTransaction)
    {
    }
    void start(bool read) override
    {
        if (!read)
            ++count_;
        chip_->start(read);
    }
    bool write(uint8_t byte) override { return count_ < from_ && chip_->write(byte); }
    uint8_t read() override { return chip_->read(); }
    void stop() override { chip_->stop(); }

private:
    std::shared_ptr<sim::Demodulator> chip_;
    int from_;
    int count_ = 0;
};

struct Chip : DemodBoard {
    Chip(sim::DemodChip kind, uint8_t address, int failFrom = -1)
    {
        chip = std::make_shared<sim::Demodulator>(kind);
        if (failFrom < 0)
            board.channelA().attach(address, chip);
        else
            board.channelA().attach(address, std::make_shared<Failing>(chip, failFrom));
        demod.DemodI2cAddress = address;
        demod.DemodPathOffset = kind == sim::DemodChip::Stv0910 ? hw::Stv0910Path2Offset : 0;
        path = kind == sim::DemodChip::Stv0910 ? 2 : 1;
        clearLog();
    }
    void setPair(uint16_t path1High, uint16_t value)
    {
        chip->setPathReg(path, path1High, static_cast<uint8_t>(value >> 8));
        chip->setPathReg(path, static_cast<uint16_t>(path1High + 1), static_cast<uint8_t>(value));
    }
    std::vector<uint16_t> registersRead()
    {
        std::vector<uint16_t> out;
        for (const Access& a : accesses())
            out.push_back(a.reg);
        return out;
    }
    std::shared_ptr<sim::Demodulator> chip;
    int path = 1;
};

TEST(SignalRoutines, RfLevelAndAgc2GainReadTheirIntegrators)
{
    Chip c(sim::DemodChip::Stv0910, 0xD2);
    c.setPair(AGCIQIN1, 40000);
    c.setPair(AGC2I1, 5000);
    uint16_t raw = 0;
    int32_t level = -1;
    ASSERT_TRUE(hw::ReadAgc1Level(c.demod, 5, raw, level));
    EXPECT_EQ(raw, 40000);
    EXPECT_EQ(level, 160); // the STV6120 table's first threshold at most 40000: 39968
    level = -1;
    ASSERT_TRUE(hw::ReadAgc1Level(c.demod, 4, raw, level));
    EXPECT_EQ(level, -1) << "kind 4 has no table";

    int32_t upper = 1, lower = 2, gain = 3;
    uint16_t integrator = 0;
    ASSERT_TRUE(hw::ReadAgc2Gain(c.demod, 5, 2000, 56, upper, lower, gain, integrator));
    EXPECT_EQ(integrator, 5000);
    EXPECT_EQ(lower, 348);
    EXPECT_EQ(upper, 19748);
    EXPECT_EQ(gain, -242);
    upper = 1, lower = 2, gain = 3;
    ASSERT_TRUE(hw::ReadAgc2Gain(c.demod, 0, 2000, 56, upper, lower, gain, integrator));
    EXPECT_EQ(std::tuple(upper, lower, gain), std::tuple(1, 2, 3)) << "kind 0 computes nothing";
    EXPECT_EQ(c.registersRead(), (std::vector<uint16_t>{0xF20E, 0xF20F, 0xF20E, 0xF20F, 0xF236, 0xF237, 0xF236, 0xF237}));

    // Not finite: the integrator is written, nothing else.
    c.demod.Stv0910MasterClock = 0;
    ASSERT_TRUE(hw::ReadAgc2Gain(c.demod, 5, 2000, 56, upper, lower, gain, integrator)) << "kinds 5-7 need no clock";
    c.demod.DemodMasterClock = 0;
    upper = 1, lower = 2, gain = 3;
    EXPECT_FALSE(hw::ReadAgc2Gain(c.demod, 1, 2000, 56, upper, lower, gain, integrator));
    EXPECT_EQ(std::tuple(upper, lower, gain), std::tuple(1, 2, 3));
}

TEST(SignalRoutines, CnReadingsAverageSixteenPairsAndReadTheReferenceAtTheirPlace)
{
    struct Case {
        const char* name;
        sim::DemodChip chip;
        uint8_t address;
        bool (*read)(hw::Demod&, uint16_t&, int32_t&);
        uint16_t noise; // path-1 address of the pair averaged
        bool referenceFirst;
        uint8_t reference;
        uint16_t reading;
        int32_t cn; // -1: left as it was
    };
    const Case cases[] = {
        {"STV0903 DVB-S", sim::DemodChip::Stv0903, 0xD0, hw::ReadCnDvbS, NOSDATAT1, false, 56, 3500, 120},
        {"STV0903 DVB-S at 100", sim::DemodChip::Stv0903, 0xD0, hw::ReadCnDvbS, NOSDATAT1, false, 100, 3500, -1},
        {"STV0903 DVB-S2", sim::DemodChip::Stv0903, 0xD0, hw::ReadCnDvbS2, NNOSPLHT1, false, 56, 3500, 120},
        {"STV0903 DVB-S2 at 87", sim::DemodChip::Stv0903, 0xD0, hw::ReadCnDvbS2, NNOSPLHT1, false, 87, 3500, 110},
        {"STV0910 DVB-S", sim::DemodChip::Stv0910, 0xD2, hw::ReadCnDvbSStv0910, NNOSDATAT1, true, 56, 3590, 120},
        {"STV0910 DVB-S at 211", sim::DemodChip::Stv0910, 0xD2, hw::ReadCnDvbSStv0910, NNOSDATAT1, true, 211, 1670, 106},
        {"STV0910 DVB-S2 at 87", sim::DemodChip::Stv0910, 0xD2, hw::ReadCnDvbS2Stv0910, NNOSPLHT1, false, 87, 3560, 120},
        {"STV0910 DVB-S2 at 57", sim::DemodChip::Stv0910, 0xD2, hw::ReadCnDvbS2Stv0910, NNOSPLHT1, false, 57, 3560, 110},
        {"STV0910 DVB-S2 at 211", sim::DemodChip::Stv0910, 0xD2, hw::ReadCnDvbS2Stv0910, NNOSPLHT1, false, 211, 1650,
         106},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chip c(k.chip, k.address);
        c.chip->setPathReg(c.path, AGC2REF, k.reference);
        c.setPair(k.noise, k.reading);
        uint16_t mean = 0;
        int32_t cn = -1;
        const int64_t start = c.board.clock.nowMicros();
        ASSERT_TRUE(k.read(c.demod, mean, cn));
        EXPECT_EQ(mean, k.reading);
        EXPECT_EQ(cn, k.cn);
        EXPECT_GE(c.board.clock.nowMicros() - start, 21'000) << "5 ms, then 1 ms after each of the 16 pairs";

        std::vector<uint16_t> expected;
        const uint16_t reference = c.demod.PathRegister(AGC2REF);
        if (k.referenceFirst)
            expected.push_back(reference);
        for (int n = 0; n < 16; ++n) {
            expected.push_back(c.demod.PathRegister(k.noise));
            expected.push_back(c.demod.PathRegister(static_cast<uint16_t>(k.noise + 1)));
        }
        if (!k.referenceFirst)
            expected.push_back(reference);
        EXPECT_EQ(c.registersRead(), expected);
    }
}

TEST(SignalRoutines, AFailedReadOrWaitLeavesTheCnAsItWas)
{
    // The 7th transaction fails: the 4th pair's first byte.
    Chip failing(sim::DemodChip::Stv0910, 0xD2, 7);
    failing.setPair(NNOSPLHT1, 3000);
    uint16_t mean = 7;
    int32_t cn = 55;
    EXPECT_FALSE(hw::ReadCnDvbS2Stv0910(failing.demod, mean, cn));
    EXPECT_EQ(std::tuple(mean, cn), std::tuple(uint16_t{7}, 55));

    // A wait that cannot be made precise.
    Chip c(sim::DemodChip::Stv0903, 0xD0);
    c.board.clock.setPrecise(false);
    EXPECT_FALSE(hw::ReadCnDvbS(c.demod, mean, cn));
    EXPECT_EQ(std::tuple(mean, cn), std::tuple(uint16_t{7}, 55));
    EXPECT_TRUE(c.accesses().empty()) << "the settling wait comes first";
}

} // namespace
} // namespace ondrel::testing
