/*
 * Checks the ReceiveQueue that sits between a program's reads and a device that delivers whole
 * packets. The queue gets its bytes through a pull callback, which the fixture connects to
 * FakeDevice; bytes pass from arrivals to ready when their time comes, and from there through a
 * pull into the queue. Queue, device and tests share one virtual clock, so waits can be measured
 * exactly without real delay. Bytes are numbered as they are scheduled, so a lost, repeated or
 * reordered byte shows up in the data.
 */
#include "hardware/clock.h"
#include "hardware/d2xx/ftdi_receive_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>

using namespace ondrel;
using namespace ondrel::d2xx;

namespace {

constexpr uint32_t kPacketData = 10; // data bytes per packet of this fake device

// A device whose bytes arrive at times the test chooses. A pull asks for whole packets: it takes what
// has arrived, up to the packets asked for, and waits (on the virtual clock) for the first byte when
// nothing is there, up to its time-out.
struct FakeDevice {
    struct Arrival {
        int64_t at;
        std::vector<uint8_t> bytes;
    };
    struct Call {
        uint32_t want, timeoutMs;
    };
    Clock* clock;
    std::deque<Arrival> arrivals;
    std::deque<uint8_t> ready;
    std::vector<Call> calls;
    Status failure = status::ok; // the next pull fails after delivering
    // Backs the span that pull() hands out, which therefore holds good only until the next pull.
    std::vector<uint8_t> buffer;
    uint8_t next = 0;

    // Schedules n bytes relative to the current virtual time. Calls must be made in order of
    // arrival time, since collect() looks only at the front and a later arrival there would hold
    // back an earlier one behind it.
    void arrive(size_t n, int64_t afterMicros = 0)
    {
        Arrival a{clock->nowMicros() + afterMicros, {}};
        for (size_t i = 0; i < n; ++i)
            a.bytes.push_back(next++);
        arrivals.push_back(std::move(a));
    }

    void collect()
    {
        while (!arrivals.empty() && arrivals.front().at <= clock->nowMicros()) {
            ready.insert(ready.end(), arrivals.front().bytes.begin(), arrivals.front().bytes.end());
            arrivals.pop_front();
        }
    }

    Status pull(uint32_t want, uint32_t timeoutMs, std::span<const uint8_t>& data)
    {
        calls.push_back({want, timeoutMs});
        // Widened before multiplying, because a 32-bit product would wrap for time-outs above
        // about 4.29 million ms.
        const int64_t deadline = clock->nowMicros() + int64_t{timeoutMs} * 1000;
        collect();
        // Bytes already there are returned at once, even if fewer than asked for. Otherwise the
        // clock moves to the first arrival if that is within the deadline, or else through the
        // whole time-out.
        if (ready.empty() && !arrivals.empty() && arrivals.front().at <= deadline) {
            clock->sleepMicros(arrivals.front().at - clock->nowMicros());
            collect();
        } else if (ready.empty()) {
            clock->sleepMicros(deadline - clock->nowMicros());
        }
        // Rounds up to whole packets: a want of 15 gives (15 + 9) / 10 = 2 packets, so up to 20
        // bytes. The queue must therefore cope with more bytes than it asked for.
        const size_t limit = size_t{(want + kPacketData - 1) / kPacketData} * kPacketData;
        buffer.assign(ready.begin(), ready.begin() + static_cast<ptrdiff_t>(std::min(limit, ready.size())));
        ready.erase(ready.begin(), ready.begin() + static_cast<ptrdiff_t>(buffer.size()));
        data = buffer;
        // Reports a set failure once and resets it, so the following pull succeeds again.
        return std::exchange(failure, status::ok);
    }
};

struct ReceiveQueueTest : ::testing::Test {
    // Declared first because the members below use it; it is also destroyed last, after the
    // ScopedClock that refers to it.
    VirtualClock clock;
    ScopedClock installed{clock};
    FakeDevice device{&clock};

    ReceiveQueue make(uint32_t capacity = ReceiveQueue::defaultCapacity)
    {
        // The callback reaches the device through the fixture, so a test may assign a new
        // FakeDevice without breaking the link.
        return ReceiveQueue([this](uint32_t w, uint32_t t, std::span<const uint8_t>& d) { return device.pull(w, t, d); },
                            kPacketData, capacity);
    }

    static std::vector<uint8_t> counting(uint8_t from, size_t n)
    {
        std::vector<uint8_t> v(n);
        std::iota(v.begin(), v.end(), from);
        return v;
    }
};

} // namespace

TEST_F(ReceiveQueueTest, QueueStatusMakesOneShortReadOfOnePacket)
{
    ReceiveQueue queue = make();
    device.arrive(35);
    uint32_t bytes = 0;
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, kPacketData);
    // Each status call adds one packet to what is queued, so of the 35 bytes 10 and then 20 are
    // reported, and 15 are still with the device.
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 2 * kPacketData);
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0].want, 1u);
    EXPECT_EQ(device.calls[0].timeoutMs, ReceiveQueue::pollTimeoutMs);

    // Nothing more on its way: the call returns after the short time-out, not when data comes.
    device.ready.clear();
    // Due in 3 s, far beyond the poll's time-out, so the count stays at 20.
    device.arrive(50, 3'000'000);
    const int64_t start = clock.nowMicros();
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 2 * kPacketData);
    EXPECT_LE(clock.nowMicros() - start, int64_t{ReceiveQueue::pollTimeoutMs} * 1000);
}

TEST_F(ReceiveQueueTest, ReadServesTheQueueFirstAndAsksTheDeviceOnlyForWhatIsMissing)
{
    ReceiveQueue queue = make();
    queue.setReadTimeout(100);
    device.arrive(60);
    uint32_t bytes = 0;
    queue.bytesWaiting(bytes); // 0..9 queued
    std::vector<uint8_t> out(25);
    uint32_t got = 0;
    ASSERT_EQ(queue.read(out.data(), 25, got), status::ok);
    EXPECT_EQ(got, 25u);
    EXPECT_EQ(out, counting(0, 25));
    // The first call came from bytesWaiting(), so the read made a single pull.
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[1].want, 15u); // two packets: 10..29; 25..29 stay queued
    EXPECT_EQ(queue.size(), 5u);

    // A read the queue can serve asks the device nothing.
    ASSERT_EQ(queue.read(out.data(), 5, got), status::ok);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), counting(25, 5));
    EXPECT_EQ(device.calls.size(), 2u);
}

TEST_F(ReceiveQueueTest, ReadNeverWaitsLongerThanItsTimeOut)
{
    struct Case {
        const char* name;
        uint32_t timeoutMs;
        int64_t arrivesAfterUs; // the rest of the bytes; -1 never
        uint32_t got;
        int64_t waitedAtMostUs;
    };
    // Three bytes are there at the start and seven may follow. The first pull returns the three
    // without waiting, so the time-out has to cover the whole read: with the rest due at 150 ms,
    // the read gives up at 100 ms with 3 bytes.
    const Case cases[] = {
        {"time-out 0: one short read", 0, -1, 3, 1'000},
        {"nothing more comes", 100, -1, 3, 100'000},
        {"the rest comes in time", 100, 40'000, 10, 40'000},
        {"the rest comes too late", 100, 150'000, 3, 100'000},
        {"a time-out below a millisecond's step", 7, -1, 3, 7'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device numbers its bytes from 0 again, as the comparison below needs. The clock is
        // not reset between cases, hence the start time taken for each.
        device = FakeDevice{&clock};
        ReceiveQueue queue = make();
        queue.setReadTimeout(c.timeoutMs);
        device.arrive(3);
        if (c.arrivesAfterUs >= 0)
            device.arrive(7, c.arrivesAfterUs);
        std::vector<uint8_t> out(10);
        uint32_t got = 0;
        const int64_t start = clock.nowMicros();
        ASSERT_EQ(queue.read(out.data(), 10, got), status::ok);
        EXPECT_EQ(got, c.got);
        EXPECT_LE(clock.nowMicros() - start, c.waitedAtMostUs);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + got), counting(0, got));
    }
}

TEST_F(ReceiveQueueTest, StoppedQueueDoesNotPullFromTheDevice)
{
    ReceiveQueue queue = make();
    queue.setReadTimeout(100);
    device.arrive(30);
    uint32_t bytes = 0;
    queue.bytesWaiting(bytes);
    // At this point 10 bytes are queued and 20 are ready in the device; only the queued ones may
    // be served until restart().
    queue.stop();
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, kPacketData);
    std::vector<uint8_t> out(20);
    uint32_t got = 0;
    // A short read is not an error: status ok, with 10 of the 20 bytes.
    ASSERT_EQ(queue.read(out.data(), 20, got), status::ok);
    EXPECT_EQ(got, kPacketData);
    EXPECT_EQ(device.calls.size(), 1u);

    queue.restart();
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    // The read above emptied the queue, so this is one newly pulled packet, not an addition to the
    // old count.
    EXPECT_EQ(bytes, kPacketData);
    EXPECT_EQ(device.calls.size(), 2u);
}

TEST_F(ReceiveQueueTest, FailuresReachTheCallerAndKeepWhatArrived)
{
    ReceiveQueue queue = make();
    queue.setReadTimeout(100);
    device.arrive(6);
    // The next pull delivers its 6 bytes and reports the error along with them, so read() has to
    // pass on both.
    device.failure = status::ioError;
    std::vector<uint8_t> out(10);
    uint32_t got = 0;
    EXPECT_EQ(queue.read(out.data(), 10, got), status::ioError);
    EXPECT_EQ(got, 6u);

    device.arrive(2);
    device.failure = status::ioError;
    uint32_t bytes = 0;
    EXPECT_EQ(queue.bytesWaiting(bytes), status::ioError);
    // The 2 bytes that came with the failed poll are queued for a later read.
    EXPECT_EQ(queue.size(), 2u);
}

TEST_F(ReceiveQueueTest, FullQueueStopsPullingAndWrapsWithoutLoss)
{
    // Room for two packets of 10 but not three: after two polls only 5 places are free.
    ReceiveQueue queue = make(25);
    device.arrive(80);
    uint32_t bytes = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 20u);
    EXPECT_EQ(device.calls.size(), 2u); // no room for a third packet: not asked

    // Read and refill across the end of the ring; the bytes come out in order.
    std::vector<uint8_t> all;
    std::vector<uint8_t> out(25);
    // Reads of 7 do not match the packet size, so the fill level varies: the first read leaves 13
    // queued and a packet fits, the second leaves 16 with 9 places free, and the poll has to wait
    // for the next round.
    while (all.size() < 80) {
        uint32_t got = 0;
        ASSERT_EQ(queue.read(out.data(), 7, got), status::ok);
        // Ends the test when a read brings nothing, since the loop would otherwise never finish.
        ASSERT_GT(got, 0u);
        all.insert(all.end(), out.begin(), out.begin() + got);
        queue.bytesWaiting(bytes);
    }
    EXPECT_EQ(all, counting(0, 80));
}

TEST_F(ReceiveQueueTest, ClearDropsQueuedBytes)
{
    ReceiveQueue queue = make();
    device.arrive(9);
    uint32_t bytes = 0;
    // Takes all 9 bytes from the device, so the size of 0 below is the work of clear().
    queue.bytesWaiting(bytes);
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
}
