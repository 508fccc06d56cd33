// The STVVGLNA routines against the simulated amplifier: the gain from its code and range field, the
// register dump, the image write, and reads whose request to the amplifier failed.
#include "tuner_fixture.h"

namespace ondrel::testing {
namespace {

TEST(Stvvglna, GainFromCodeAndRangeField)
{
    struct Case {
        uint8_t code, range;
        double db;
    };
    for (const Case& c : {Case{0, 0, -20.2}, Case{20, 3, 6.8}, Case{31, 3, 10.0}, Case{31, 0, -11.1}, Case{24, 2, 0.15},
             Case{10, 1, -11.4}}) {
        SCOPED_TRACE(int(c.code) * 10 + c.range);
        TunerBench bench(6);
        bench.models.lna->setGainCode(c.code);
        bench.models.lna->setReg(3, static_cast<uint8_t>(0x20 | c.range));
        double db = 99;
        ASSERT_TRUE(hw::ReadStvvglnaGain(bench.bus(), 0xC8, db));
        EXPECT_DOUBLE_EQ(db, c.db);
        // Bit 6 of register 1 was cleared and bit 5 set to ask for the code.
        EXPECT_EQ(bench.models.lna->writes().back(), (std::pair<uint8_t, uint8_t>{1, 0x2F}));
    }
}

TEST(Stvvglna, RegisterDumpShowsTheReportedCode)
{
    TunerBench bench(6);
    bench.models.secondLna->setGainCode(7);
    std::array<uint8_t, 4> regs{};
    ASSERT_TRUE(hw::ReadStvvglnaRegisters(bench.bus(), 0xCE, regs));
    EXPECT_EQ(regs, (std::array<uint8_t, 4>{0x20, 0x27, 0x50, 0x20}));
    EXPECT_TRUE(bench.models.lna->writes().empty());
}

TEST(Stvvglna, WriteRegisters)
{
    TunerBench bench(6);
    ASSERT_TRUE(hw::WriteStvvglnaRegisters(bench.bus(), 0xC8, hw::StvvglnaDefaults));
    const TunerBench::Writes expected = {{0, 0x20}, {1, 0x0F}, {2, 0x50}, {3, 0x20}};
    EXPECT_EQ(bench.models.lna->writes(), expected);
}

TEST(Stvvglna, FailedRequestIsAFailedRead)
{
    TunerBench bench(6);
    // The amplifier acknowledges its address and register numbers but refuses every value written.
    bench.board.channelA().setNackFaults({{0xC8, 2, -1}});
    double db = 99;
    EXPECT_FALSE(hw::ReadStvvglnaGain(bench.bus(), 0xC8, db));
    EXPECT_EQ(db, 99);
    std::array<uint8_t, 4> regs{};
    EXPECT_FALSE(hw::ReadStvvglnaRegisters(bench.bus(), 0xC8, regs));
    EXPECT_EQ(bench.registerReads(0xC8, 2), 0); // nothing read after the failed request
    EXPECT_FALSE(hw::WriteStvvglnaRegisters(bench.bus(), 0xC8, hw::StvvglnaDefaults));
}

} // namespace
} // namespace ondrel::testing
