// Calibration polls: a calibration that ends is polled until its bit reads clear; one that never ends
// is polled ten times, and the routine goes on and succeeds.
#include "tuner_fixture.h"

namespace ondrel::testing {
namespace {

struct CalibrationCase {
    const char* name;
    int kind;
    uint8_t reg; // the calibration register
    uint8_t bit; // the calibration bit
    int pollsWhenStuck; // reads of it after the calibration bit was written
    std::function<bool(const hw::TunerBus&, uint32_t&)> run;
};

class TunerCalibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(TunerCalibration, EndsOrIsGivenUpOn)
{
    const CalibrationCase& c = GetParam();
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "stuck" : "ends");
        TunerBench bench(c.kind);
        bench.tuner().setCalibrationStuck(stuck);
        uint32_t result = 0;

        ASSERT_TRUE(c.run(bench.bus(), result));

        // One read before the bit is written, then the polls.
        const int reads = bench.registerReads(0xC0, c.reg);
        if (stuck) {
            EXPECT_EQ(reads, 1 + c.pollsWhenStuck);
            EXPECT_EQ(bench.tuner().reg(c.reg) & c.bit, c.bit);
        } else {
            EXPECT_GE(reads, 2);
            EXPECT_LT(reads, 1 + c.pollsWhenStuck);
            EXPECT_EQ(bench.tuner().reg(c.reg) & c.bit, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tuners, TunerCalibration,
    ::testing::Values(CalibrationCase{"Stv6120Vco", 5, 8, 0x04, 10,
                          [](const hw::TunerBus& b, uint32_t& r) { return hw::TuneStv6120(b, 0xC0, 1255000, r); }},
        CalibrationCase{"Stv6120LowPass", 5, 8, 0x02, 10,
            [](const hw::TunerBus& b, uint32_t&) {
                int mhz = 0;
                return hw::WriteStv6120Bandwidth(b, 0xC0, 36, mhz);
            }},
        CalibrationCase{"Stv6111Vco", 2, 9, 0x04, 10,
            [](const hw::TunerBus& b, uint32_t& r) { return hw::TuneStv6111(b, 0xC0, 1255000, r); }},
        CalibrationCase{"DualStv6111Vco", 7, 9, 0x04, 10,
            [](const hw::TunerBus& b, uint32_t& r) { return hw::TuneDualStv6111(b, 0xC0, 1255000, r); }},
        CalibrationCase{"Stv6111LowPass", 2, 9, 0x08, 10,
            [](const hw::TunerBus& b, uint32_t&) {
                int mhz = 0;
                return hw::WriteStv6111Bandwidth(b, 0xC0, 36, mhz);
            }},
        CalibrationCase{"Stv6110Vco", 1, 5, 0x04, 10,
            [](const hw::TunerBus& b, uint32_t& r) { return hw::TuneStv6110(b, 0xC0, 1255000, r); }},
        CalibrationCase{"Stv6110LowPass", 1, 5, 0x02, 10,
            [](const hw::TunerBus& b, uint32_t&) {
                int mhz = 0;
                return hw::WriteStv6110Bandwidth(b, 0xC0, 36, mhz);
            }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TunerCalibration, StuckVcoCalibrationStillTunes)
{
    TunerBench bench(5);
    bench.tuner().setCalibrationStuck(true);
    uint32_t set = 0;
    ASSERT_TRUE(hw::TuneStv6120(bench.bus(), 0xC0, 1255000, set));
    EXPECT_EQ(set, 1255000u);
    EXPECT_NEAR(bench.tuner().frequencyKhz(), set, 0.5);
}

} // namespace
} // namespace ondrel::testing
