// Probing the tuner and the LNA of each module kind: the read form, the value found, and modules whose
// tuner does not answer or answers 0xFF.
#include "tuner_fixture.h"

namespace ondrel::testing {
namespace {

struct ProbeCase {
    int kind;
    uint8_t address;
    uint8_t found; // register 0 of the power-on image (STB6100: its status byte)
    std::vector<uint8_t> repeater; // the stand-in demodulator's repeater writes of the first read
};

class TunerProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(TunerProbe, FindsTheTunerOfTheKind)
{
    const ProbeCase& c = GetParam();
    TunerBench bench(c.kind);

    EXPECT_EQ(hw::ProbeTuner(bench.bus(), static_cast<uint8_t>(c.kind), c.address), c.found);

    EXPECT_EQ(TunerBench::repeaterWrites(*bench.demod), c.repeater);
}

const std::vector<uint8_t> openAtD0 = {0xC8, 0x48};
const std::vector<uint8_t> through = {0xB8, 0x38};

INSTANTIATE_TEST_SUITE_P(Kinds, TunerProbe,
    ::testing::Values(ProbeCase{1, 0xC0, 0x5F, openAtD0}, ProbeCase{2, 0xC0, 0x08, openAtD0},
        ProbeCase{3, 0xC0, 0x01, openAtD0}, ProbeCase{4, 0xC0, 0x5F, openAtD0}, ProbeCase{5, 0xC0, 0x75, through},
        ProbeCase{6, 0xC0, 0x75, through}, ProbeCase{7, 0xC0, 0x08, through}, ProbeCase{7, 0xC6, 0x08, through}),
    [](const auto& p) { return "kind" + std::to_string(p.param.kind) + "_" + std::to_string(p.param.address); });

TEST(TunerProbe, KindZeroReadsLikeTheStv0903Module)
{
    // Nothing was identified: the probe still opens the repeater at 0xD0 and reads 0xC0.
    TunerBench bench(1);
    EXPECT_EQ(hw::ProbeTuner(bench.bus(), 0, 0xC0), 0x5F);
    EXPECT_EQ(TunerBench::repeaterWrites(*bench.demod), openAtD0);
}

TEST(TunerProbe, FirstRegisterThatIsNotFfWins)
{
    TunerBench bench(5);
    bench.tuner().setReg(0, 0xFF);
    bench.tuner().setReg(1, 0xFF);
    EXPECT_EQ(hw::ProbeTuner(bench.bus(), 5, 0xC0), 0xCE); // register 2
    EXPECT_EQ(bench.registerReads(0xC0, 0), 1);
    EXPECT_EQ(bench.registerReads(0xC0, 1), 1);
    EXPECT_EQ(bench.registerReads(0xC0, 2), 1);
    EXPECT_EQ(bench.registerReads(0xC0, 3), 0);

    TunerBench block(3);
    block.tuner().setReg(1, 0xFF); // register 0, the status, reads 0x01
    EXPECT_EQ(hw::ProbeTuner(block.bus(), 3, 0xC0), 0x01);
}

TEST(TunerProbe, DeviceAnsweringFfEverywhere)
{
    for (int kind : {2, 5, 7}) {
        SCOPED_TRACE(kind);
        TunerBench bench(kind, false);
        auto ff = std::make_shared<sim::RegisterFileDevice>(1, 0, 0xFF);
        bench.board.channelA().attach(0xC0, ff, bench.repeaterOpen());

        EXPECT_EQ(hw::ProbeTuner(bench.bus(), static_cast<uint8_t>(kind), 0xC0), 0xFF);

        for (uint8_t r = 0; r < 4; ++r)
            EXPECT_EQ(bench.registerReads(0xC0, r), 1) << int(r);
        EXPECT_EQ(bench.board.written(0xC1), 4); // four reads, one each
    }
}

TEST(TunerProbe, AbsentTuner)
{
    for (int kind : {1, 3, 5, 7}) {
        SCOPED_TRACE(kind);
        TunerBench bench(kind, false);
        EXPECT_EQ(hw::ProbeTuner(bench.bus(), static_cast<uint8_t>(kind), 0xC0), 0xFF);
        // The repeater was closed again after every attempt.
        EXPECT_EQ(bench.demod->reg(TunerBench::Repeater) & 0x80, 0);
    }
}

TEST(TunerProbe, RepeaterThatCannotBeOpened)
{
    TunerBench bench(5);
    // The demodulator refuses the value byte of every register write: the tuner is never asked.
    bench.board.channelA().setNackFaults({{0xD2, 3, -1}});
    EXPECT_EQ(hw::ProbeTuner(bench.bus(), 5, 0xC0), 0xFF);
    EXPECT_EQ(bench.board.written(0xC0), 0);
}

TEST(LnaProbe, OnlyKindsFiveAndSixHaveOne)
{
    TunerBench bench(6);
    EXPECT_EQ(hw::ProbeLna(bench.bus(), 6, 0xC8), 0x20);
    EXPECT_EQ(hw::ProbeLna(bench.bus(), 5, 0xCE), 0x20);
    for (uint8_t kind : {0, 1, 2, 3, 4, 7}) {
        bench.board.channelA().clearBusLog();
        EXPECT_EQ(hw::ProbeLna(bench.bus(), kind, 0xC8), 0xFF) << int(kind);
        EXPECT_TRUE(bench.board.channelA().busLog().empty()); // nothing was asked
    }
    TunerBench without(5);
    EXPECT_EQ(hw::ProbeLna(without.bus(), 5, 0xC8), 0xFF);
}

TEST(TunerAbsent, EveryRoutineFailsAndReadBacksGive99999)
{
    TunerBench stv6120(5, false);
    uint32_t khz = 0;
    EXPECT_FALSE(hw::ReadStv6120Tuner1Frequency(stv6120.bus(), 0xC0, khz));
    EXPECT_EQ(khz, 99999u);
    EXPECT_FALSE(hw::ReadStv6120Tuner2Frequency(stv6120.bus(), 0xC0, khz));
    EXPECT_EQ(khz, 99999u);
    uint32_t set = 7;
    EXPECT_FALSE(hw::TuneStv6120(stv6120.bus(), 0xC0, 1255000, set));
    EXPECT_EQ(set, 7u);
    EXPECT_FALSE(hw::InitStv6120(stv6120.bus(), 0xC0));

    TunerBench stv6111(2, false);
    EXPECT_FALSE(hw::ReadStv6111Frequency(stv6111.bus(), 0xC0, khz));
    EXPECT_EQ(khz, 99999u);
    TunerBench stv6110(1, false);
    EXPECT_FALSE(hw::ReadStv6110Frequency(stv6110.bus(), 0xC0, khz));
    EXPECT_EQ(khz, 99999u);
    TunerBench stb6100(3, false);
    khz = 0;
    EXPECT_FALSE(hw::ReadStb6100Frequency(stb6100.bus(), 0xC0, khz));
    EXPECT_EQ(khz, 99999u);
    stb6100.demod->clearWrites();
    EXPECT_FALSE(hw::TuneStb6100(stb6100.bus(), 0xC0, 1255000, set));
    EXPECT_EQ(TunerBench::repeaterWrites(*stb6100.demod), (std::vector<uint8_t>{0xC8, 0x48})); // no write was tried
}

// A tuner that refuses one register: it does not acknowledge that register's number.
class RefusingRegister final : public sim::I2cDevice {
public:
    RefusingRegister(std::shared_ptr<sim::RegisterFileDevice> inner, uint8_t refused)
        : inner_(std::move(inner))
        , refused_(refused)
    {
    }
    void start(bool read) override
    {
        first_ = !read;
        inner_->start(read);
    }
    bool write(uint8_t byte) override
    {
        if (first_ && byte == refused_)
            return false;
        first_ = false;
        return inner_->write(byte);
    }
    uint8_t read() override { return inner_->read(); }

private:
    std::shared_ptr<sim::RegisterFileDevice> inner_;
    uint8_t refused_;
    bool first_ = false;
};

// The read-back's result is that of the calibration register read after the dividers; the frequency
// is already known then.
TEST(TunerAbsent, Stv6120ReadBackReportsTheCalibrationRegisterRead)
{
    TunerBench bench(5, false);
    auto regs = std::make_shared<sim::RegisterFileDevice>(1, 25);
    for (auto [reg, value] : {std::pair{2, 0xA7}, {3, 0xAA}, {4, 0xAA}, {5, 0x1A}, {6, 0x12}})
        regs->setReg(reg, static_cast<uint8_t>(value));
    bench.board.channelA().attach(0xC0, std::make_shared<RefusingRegister>(regs, 8), bench.repeaterOpen());

    uint32_t khz = 0;
    EXPECT_FALSE(hw::ReadStv6120Tuner1Frequency(bench.bus(), 0xC0, khz));
    EXPECT_EQ(khz, 1255000u);
    EXPECT_TRUE(hw::ReadStv6120Tuner2Frequency(bench.bus(), 0xC0, khz)); // register 18 answers
}

} // namespace
} // namespace ondrel::testing
