// The stream-rate step's window: the carrier's pace against the simulated board's carriers, the span
// without bytes that counts as a stop, and the bytes lamp and rate shown over it, on a fast carrier (one
// tick, as always) and on slow ones whose blocks come several ticks apart.
#include "frontend/stream_rate.h"

#include "sim/dvb_modes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using namespace ondrel::frontend;

constexpr uint32_t Tick = 100;
constexpr uint32_t Block = 1316;

StreamCarrier Dvbs2(uint32_t symbolRate, uint8_t modcod, uint8_t frame = 1)
{
    return {symbolRate, 2, true, modcod, frame, 0};
}

TEST(StreamRate, PaceOfEveryCodeAsTheSimulatedBoardSendsIt)
{
    // The board's carriers play their stream at the bit rate of their code: the receiver's figure is the
    // same for every MODCOD and frame, and for every DVB-S rate.
    for (int modcod = 1; modcod <= 28; ++modcod)
        for (uint8_t frame = 0; frame < 4; ++frame) {
            const std::optional<sim::Modcod> m = sim::ModcodOf(modcod);
            ASSERT_TRUE(m);
            const bool shortFrames = (frame & 2) != 0;
            const std::optional<StreamPace> pace = Dvbs2Pace(66'000, uint8_t(modcod), frame);
            if (shortFrames && m->kbchShort == 0) {
                EXPECT_FALSE(pace) << modcod; // 9/10 has no short frame
                continue;
            }
            ASSERT_TRUE(pace) << modcod;
            EXPECT_NEAR(pace->bitRate, sim::DvbS2UsefulBitRate(66'000, *m, shortFrames, frame & 1), 1e-6) << modcod;
        }
    const uint8_t codes[] = {0x12, 0x23, 0x34, 0x56, 0x67, 0x78};
    for (int i = 0; i < sim::DvbSRateCount; ++i) {
        const std::optional<StreamPace> pace = DvbsPace(2'000'000, codes[i]);
        ASSERT_TRUE(pace);
        EXPECT_NEAR(pace->bitRate, sim::DvbSUsefulBitRate(2'000'000, sim::DvbSRateAt(i)), 1e-6);
        EXPECT_EQ(pace->frameSeconds, 0);
    }
    // A long QPSK frame with pilots: 90 + 32,400 + 22 x 36 symbols.
    EXPECT_NEAR(Dvbs2Pace(33'000, 4, 1)->frameSeconds, 33'282.0 / 33'000, 1e-12);
    for (const uint8_t none : {0x00, 0x21, 0x19, 0x11})
        EXPECT_FALSE(DvbsPace(1'000'000, none)) << int(none);
    EXPECT_FALSE(Dvbs2Pace(1'000'000, 29, 0));
    EXPECT_FALSE(Dvbs2Pace(0, 4, 0));
}

TEST(StreamRate, SilenceWindowFitsTheCarrier)
{
    struct Case {
        const char* name;
        StreamCarrier carrier;
        uint32_t ms;
    };
    const Case cases[] = {
        // Two blocks (21,056 bits) and one frame at the carrier's rate.
        {"33 kS/s QPSK 1/2 long", Dvbs2(33'000, 4), 1670},   // 661 ms + 1,009 ms
        {"66 kS/s QPSK 1/2 long", Dvbs2(66'000, 4), 835},    // 331 ms + 504 ms
        {"66 kS/s QPSK 1/2 short", Dvbs2(66'000, 4, 3), 511}, // 384 ms + 127 ms
        {"250 kS/s QPSK 3/4 long", Dvbs2(250'000, 7), 192},   // 58 ms + 133 ms
        {"1,000 kS/s QPSK 3/4: one tick", Dvbs2(1'000'000, 7), Tick},
        {"27,500 kS/s: one tick", Dvbs2(27'500'000, 16, 3), Tick},
        {"DVB-S 7/8 at 100 kS/s", {100'000, 1, true, 0, 0, 0x78}, 131}, // no frame to wait for
        // Not known: the slowest code of the mode, the longest frame of either standard.
        {"DVB-S code not known", {100'000, 1, false, 0, 0, 0x78}, 229},
        {"DVB-S2 code not known", {66'000, 2, false, 4, 1, 0}, 1171},
        {"no mode", {66'000, 0, false, 0, 0, 0}, 1171},
        {"no symbol rate", {0, 2, true, 4, 1, 0}, Tick},
        {"a carrier slower than any stream stop takes", Dvbs2(1'000, 1, 3), MaxSilenceMs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SilenceWindowMs(c.carrier, Tick), c.ms) << c.name;
    // The MODCOD's own figure is never longer than what the not-known code allows for.
    for (uint8_t modcod = 1; modcod <= 28; ++modcod)
        EXPECT_LE(SilenceWindowMs(Dvbs2(66'000, modcod), Tick), SilenceWindowMs({66'000, 2, false, 0, 0, 0}, Tick));
}

// Ticks of 100 ms with the given bytes each; what each shows.
struct Ticks {
    StreamRateWatch watch{Tick};
    bool lampOn = false;
    int falls = 0;
    std::vector<std::string> texts;
    void tick(uint32_t bytes, uint32_t windowMs, uint32_t deltaMs = Tick) { tickApart(bytes, bytes, windowMs, deltaMs); }
    // With the bytes that reached the channel apart from those the reader took.
    void tickApart(uint32_t taken, uint64_t arrived, uint32_t windowMs, uint32_t deltaMs = Tick)
    {
        const StreamRateWatch::Step step = watch.tick(deltaMs, taken, arrived, lampOn, windowMs);
        if (step.text)
            texts.push_back(*step.text);
        if (step.lamp == BytesLamp::SwitchOn)
            lampOn = true;
        if (step.lamp == BytesLamp::SwitchOff) {
            lampOn = false;
            ++falls;
        }
    }
};

TEST(StreamRate, OneTickWindowKeepsTheTicksOwnRule)
{
    // The bytes of one tick: on above 100 while off, off at 7 or less while on, 8 to 100 change nothing.
    struct Case {
        uint32_t bytes;
        bool on;
        BytesLamp change;
    };
    const Case cases[] = {
        {101, false, BytesLamp::SwitchOn}, {100, false, BytesLamp::Keep}, {8, true, BytesLamp::Keep},
        {100, true, BytesLamp::Keep},      {7, true, BytesLamp::SwitchOff}, {0, true, BytesLamp::SwitchOff},
        {0, false, BytesLamp::Keep},       {5000, true, BytesLamp::Keep},
    };
    for (const Case& c : cases) {
        StreamRateWatch watch(Tick);
        for (int i = 0; i < 5; ++i)
            watch.tick(Tick, 4000, true, Tick); // a stream before
        EXPECT_EQ(watch.tick(Tick, c.bytes, c.on, Tick).lamp, c.change) << c.bytes << " " << c.on;
    }
    // The rate of the tick alone; a tick of Δt 0 shows nothing but still counts its bytes, and falls at once.
    StreamRateWatch watch(Tick);
    EXPECT_EQ(watch.tick(Tick, 12'500, false, Tick).text, "1000 kb/s");
    EXPECT_EQ(watch.tick(Tick, 0, true, Tick).text, "0 kb/s");
    const StreamRateWatch::Step still = watch.tick(0, 5000, false, Tick);
    EXPECT_FALSE(still.text);
    EXPECT_EQ(still.lamp, BytesLamp::SwitchOn);
    EXPECT_EQ(watch.tick(0, 0, true, Tick).lamp, BytesLamp::SwitchOff);
    EXPECT_EQ(watch.tick(250, 3125, false, Tick).text, "100 kb/s"); // a late tick: its own Δt
}

TEST(StreamRate, SlowCarrierKeepsTheLampAndShowsItsRate)
{
    // 33 kS/s DVB-S2 QPSK 1/2: 31.9 kbit/s, a block every 330 ms, a minute of it; the blocks come one
    // tick in three or four, as the reader completes them.
    const uint32_t window = SilenceWindowMs(Dvbs2(33'000, 4), Tick);
    const double bitRate = Dvbs2Pace(33'000, 4, 1)->bitRate;
    Ticks r;
    uint64_t blocksDue = 0, blocksGiven = 0;
    for (int t = 1; t <= 600; ++t) {
        blocksDue = uint64_t(t * 0.1 * bitRate / 8 / Block);
        const uint32_t bytes = uint32_t((blocksDue - blocksGiven) * Block);
        blocksGiven = blocksDue;
        r.tick(bytes, window);
    }
    EXPECT_TRUE(r.lampOn);
    EXPECT_EQ(r.falls, 0) << "the lamp fell while the stream flowed";
    // Past the first window, the rate shown is the carrier's (31 to 32 kb/s, as whole blocks fall in it),
    // never "0 kb/s".
    for (size_t i = window / Tick + 4; i < r.texts.size(); ++i) {
        const int shown = std::stoi(r.texts[i]);
        EXPECT_GE(shown, 25) << i;
        EXPECT_LE(shown, 40) << i;
    }

    // The stream stops after one more block: the lamp falls once, on the first tick whose span without
    // bytes reaches the window, even if the demodulator now reports a slower carrier.
    const uint32_t slower = SilenceWindowMs(Dvbs2(33'000, 1, 3), Tick);
    ASSERT_GT(slower, window);
    r.tick(Block, window);
    uint32_t ticks = 0;
    while (r.lampOn && ticks < 100) {
        r.tick(0, slower);
        ++ticks;
    }
    EXPECT_EQ(r.falls, 1);
    EXPECT_EQ(ticks, (window + Tick - 1) / Tick);
    for (int i = 0; i < 50; ++i)
        r.tick(0, slower);
    EXPECT_EQ(r.falls, 1) << "one fall however long the stream stays away";
    // A block brings it back.
    r.tick(Block, window);
    EXPECT_TRUE(r.lampOn);
}

TEST(StreamRate, AReaderHeldUpWhileTheChannelReceivesIsNoStoppedStream)
{
    // The reader takes nothing for a second (three windows and more) while the bytes go on reaching the
    // channel; then it takes what the channel kept. Then the stream stops: the lamp falls once, after the
    // window, as before.
    struct Case {
        const char* name;
        StreamCarrier carrier;
        uint32_t windowMs;
    };
    const Case cases[] = {
        {"DVB-S 1/2 at 125 kS/s", {125'000, 1, true, 0, 0, 0x12}, 183},
        {"DVB-S2 QPSK 1/2 at 33 kS/s", Dvbs2(33'000, 4), 1670},
        {"DVB-S2 8PSK 8/9 at 27,500 kS/s: one tick", Dvbs2(27'500'000, 16, 3), Tick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t window = SilenceWindowMs(c.carrier, Tick);
        ASSERT_EQ(window, c.windowMs);
        const std::optional<StreamPace> pace =
            c.carrier.mode == 1 ? DvbsPace(c.carrier.symbolRate, c.carrier.dvbsCode)
                                : Dvbs2Pace(c.carrier.symbolRate, c.carrier.modcod, c.carrier.frame);
        ASSERT_TRUE(pace);
        const auto perTick = uint32_t(pace->bitRate / 8 * Tick / 1000); // at least a block a tick at 125 kS/s
        Ticks r;
        for (int t = 0; t < 50; ++t)
            r.tick(std::max(perTick, Block), window);
        ASSERT_TRUE(r.lampOn);
        const int heldTicks = int(std::max<uint32_t>(3 * window, 1000) / Tick);
        uint64_t kept = 0;
        for (int t = 0; t < heldTicks; ++t) {
            r.tickApart(0, perTick, window);
            kept += perTick;
        }
        EXPECT_EQ(r.falls, 0) << "the lamp fell while the channel received";
        r.tickApart(uint32_t(kept), perTick, window);
        EXPECT_TRUE(r.lampOn);
        int ticks = 0;
        while (r.lampOn && ticks < 200) {
            r.tickApart(0, 0, window);
            ++ticks;
        }
        EXPECT_EQ(r.falls, 1);
        EXPECT_EQ(ticks, int((window + Tick - 1) / Tick)) << "the stream stopped";
    }
    // What reaches the channel counts as the reader's bytes do: 7 bytes in the window's ticks fall, 8 do not.
    for (const uint64_t trickle : {7u, 8u}) {
        Ticks r;
        r.tick(4000, 500);
        for (int i = 0; i < 5; ++i)
            r.tickApart(0, i == 2 ? trickle : 0, 500);
        EXPECT_EQ(r.falls, trickle <= 7 ? 1 : 0) << trickle;
    }
}

TEST(StreamRate, TricklesBelowEightBytesAWindowStillFall)
{
    // Under a window of 500 ms: 7 bytes in the window's ticks fall, 8 do not.
    for (const uint32_t trickle : {7u, 8u}) {
        Ticks r;
        r.tick(4000, 500);
        for (int i = 0; i < 5; ++i)
            r.tick(i == 2 ? trickle : 0, 500);
        EXPECT_EQ(r.falls, trickle <= 7 ? 1 : 0) << trickle;
    }
}

} // namespace
} // namespace ondrel::testing
