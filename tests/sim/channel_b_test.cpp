#include "sim/board.h"
#include "sim/channel_b.h"
#include "sim/ts_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>

using namespace ondrel::sim;

namespace {

class ManualTime final : public Time {
public:
    int64_t now = 0;
    int64_t nowMicros() override { return now; }
    void sleepMicros(int64_t us) override { now += us; }
};

std::vector<uint8_t> counting(size_t n)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t{0});
    return v;
}

} // namespace

TEST(SimChannelB, BytesArriveAtTheSetRateInOrder)
{
    ManualTime t;
    ChannelB b(t, counting(1000), 100'000); // 100 bytes per ms
    uint32_t queued = 0;
    ASSERT_TRUE(b.queueStatus(queued));
    EXPECT_EQ(queued, 0u);
    t.now += 3'000;
    ASSERT_TRUE(b.queueStatus(queued));
    EXPECT_EQ(queued, 300u);
    t.now += 5; // half a byte: not there yet
    ASSERT_TRUE(b.queueStatus(queued));
    EXPECT_EQ(queued, 300u);
    t.now += 5;
    ASSERT_TRUE(b.queueStatus(queued));
    EXPECT_EQ(queued, 301u);

    std::vector<uint8_t> got(301);
    uint32_t n = 0;
    ASSERT_TRUE(b.read(got.data(), 301, n));
    ASSERT_EQ(n, 301u);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(got[i], static_cast<uint8_t>(i));
}

TEST(SimChannelB, ReadWaitsUpToItsTimeOutOnTheClock)
{
    ManualTime t;
    ChannelB b(t, counting(1000), 100'000);
    ASSERT_TRUE(b.setTimeouts(100, 100));
    std::vector<uint8_t> buf(1316);
    uint32_t n = 0;
    ASSERT_TRUE(b.read(buf.data(), 1316, n)); // 13.16 ms of stream
    EXPECT_EQ(n, 1316u);
    EXPECT_GE(t.now, 13'160);
    EXPECT_LT(t.now, 14'000);

    ChannelB slow(t, counting(1000), 1'000); // 1 byte per ms: a 100 ms time-out brings 100 bytes
    ASSERT_TRUE(slow.setTimeouts(100, 100));
    const int64_t start = t.now;
    ASSERT_TRUE(slow.read(buf.data(), 1316, n));
    EXPECT_EQ(t.now - start, 100'000);
    EXPECT_EQ(n, 100u);
}

TEST(SimChannelB, PurgeEmptiesTheQueueAndStreamingGoesOn)
{
    ManualTime t;
    ChannelB b(t, counting(256), 1'000'000);
    t.now += 100; // 100 bytes
    ASSERT_TRUE(b.purgeRx());
    uint32_t queued = 1;
    ASSERT_TRUE(b.queueStatus(queued));
    EXPECT_EQ(queued, 0u);
    t.now += 10;
    uint8_t buf[10];
    uint32_t n = 0;
    ASSERT_TRUE(b.read(buf, 10, n));
    ASSERT_EQ(n, 10u);
    EXPECT_EQ(buf[0], 100); // the purged bytes are gone, the stream continues after them
}

TEST(SimChannelB, StoppedInTaskAndFullQueueLoseBytes)
{
    ManualTime t;
    ChannelB b(t, counting(256), 1'000'000, 64);
    ASSERT_TRUE(b.stopInTask());
    t.now += 50;
    ASSERT_TRUE(b.restartInTask());
    uint32_t queued = 0;
    ASSERT_TRUE(b.queueStatus(queued));
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(b.bytesLost(), 50u);
    t.now += 100; // only 64 fit
    ASSERT_TRUE(b.queueStatus(queued));
    EXPECT_EQ(queued, 64u);
    EXPECT_EQ(b.bytesLost(), 86u);
    uint8_t buf[64];
    uint32_t n = 0;
    ASSERT_TRUE(b.read(buf, 64, n));
    EXPECT_EQ(buf[0], 50);
    EXPECT_EQ(buf[63], 113);
}

// The running count of what reached the channel: every byte that arrived while the in-task ran, read or
// not, kept or lost to a full queue; nothing while it is stopped; not counted for a source without a rate.
TEST(SimChannelB, BytesThatReachTheChannelAreCountedWhetherReadOrNot)
{
    ManualTime t;
    ChannelB b(t, counting(256), 1'000'000, 64); // a byte a microsecond
    uint64_t arrived = 0;
    bool counted = false;
    t.now += 100; // 64 kept, 36 lost
    ASSERT_TRUE(b.bytesArrived(arrived, counted));
    EXPECT_TRUE(counted);
    EXPECT_EQ(arrived, 100u);
    uint8_t buf[64];
    uint32_t n = 0;
    ASSERT_TRUE(b.read(buf, 64, n));
    ASSERT_TRUE(b.stopInTask());
    t.now += 50;
    ASSERT_TRUE(b.restartInTask());
    t.now += 10;
    ASSERT_TRUE(b.bytesArrived(arrived, counted));
    EXPECT_EQ(arrived, 110u);

    ChannelB unlimited(t, counting(256), 0);
    ASSERT_TRUE(unlimited.bytesArrived(arrived, counted));
    EXPECT_FALSE(counted);
    b.unplug();
    EXPECT_FALSE(b.bytesArrived(arrived, counted));
}

// The simulated board's channel as the program sees it through USB: in 4 KiB transfers (4,080 bytes)
// while the stream fills packets faster than the latency timer runs out, in what one latency period
// brought otherwise.
TEST(SimChannelB, WithUsbPacingTheStreamComesInTransfers)
{
    struct Case {
        uint64_t rate;  // bytes per second
        uint8_t latencyMs;
        int64_t at;     // microseconds from the start
        uint32_t readable;
    };
    for (const Case c : {
             Case{8'000'000, 2, 509, 0},       // seven packets of the first transfer have gone
             Case{8'000'000, 2, 510, 4080},    // the eighth fills it
             Case{8'000'000, 2, 1'020, 8160},
             Case{45'000, 2, 1'999, 0},        // the default carrier's rate: a short transfer...
             Case{45'000, 2, 2'000, 90},       // ...each time the latency timer runs out
             Case{45'000, 2, 10'000, 450},
             Case{45'000, 16, 90'000, 0},      // with the chip's own 16 ms, full packets, 4 KiB at a time
             Case{45'000, 16, 90'667, 4080},
         }) {
        SCOPED_TRACE(::testing::Message() << c.rate << " B/s, " << int(c.latencyMs) << " ms, at " << c.at);
        ManualTime t;
        ChannelB b(t, counting(100'000), c.rate);
        b.setUsbPacing(true);
        ASSERT_TRUE(b.setLatencyTimer(c.latencyMs));
        t.now = c.at;
        uint32_t queued = 0;
        ASSERT_TRUE(b.queueStatus(queued));
        EXPECT_EQ(queued, c.readable);
    }
}

// A read that must wait sleeps until the transfer bringing its bytes has come back, and at least 2 ms,
// as the driver's reads do: at 8 MB/s the reader wakes every 2 ms (a dozen blocks each time), not for
// every read.
TEST(SimChannelB, WithUsbPacingAReaderWakesEveryTwoMillisecondsAtMost)
{
    // A clock that counts the waits.
    struct CountingTime final : Time {
        int64_t now = 0;
        int sleeps = 0;
        int64_t nowMicros() override { return now; }
        void sleepMicros(int64_t us) override
        {
            now += us;
            ++sleeps;
        }
    };
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced);
        CountingTime t;
        ChannelB b(t, counting(100'000), 8'000'000);
        b.setUsbPacing(paced);
        ASSERT_TRUE(b.setLatencyTimer(2));
        ASSERT_TRUE(b.setTimeouts(100, 100));
        std::vector<uint8_t> block(1316);
        for (int i = 0; i < 93; ++i) { // 122,388 bytes: 15.3 ms of stream
            uint32_t n = 0;
            ASSERT_TRUE(b.read(block.data(), 1316, n));
            ASSERT_EQ(n, 1316u);
            ASSERT_EQ(block[0], uint8_t(i * 1316 % 100'000 % 256));
        }
        EXPECT_EQ(t.sleeps, paced ? 8 : 93);
        EXPECT_GE(t.now, 15'290); // the stream's own time: nothing comes early
    }
}

TEST(SimChannelB, WithUsbPacingAReadEndsBeforeBytesLostAndTheNextSaysHowMany)
{
    ManualTime t;
    ChannelB b(t, counting(100'000), 8'000'000, 8160); // a ring of two transfers
    b.setUsbPacing(true);
    ASSERT_TRUE(b.setLatencyTimer(2));
    t.now = 2'000; // 16,000 bytes: the ring keeps 8,160, the rest is lost
    std::vector<uint8_t> got(10'000);
    uint32_t n = 0;
    ondrel::d2xx::StreamGap gap;
    ASSERT_TRUE(b.read(got.data(), 10'000, n, gap));
    EXPECT_EQ(n, 8160u);
    EXPECT_EQ(gap.bytes, 0u);
    EXPECT_EQ(b.bytesLost(), 7840u);
    t.now = 3'000; // 8,000 more, of which one transfer has come back
    ASSERT_TRUE(b.read(got.data(), 10'000, n, gap));
    EXPECT_EQ(n, 4080u);
    EXPECT_EQ(gap.bytes, 7840u);
    EXPECT_FALSE(gap.estimated);
    EXPECT_EQ(got[0], uint8_t(16'000 % 256)); // the stream goes on after the bytes lost
    ASSERT_TRUE(b.read(got.data(), 10'000, n, gap));
    EXPECT_EQ(gap.bytes, 0u); // said once
}

TEST(SimChannelB, AnUnpluggedChannelFailsEveryCall)
{
    ManualTime t;
    ChannelB b(t, counting(256), 1'000'000);
    b.unplugAt(1'000);
    uint32_t queued = 0;
    EXPECT_TRUE(b.queueStatus(queued));
    t.now = 1'000;
    uint8_t buf[4];
    uint32_t n = 0;
    EXPECT_FALSE(b.queueStatus(queued));
    EXPECT_FALSE(b.read(buf, 4, n));
    EXPECT_FALSE(b.purgeRx());
    EXPECT_FALSE(b.stopInTask());
    EXPECT_FALSE(b.restartInTask());
    EXPECT_FALSE(b.setTimeouts(100, 100));
}

TEST(SimBoard, TheTimedUnplugTakesTheWholeBridge)
{
    ManualTime t;
    Scenario s = defaultScenario();
    s.bridges[0].unplugAtMicros = 100'000;
    std::string error;
    auto board = Board::create(t, s, error);
    ASSERT_TRUE(board) << error;
    Bridge& bridge = board->bridge(0);
    uint32_t n = 0;
    EXPECT_TRUE(bridge.channelA().queueStatus(n));
    EXPECT_TRUE(bridge.channelB().queueStatus(n));
    t.now = 100'000;
    EXPECT_TRUE(bridge.channelA().gone());
    EXPECT_TRUE(bridge.channelB().gone());
    EXPECT_FALSE(bridge.channelA().queueStatus(n));
    const uint8_t command[] = {0x81};
    EXPECT_FALSE(bridge.channelA().write(command, 1));
    EXPECT_FALSE(bridge.channelB().queueStatus(n));
}

TEST(SimBoard, ACarrierStreamItCannotPlayIsRefusedWithTheReason)
{
    const auto noPcr = std::filesystem::temp_directory_path() / "ondrel_carrier_no_pcr.ts";
    const std::vector<uint8_t> generated = generateTestStream();
    std::ofstream(noPcr, std::ios::binary).write(reinterpret_cast<const char*>(generated.data()),
                                                 static_cast<std::streamsize>(generated.size()));
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/clip.ts", "[carrier2] ts_file: cannot read /nonexistent/clip.ts"},
        {noPcr.string(), "[carrier2] ts_file: the clip has fewer than two PCRs"},
    };
    for (const auto& [file, reason] : cases) {
        ManualTime t;
        Scenario s = defaultScenario();
        s.bridges[0].carriers[0].index = 2;
        s.bridges[0].carriers[0].tsFile = file;
        std::string error;
        EXPECT_FALSE(Board::create(t, s, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    std::filesystem::remove(noPcr);
}

TEST(SimTestStream, IsWholePacketsWithSyncBytesAndValidTables)
{
    const auto ts = generateTestStream(7 * 8);
    ASSERT_EQ(ts.size(), 7u * 8 * 188);
    for (size_t i = 0; i < ts.size(); i += 188)
        ASSERT_EQ(ts[i], 0x47) << i;
    // The PAT section's CRC checks out (CRC over the section including its CRC gives 0).
    const uint8_t* pat = ts.data() + 5;
    const size_t length = 3 + (((pat[1] & 0x0F) << 8) | pat[2]);
    EXPECT_EQ(crc32Mpeg(pat, length), 0u);
}
