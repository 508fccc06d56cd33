// The simulated command engine on channel A: command parsing, answers and when the host sees them,
// the GPIO lines, the USB costs and the engine faults.
#include "sim_test_time.h"

#include "sim/channel_a.h"

#include <gtest/gtest.h>

#include <vector>

namespace ondrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

struct Engine {
    explicit Engine(sim::BridgeSetup setup = {}) : channel(time, setup)
    {
        channel.setBitMode(0, 0x02);
        channel.setLatencyTimer(1);
    }
    void write(const Bytes& b) { ASSERT_TRUE(channel.write(b.data(), static_cast<uint32_t>(b.size()))); }
    uint32_t waiting()
    {
        uint32_t n = 0;
        EXPECT_TRUE(channel.queueStatus(n));
        return n;
    }
    Bytes readAll()
    {
        Bytes b(256);
        uint32_t got = 0;
        EXPECT_TRUE(channel.read(b.data(), static_cast<uint32_t>(b.size()), got));
        b.resize(got);
        return b;
    }
    TestTime time;
    sim::ChannelA channel;
};

TEST(SimEngine, InvalidCommandsAreEchoed)
{
    sim::BridgeSetup setup;
    setup.unknownCommands = {0x8A};
    Engine e(setup);
    e.write({0xAA, 0x8A, 0xAB, 0x87});
    EXPECT_EQ(e.readAll(), (Bytes{0xFA, 0xAA, 0xFA, 0x8A, 0xFA, 0xAB}));
}

TEST(SimEngine, CommandsSplitAcrossWritesAreJoined)
{
    Engine e;
    e.write({0x80, 0x03});
    e.write({0x33, 0x11, 0x01});
    e.write({0x00, 0xAA});
    e.write({0xBB, 0x81, 0x87});
    const Bytes answers = e.readAll();
    ASSERT_EQ(answers.size(), 1u); // only the pin read: nothing was taken for a command
    EXPECT_EQ(answers[0] & 0x03, 0x03);
}

TEST(SimEngine, AnswersWaitForTheLatencyTimerOrASendImmediate)
{
    Engine e;
    e.write({0x83});
    EXPECT_EQ(e.waiting(), 0u);
    e.time.now += 999;
    EXPECT_EQ(e.waiting(), 0u);
    e.time.now += 1;
    EXPECT_EQ(e.waiting(), 1u);
    e.readAll();

    e.write({0x83});
    e.write({0x81, 0x87, 0x83}); // the send-immediate releases both earlier answers, not the later one
    EXPECT_EQ(e.waiting(), 2u);
    e.time.now += 1000;
    EXPECT_EQ(e.waiting(), 3u);
}

TEST(SimEngine, ReadWaitsUpToItsTimeOut)
{
    Engine e;
    e.channel.setTimeouts(5, 0);
    e.write({0x83});
    const int64_t before = e.time.now;
    Bytes b(2);
    uint32_t got = 0;
    ASSERT_TRUE(e.channel.read(b.data(), 2, got));
    EXPECT_EQ(got, 1u); // the one answer came after 1 ms; the second never did
    EXPECT_EQ(e.time.now - before, 5000);
}

TEST(SimEngine, NothingIsInterpretedOutsideMpsseMode)
{
    Engine e;
    e.channel.setBitMode(0, 0x00);
    e.write({0xAA, 0x87});
    e.time.now += 10'000;
    EXPECT_EQ(e.waiting(), 0u);
    EXPECT_EQ(e.channel.trace(), (Bytes{0xAA, 0x87}));
}

TEST(SimEngine, PurgesDropAnswersAndPartialCommands)
{
    Engine e;
    e.write({0xAA, 0x87, 0x80, 0x03});
    ASSERT_TRUE(e.channel.purge(1 | 2));
    EXPECT_EQ(e.waiting(), 0u);
    e.write({0x81, 0x87}); // a command again, not the parameters of the dropped 0x80
    EXPECT_EQ(e.readAll().size(), 1u);
}

TEST(SimEngine, ClockAndLoopbackSettings)
{
    Engine e;
    e.write({0x86, 0x95, 0x00, 0x8A, 0x97, 0x8D});
    EXPECT_EQ(e.channel.engineSettings().clockHz, 200'000u);
    e.write({0x8B});
    EXPECT_EQ(e.channel.engineSettings().clockHz, 40'000u);
    e.write({0x86, 0x4A, 0x00, 0x8A});
    EXPECT_EQ(e.channel.engineSettings().clockHz, 400'000u);

    // SDA released with its data-out value 0: loop-back reads the data-out line, else the bus (high).
    e.write({0x84, 0x80, 0x00, 0x31, 0x27, 0x07, 0x85, 0x27, 0x07, 0x87});
    EXPECT_EQ(e.readAll(), (Bytes{0x00, 0xFF}));
}

TEST(SimEngine, GpioLinesDriveTheBoardOutputsWithHistory)
{
    sim::BridgeSetup setup;
    setup.gpioHighInputs = 0x04;
    setup.gpioLowInputs = 0x00;
    setup.busTime = false; // the changes at the times the host made them
    Engine e(setup);
    const int64_t t0 = e.time.now;
    e.write({0x82, 0x6F, 0xF1});
    EXPECT_EQ(e.channel.outputs(), sim::GpioOutputs{});
    e.write({0x82, 0x6E, 0xF1});
    e.time.now += 10'000;
    e.write({0x82, 0xD1, 0xF1}); // LNB on at 18 V, first LED on
    e.write({0x80, 0x33, 0x33}); // second supply on at 18 V

    const auto h = e.channel.gpioHistory();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_TRUE(h[0].outputs.frontEndReset);
    EXPECT_EQ(h[0].micros, t0);
    EXPECT_FALSE(h[1].outputs.frontEndReset);
    EXPECT_EQ(h[1].micros, t0 + 10'000);
    EXPECT_TRUE(h[1].outputs.lnbOn && h[1].outputs.lnb18V && h[1].outputs.led1On && !h[1].outputs.led2On);
    EXPECT_TRUE(h[2].outputs.lnbBOn && h[2].outputs.lnbB18V);

    e.write({0x83, 0x81, 0x87});
    const Bytes pins = e.readAll();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0], 0xD5); // outputs as driven, inputs 1 to 3 from the board
    EXPECT_EQ(pins[1] & 0xC8, 0x00);

    // Leaving MPSSE mode releases every line: outputs at their pull levels.
    e.channel.setBitMode(0, 0x00);
    EXPECT_EQ(e.channel.outputs(), sim::GpioOutputs{});
}

// A write takes the line time of what the engine carries out: every bit clocked one period of its clock,
// every GPIO command 1 us; the answers are there when the write returns.
TEST(SimEngine, AWriteTakesTheLineTimeOfWhatItClocks)
{
    struct Case {
        const char* name;
        Bytes commands;
        int64_t micros;
    };
    // After the clock set to 200 kHz.
    const auto at200kHz = [](Bytes commands) {
        commands.insert(commands.begin(), {0x8A, 0x86, 0x95, 0x00});
        return commands;
    };
    for (const Case& c : {Case{"settings only", at200kHz({}), 0}, Case{"a GPIO command", at200kHz({0x80, 0x03, 0x33}), 1},
                          Case{"a byte out", at200kHz({0x11, 0x00, 0x00, 0xA5}), 8 * 5},
                          Case{"two bytes in and one bit", at200kHz({0x25, 0x01, 0x00, 0x27, 0x00, 0x87}), 17 * 5},
                          Case{"a byte at 400 kHz", {0x8A, 0x86, 0x4A, 0x00, 0x11, 0x00, 0x00, 0xA5}, 8 * 5 / 2},
                          Case{"a high byte read", at200kHz({0x83, 0x87}), 1}}) {
        SCOPED_TRACE(c.name);
        Engine e;
        const int64_t before = e.time.now;
        e.write(c.commands);
        EXPECT_EQ(e.time.now - before, c.micros);
    }
}

TEST(SimEngine, EveryUsbTransferCostsTheRoundTripAndIsCounted)
{
    Engine e;
    e.channel.setRoundTripMicros(125);
    e.channel.setBusTime(false);
    const int64_t before = e.time.now;
    e.write({0x81, 0x87});
    e.waiting();
    e.readAll();
    EXPECT_EQ(e.time.now - before, 3 * 125);
    const auto c = e.channel.usbCounters();
    EXPECT_EQ(c.writes, 1u);
    EXPECT_EQ(c.statusPolls, 1u);
    EXPECT_EQ(c.reads, 1u);
    EXPECT_EQ(c.total(), 3u);
}

TEST(SimEngine, SilentEngineNeverAnswers)
{
    sim::BridgeSetup setup;
    setup.engineSilent = true;
    Engine e(setup);
    e.write({0xAA, 0x81, 0x87});
    e.time.now += 100'000;
    EXPECT_EQ(e.waiting(), 0u);

    e.channel.setEngineSilent(false);
    e.channel.setEngineSilentUntil(e.time.now + 1000);
    e.write({0xAA, 0x87});
    EXPECT_EQ(e.waiting(), 0u);
    e.time.now += 1000;
    e.write({0xAA, 0x87});
    EXPECT_EQ(e.readAll(), (Bytes{0xFA, 0xAA}));
}

TEST(SimEngine, StaleAnswersArriveOnceAfterEnteringMpsseMode)
{
    sim::BridgeSetup setup;
    setup.staleAnswers = {0xFA, 0xAA};
    setup.staleAnswersAtMicros = 500;
    Engine e(setup);
    EXPECT_EQ(e.waiting(), 0u);
    e.time.now += 500;
    EXPECT_EQ(e.readAll(), (Bytes{0xFA, 0xAA}));
    e.channel.setBitMode(0, 0x00);
    e.channel.setBitMode(0, 0x02);
    e.time.now += 1000;
    EXPECT_EQ(e.waiting(), 0u);
}

TEST(SimEngine, GoneChannelFailsEveryCall)
{
    Engine e;
    e.channel.unplug();
    const uint8_t b = 0x87;
    uint32_t n = 0;
    EXPECT_FALSE(e.channel.write(&b, 1));
    EXPECT_FALSE(e.channel.queueStatus(n));
    EXPECT_FALSE(e.channel.purge(1));
    EXPECT_FALSE(e.channel.setBitMode(0, 2));
}

} // namespace
} // namespace ondrel::testing
