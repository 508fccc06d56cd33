// Golden command streams of the I2C master and the GPIO routines, taken from the simulated engine's
// record of everything the host wrote to device A.
#include "mpsse_fixture.h"
#include "sim/mpsse_interpreter.h"

#include <algorithm>

namespace ondrel::testing {
namespace {

using namespace wire;

TEST(MpsseGolden, InitialisationSynchronisesThenSetsUpTheEngine)
{
    SimBoard board;
    ASSERT_TRUE(board.openA());
    ASSERT_TRUE(board.engine().InitMpsseI2c());

    const Bytes trace = board.channelA().trace();
    const Bytes setup = {0x8A, 0x97, 0x8D, 0x80, 0x03, 0x33, 0x82, 0x6F, 0xF1, 0x86, 0x95, 0x00, 0x85};
    ASSERT_GT(trace.size(), setup.size() + 1);
    // 0xAA until the engine answers, one 0xAB, then the set-up in one write.
    const auto firstAb = std::find(trace.begin(), trace.end(), 0xAB);
    ASSERT_NE(firstAb, trace.begin());
    EXPECT_TRUE(std::all_of(trace.begin(), firstAb, [](uint8_t b) { return b == 0xAA; })) << hex(trace);
    EXPECT_EQ(Bytes(firstAb + 1, trace.end()), setup) << hex(trace);

    sim::ChannelA& a = board.channelA();
    EXPECT_EQ(a.bitMode(), 0x02);
    EXPECT_EQ(a.latencyTimer(), 1);
    const auto settings = a.engineSettings();
    EXPECT_EQ(settings.clockDivisor, 149);
    EXPECT_FALSE(settings.divideBy5);
    EXPECT_FALSE(settings.adaptiveClocking);
    EXPECT_FALSE(settings.threePhaseClocking);
    EXPECT_FALSE(settings.loopback);
    EXPECT_EQ(settings.clockHz, 200'000u);
    EXPECT_EQ(a.highPins() & 0xF1, 0x61); // reset high, LNB off at 13 V, LEDs off
    EXPECT_EQ(a.lowPins() & 0x03, 0x03);  // bus idle
    EXPECT_EQ(board.engine().LowGpioImage, 0x03);
    uint32_t waiting = 99;
    ASSERT_EQ(board.library->queueStatus(board.devices->DeviceHandleA, waiting), d2xx::status::ok);
    EXPECT_EQ(waiting, 0u);
    EXPECT_TRUE(board.messages.empty());
}

TEST(MpsseGolden, DemodulatorRegisterWrite)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD0, 2);

    ASSERT_TRUE(board.i2c().WriteDemodRegister(0xD0, 0xF12A, 0xB8));

    const Bytes expected = start + byteOut(0xD0) + sdaDriven + byteOut(0xF1) + sdaDriven + byteOut(0x2A) +
                           sdaDriven + byteOut(0xB8) + stop;
    EXPECT_EQ(board.channelA().trace(), expected) << hex(board.channelA().trace());
    EXPECT_EQ(board.channelA().usbCounters().writes, 5u); // one per byte, the STOP with its own
    EXPECT_EQ(demod->reg(0xF12A), 0xB8);
    EXPECT_EQ(board.engine().queueLength(), 0u);
}

TEST(MpsseGolden, DemodulatorRegisterRead)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD0, 2);
    demod->setReg(0xF100, 0x5A);

    uint8_t value = 0;
    ASSERT_TRUE(board.i2c().ReadDemodRegister(0xD0, 0xF100, value));
    EXPECT_EQ(value, 0x5A);

    // The repeated START and the STOP empty the queue first: the SDA-driven bytes before them are
    // never sent.
    const Bytes expected = start + byteOut(0xD0) + sdaDriven + byteOut(0xF1) + sdaDriven + byteOut(0x00) + start +
                           byteOut(0xD1) + sdaDriven + byteIn + stop;
    EXPECT_EQ(board.channelA().trace(), expected) << hex(board.channelA().trace());
    EXPECT_EQ(board.channelA().usbCounters().writes, 6u);

    // On the bus: address, register, repeated START, read address, the byte acknowledged by the STOP.
    using K = sim::I2cEvent::Kind;
    const std::vector<sim::I2cEvent> bus = {
        {K::Start}, {K::Byte, 0xD0, true, false}, {K::Byte, 0xF1, true, false}, {K::Byte, 0x00, true, false},
        {K::Start}, {K::Byte, 0xD1, true, false}, {K::Byte, 0x5A, true, true}, {K::Stop},
    };
    EXPECT_EQ(board.channelA().busLog(), bus);
}

TEST(MpsseGolden, RepeaterWriteOpensTransfersAndCloses)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD0, 2);
    auto tuner = board.attach(0xC0, 1);
    const int64_t before = board.clock.nowMicros();

    ASSERT_TRUE(board.i2c().WriteTunerRegister(0xD0, 0xC0, 0x07, 0x55));

    auto demodWrite = [](uint8_t value) {
        return start + byteOut(0xD0) + sdaDriven + byteOut(0xF1) + sdaDriven + byteOut(0x2A) + sdaDriven +
               byteOut(value) + stop;
    };
    const Bytes tunerWrite = start + byteOut(0xC0) + sdaDriven + byteOut(0x07) + sdaDriven + byteOut(0x55) + stop;
    EXPECT_EQ(board.channelA().trace(), demodWrite(0xB8) + tunerWrite + demodWrite(0x38))
        << hex(board.channelA().trace());
    EXPECT_EQ(tuner->reg(0x07), 0x55);
    const std::vector<std::pair<uint32_t, uint8_t>> repeater = {{0xF12A, 0xB8}, {0xF12A, 0x38}};
    EXPECT_EQ(demod->writes(), repeater);
    // The 1 ms wait after opening and the 100 us after closing.
    EXPECT_GE(board.clock.nowMicros() - before, 1100);
}

TEST(MpsseGolden, FrontEndResetPulse)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    const int64_t t0 = board.clock.nowMicros();

    ASSERT_TRUE(board.gpio().PulseFrontEndReset());

    EXPECT_EQ(board.channelA().trace(), (Bytes{0x82, 0x6E, 0xF1, 0x82, 0x6F, 0xF1}));
    EXPECT_EQ(board.channelA().usbCounters().writes, 2u);
    const auto history = board.channelA().gpioHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0].outputs.frontEndReset);
    EXPECT_FALSE(history[1].outputs.frontEndReset);
    EXPECT_EQ(history[0].micros, t0);
    // The 10 ms wait after the first command, which itself takes its line time on the board.
    EXPECT_EQ(history[1].micros - history[0].micros, 10'000 + sim::MpsseInterpreter::LineCommandNanos / 1000);
}

struct LnbCase {
    const char* name;
    bool secondInput;
    uint8_t value;
    Bytes trace;
    bool on, at18V;
};

class MpsseGoldenLnb : public ::testing::TestWithParam<LnbCase> {};

TEST_P(MpsseGoldenLnb, VoltageChange)
{
    const LnbCase& c = GetParam();
    SimBoard board; // default board: high inputs 0x0A, so the high byte reads 0x6B at rest
    ASSERT_TRUE(board.start());

    const bool ok = c.secondInput ? board.gpio().SetLowGpioHighNibble(c.value)
                                  : board.gpio().SetHighGpioBits(c.value, false, true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(board.channelA().trace(), c.trace) << hex(board.channelA().trace());
    const sim::GpioOutputs out = board.channelA().outputs();
    EXPECT_EQ(c.secondInput ? out.lnbBOn : out.lnbOn, c.on);
    EXPECT_EQ(c.secondInput ? out.lnbB18V : out.lnb18V, c.at18V);
    EXPECT_FALSE(out.frontEndReset);
    EXPECT_FALSE(out.led1On || out.led2On);
}

INSTANTIATE_TEST_SUITE_P(Inputs, MpsseGoldenLnb,
                         ::testing::Values(LnbCase{"A13V", false, 0x11, {0x83, 0x82, 0x7B, 0xF1}, true, false},
                                           LnbCase{"A18V", false, 0x91, {0x83, 0x82, 0xFB, 0xF1}, true, true},
                                           LnbCase{"AOff", false, 0x01, {0x83, 0x82, 0x6B, 0xF1}, false, false},
                                           LnbCase{"B13V", true, 0x20, {0x80, 0x23, 0x33}, true, false},
                                           LnbCase{"B18V", true, 0x30, {0x80, 0x33, 0x33}, true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace ondrel::testing
