// The GPIO routines: which bits each one changes, the reset pulse, and the high byte's shadow that keeps
// a failed or garbled read from being written back.
#include "mpsse_fixture.h"

namespace ondrel::testing {
namespace {

TEST(MpsseGpio, LedAndLnbChangesLeaveEachOther)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    hw::Gpio& g = board.gpio();

    ASSERT_TRUE(g.SetHighGpioBits(hw::Gpio::Lnb18V, false, true));
    ASSERT_TRUE(g.WriteTsLeds(true, false));
    sim::GpioOutputs out = board.channelA().outputs();
    EXPECT_TRUE(out.lnbOn && out.lnb18V);
    EXPECT_TRUE(out.led1On);
    EXPECT_FALSE(out.led2On);

    ASSERT_TRUE(g.SetHighGpioBits(hw::Gpio::Lnb13V, false, true));
    out = board.channelA().outputs();
    EXPECT_TRUE(out.lnbOn);
    EXPECT_FALSE(out.lnb18V);
    EXPECT_TRUE(out.led1On); // the LED bits were kept
    EXPECT_FALSE(out.frontEndReset);
}

TEST(MpsseGpio, TsLedsAreActiveLow)
{
    struct Case {
        bool first, second;
        uint8_t bits; // high byte bits 5 and 6 written
    };
    for (const Case& c : {Case{false, false, 0x60}, Case{true, false, 0x40}, Case{false, true, 0x20}, Case{true, true, 0x00}}) {
        SimBoard board;
        ASSERT_TRUE(board.start());
        ASSERT_TRUE(board.gpio().WriteTsLeds(c.first, c.second));
        const Bytes trace = board.channelA().trace();
        ASSERT_EQ(trace.size(), 4u);
        EXPECT_EQ(trace[1], 0x82);
        EXPECT_EQ(trace[2] & 0x60, c.bits);
        EXPECT_EQ(board.channelA().outputs().led1On, c.first);
        EXPECT_EQ(board.channelA().outputs().led2On, c.second);
    }
}

TEST(MpsseGpio, ResetPulseRestoresTheRestingHighByte)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    ASSERT_TRUE(board.gpio().SetHighGpioBits(hw::Gpio::Lnb18V, false, true));
    ASSERT_TRUE(board.gpio().WriteTsLeds(true, true));

    ASSERT_TRUE(board.gpio().PulseFrontEndReset());

    EXPECT_EQ(board.channelA().highPins() & 0xF1, 0x61);
    EXPECT_EQ(board.engine().HighGpioImage, 0x6F);
    EXPECT_EQ(board.channelA().outputs(), sim::GpioOutputs{});
}

TEST(MpsseGpio, LowNibbleKeepsTheI2cLineState)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    board.engine().LowGpioImage = 0x01; // as left by some transfer
    ASSERT_TRUE(board.gpio().SetLowGpioHighNibble(hw::Gpio::LnbB18V | 0x0F));
    EXPECT_EQ(board.channelA().trace(), (Bytes{0x80, 0x31, 0x33}));
    EXPECT_EQ(board.engine().LowGpioImage, 0x31);
}

TEST(MpsseGpio, EditionLinesReadFromThePins)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].gpioHighInputs = 0x04;
    s.bridges[0].gpioLowInputs = 0x80;
    SimBoard board(s);
    ASSERT_TRUE(board.start());
    const auto high = board.gpio().ReadHighGpio();
    const auto low = board.gpio().ReadLowGpio();
    ASSERT_TRUE(high && low);
    EXPECT_EQ(*high, 0x65); // inputs 1-3 from the board, outputs at rest
    EXPECT_EQ(*low & 0x80, 0x80);
    EXPECT_EQ(board.channelA().trace(), (Bytes{0x83, 0x81}));
}

// A read that fails, or returns a stray byte, must not drive the reset line low or switch the LNB.
TEST(MpsseGpio, FailedReadIsNeverWrittenBack)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    ASSERT_TRUE(board.gpio().SetHighGpioBits(hw::Gpio::Lnb13V, false, true));
    board.channelA().setEngineSilent(true);

    EXPECT_TRUE(board.gpio().WriteTsLeds(true, false));

    const sim::GpioOutputs out = board.channelA().outputs();
    EXPECT_FALSE(out.frontEndReset);
    EXPECT_TRUE(out.lnbOn);
    EXPECT_FALSE(out.lnb18V);
    EXPECT_TRUE(out.led1On);
}

TEST(MpsseGpio, StrayByteReadIsNeverWrittenBack)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].staleAnswers = {0x00}; // arrives after the set-up, before the LED change reads the pins
    s.bridges[0].staleAnswersAtMicros = 200'000;
    SimBoard board(s);
    ASSERT_TRUE(board.start());
    ASSERT_TRUE(board.gpio().SetHighGpioBits(hw::Gpio::Lnb18V, false, true));
    board.clock.advance(300'000);
    board.channelA().clearTrace();

    EXPECT_TRUE(board.gpio().WriteTsLeds(false, true));

    // The stray 0x00 came with the pins' answer, so both were dropped: the whole byte came from the
    // shadow, whose input bits 1 to 3 hold what the board last showed (0x0A), not the stray's zeros.
    EXPECT_EQ(board.channelA().trace(), (Bytes{0x83, 0x82, 0xBB, 0xF1}));
    uint32_t waiting = 99;
    ASSERT_EQ(board.library->queueStatus(board.devices->DeviceHandleA, waiting), d2xx::status::ok);
    EXPECT_EQ(waiting, 0u);

    const sim::GpioOutputs out = board.channelA().outputs();
    EXPECT_FALSE(out.frontEndReset);
    EXPECT_TRUE(out.lnbOn && out.lnb18V);
    EXPECT_TRUE(out.led2On);
    EXPECT_FALSE(out.led1On);
}

} // namespace
} // namespace ondrel::testing
