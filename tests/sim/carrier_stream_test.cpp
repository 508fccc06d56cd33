// The simulated carrier's stream on channel B: it flows at the carrier's useful bit rate while the
// stream is locked and the output is not held in reset, and not otherwise.
#include "carrier_board.h"

#include "sim/board.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

constexpr double defaultRate = 363'016.6; // bit/s of the default carrier

// The stream as it reaches the chip: without the USB transfers' pacing, every byte that came is counted.
struct DefaultCarrier : CarrierBoard {
    DefaultCarrier() : CarrierBoard(5, {sim::CarrierSetup{}}) { channel().setUsbPacing(false); }
    sim::ChannelB& channel() { return library->board().bridge(0).channelB(); }
    // Bytes that arrive in `seconds` from an empty queue.
    uint32_t arriving(double seconds)
    {
        EXPECT_TRUE(channel().purgeRx());
        clock.advance(static_cast<int64_t>(seconds * 1e6));
        uint32_t n = 0;
        EXPECT_TRUE(channel().queueStatus(n));
        return n;
    }
    bool lock()
    {
        const bool set = tune(1'255'000) && symbolRate(250'000) && search();
        waitForLock(250'000);
        return set && model().state().streamLocked;
    }
};

TEST(SimCarrierStream, FlowsAtTheUsefulRateOnlyWhileTheStreamIsLocked)
{
    DefaultCarrier b;
    EXPECT_EQ(b.arriving(2), 0u) << "no lock, no stream";
    ASSERT_TRUE(b.lock());
    EXPECT_NEAR(b.arriving(10), defaultRate / 8 * 10, defaultRate / 8 * 10 * 0.01);

    // The output held in reset (TSCFGH bit 0), then let go: it starts again with a whole packet.
    uint8_t tscfgh = 0;
    ASSERT_TRUE(b.demod->ReadPath(0xF572, tscfgh));
    ASSERT_TRUE(b.demod->WritePath(0xF572, tscfgh | 0x01));
    EXPECT_EQ(b.arriving(1), 0u);
    ASSERT_TRUE(b.demod->WritePath(0xF572, tscfgh));
    EXPECT_NEAR(b.arriving(1), defaultRate / 8, defaultRate / 8 * 0.01);
    std::vector<uint8_t> bytes(188 * 8);
    uint32_t got = 0;
    ASSERT_TRUE(b.channel().read(bytes.data(), static_cast<uint32_t>(bytes.size()), got));
    ASSERT_EQ(got, bytes.size());
    for (size_t i = 0; i < bytes.size(); i += 188)
        EXPECT_EQ(bytes[i], 0x47) << i;

    // A stopped demodulator sends nothing.
    ASSERT_TRUE(b.demod->WritePath(0xF416, 0x1C));
    EXPECT_EQ(b.arriving(1), 0u);
}

TEST(SimCarrierStream, AReadWaitsForTheStreamThatIsComing)
{
    DefaultCarrier b;
    ASSERT_TRUE(b.tune(1'255'000) && b.symbolRate(250'000) && b.search());
    // The read time-out covers the lock (10 ms + 60,000 symbols = 250 ms) and 1316 bytes after it.
    ASSERT_TRUE(b.channel().setTimeouts(1000, 1000));
    const int64_t start = b.clock.nowMicros();
    std::vector<uint8_t> block(1316);
    uint32_t got = 0;
    ASSERT_TRUE(b.channel().read(block.data(), 1316, got));
    EXPECT_EQ(got, 1316u);
    EXPECT_LT(b.clock.nowMicros() - start, 400'000);
}

TEST(SimCarrierStream, WithoutACarrierChannelBRunsFree)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].carriers.clear();
    StartedFrontEnd b(s);
    sim::ChannelB& channel = b.library->board().bridge(0).channelB();
    channel.setUsbPacing(false);
    EXPECT_FALSE(b.frontEnd().carrier);
    ASSERT_TRUE(channel.purgeRx());
    b.clock.advance(1'000'000);
    uint32_t n = 0;
    ASSERT_TRUE(channel.queueStatus(n));
    EXPECT_EQ(n, s.bridges[0].tsByteRate);
}

} // namespace
} // namespace ondrel::testing

namespace ondrel::testing {
namespace {

TEST(SimCarrierStream, AnOutageStopsTheStreamAtItsStartAfterTheWholePacket)
{
    sim::CarrierSetup c;
    c.outages = {{3'000'000, 500'000}};
    CarrierBoard b(5, {c});
    sim::ChannelB& channel = b.library->board().bridge(0).channelB();
    channel.setUsbPacing(false);
    ASSERT_TRUE(b.tune(1'255'000) && b.symbolRate(250'000) && b.search());
    const int64_t start = b.model().startMicros();
    b.clock.advance(start + 2'000'000 - b.clock.nowMicros());
    ASSERT_TRUE(b.model().state().streamLocked);
    ASSERT_TRUE(channel.purgeRx());
    b.clock.advance(1'200'000); // 0.2 s into the outage
    uint32_t n = 0;
    ASSERT_TRUE(channel.queueStatus(n));
    const double bytesPerSecond = c.usefulBitRate() / 8;
    EXPECT_NEAR(n, bytesPerSecond, 188.0) << "the second before the outage, none of it";
    // The stream stops after a whole packet.
    std::vector<uint8_t> bytes(n);
    uint32_t got = 0;
    ASSERT_TRUE(channel.read(bytes.data(), n, got));
    ASSERT_EQ(got, n);
    EXPECT_EQ(bytes[n - 188], 0x47);
}

} // namespace
} // namespace ondrel::testing
