#include "hardware/clock.h"
#include "hardware/d2xx/ftdi_receive_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>

using namespace ondrel;
using namespace ondrel::d2xx;

namespace {

// A device whose answers to successive polls are queued by the test: each answer is some bytes,
// or a failure status. With no answer left, a poll brings nothing.
struct FakeDevice {
    struct Answer {
        std::vector<uint8_t> bytes;
        Status failure = status::ok;
    };
    std::deque<Answer> answers;
    int polls = 0;
    uint8_t next = 0;

    void send(size_t n)
    {
        Answer a;
        for (size_t i = 0; i < n; ++i)
            a.bytes.push_back(next++);
        answers.push_back(std::move(a));
    }
    void fail(Status st) { answers.push_back({{}, st}); }

    // Delivers as much of the next answer as fits; the rest stays for the next poll, as the chip
    // keeps what was not fetched.
    Status poll(uint8_t* buffer, uint32_t capacity, uint32_t& got)
    {
        ++polls;
        got = 0;
        if (answers.empty())
            return status::ok;
        Answer& a = answers.front();
        if (a.failure != status::ok) {
            const Status st = a.failure;
            answers.pop_front();
            return st;
        }
        got = static_cast<uint32_t>(std::min<size_t>(capacity, a.bytes.size()));
        std::copy_n(a.bytes.begin(), got, buffer);
        a.bytes.erase(a.bytes.begin(), a.bytes.begin() + got);
        if (a.bytes.empty())
            answers.pop_front();
        return status::ok;
    }
};

struct ReceiveQueueTest : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    FakeDevice device;

    ReceiveQueue make(uint32_t capacity = ReceiveQueue::defaultCapacity)
    {
        return ReceiveQueue([this](uint8_t* b, uint32_t c, uint32_t& g) { return device.poll(b, c, g); }, capacity);
    }

    static std::vector<uint8_t> counting(uint8_t from, size_t n)
    {
        std::vector<uint8_t> v(n);
        std::iota(v.begin(), v.end(), from);
        return v;
    }
};

} // namespace

TEST_F(ReceiveQueueTest, QueueStatusPollsOnceAndCountsWhatGathered)
{
    ReceiveQueue queue = make();
    device.send(100);
    device.send(50);
    uint32_t bytes = 0;
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 100u);
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 150u);
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 150u);
    EXPECT_EQ(device.polls, 3);
}

TEST_F(ReceiveQueueTest, ReadServesQueuedBytesFirstThenTheDeviceInOrder)
{
    ReceiveQueue queue = make();
    queue.setReadTimeout(100);
    device.send(10);
    uint32_t bytes = 0;
    queue.bytesWaiting(bytes);
    device.send(20);
    std::vector<uint8_t> out(25);
    uint32_t got = 0;
    ASSERT_EQ(queue.read(out.data(), 25, got), status::ok);
    EXPECT_EQ(got, 25u);
    EXPECT_EQ(out, counting(0, 25));
    // The rest of the device's answer is still there for the next read.
    ASSERT_EQ(queue.read(out.data(), 25, got), status::ok);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), counting(25, 5));
}

TEST_F(ReceiveQueueTest, ReadFromTheQueueAloneDoesNotPoll)
{
    ReceiveQueue queue = make();
    device.send(40);
    uint32_t bytes = 0;
    queue.bytesWaiting(bytes);
    std::vector<uint8_t> out(40);
    uint32_t got = 0;
    ASSERT_EQ(queue.read(out.data(), 40, got), status::ok);
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(device.polls, 1);
}

TEST_F(ReceiveQueueTest, ReadWaitsUpToItsTimeOutInVirtualTime)
{
    struct Case {
        uint32_t timeoutMs;
        int64_t waitedAtLeastUs, waitedAtMostUs;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{100, 100'000, 102'000}}) {
        ReceiveQueue queue = make();
        queue.setReadTimeout(c.timeoutMs);
        device.send(3);
        std::vector<uint8_t> out(10);
        uint32_t got = 0;
        const int64_t start = clock.nowMicros();
        ASSERT_EQ(queue.read(out.data(), 10, got), status::ok);
        const int64_t waited = clock.nowMicros() - start;
        EXPECT_EQ(got, 3u) << c.timeoutMs;
        EXPECT_GE(waited, c.waitedAtLeastUs) << c.timeoutMs;
        EXPECT_LE(waited, c.waitedAtMostUs) << c.timeoutMs;
        device.next = 0;
    }
}

TEST_F(ReceiveQueueTest, ReadEndsAsSoonAsItHasTheBytes)
{
    ReceiveQueue queue = make();
    queue.setReadTimeout(3000);
    device.send(4);
    device.answers.push_back({}); // an empty answer in between
    device.send(4);
    std::vector<uint8_t> out(8);
    uint32_t got = 0;
    const int64_t start = clock.nowMicros();
    ASSERT_EQ(queue.read(out.data(), 8, got), status::ok);
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(out, counting(0, 8));
    EXPECT_LT(clock.nowMicros() - start, 10'000);
}

TEST_F(ReceiveQueueTest, StoppedQueueDoesNotPullFromTheDevice)
{
    ReceiveQueue queue = make();
    queue.setReadTimeout(100);
    device.send(5);
    uint32_t bytes = 0;
    queue.bytesWaiting(bytes);
    queue.stop();
    device.send(5);
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 5u);
    std::vector<uint8_t> out(10);
    uint32_t got = 0;
    ASSERT_EQ(queue.read(out.data(), 10, got), status::ok);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(device.polls, 1);

    queue.restart();
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 5u);
    EXPECT_EQ(device.polls, 2);
}

TEST_F(ReceiveQueueTest, FailuresReachTheCallerAndKeepWhatArrived)
{
    ReceiveQueue queue = make();
    queue.setReadTimeout(100);
    device.send(6);
    device.fail(status::ioError);
    std::vector<uint8_t> out(10);
    uint32_t got = 0;
    EXPECT_EQ(queue.read(out.data(), 10, got), status::ioError);
    EXPECT_EQ(got, 6u);

    device.send(2);
    uint32_t bytes = 0;
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    device.fail(status::ioError);
    EXPECT_EQ(queue.bytesWaiting(bytes), status::ioError);
    EXPECT_EQ(queue.size(), 2u);
}

TEST_F(ReceiveQueueTest, FullQueueStopsPullingAndWrapsWithoutLoss)
{
    ReceiveQueue queue = make(16);
    device.send(40);
    uint32_t bytes = 0;
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 16u);
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(device.polls, 1); // full: nothing asked

    // Read and refill across the end of the ring; the bytes come out in order.
    std::vector<uint8_t> all;
    std::vector<uint8_t> out(16);
    for (int round = 0; round < 6; ++round) {
        uint32_t got = 0;
        ASSERT_EQ(queue.read(out.data(), 7, got), status::ok);
        all.insert(all.end(), out.begin(), out.begin() + got);
        queue.bytesWaiting(bytes);
        queue.bytesWaiting(bytes);
    }
    while (queue.size()) {
        uint32_t got = 0;
        queue.read(out.data(), 16, got);
        all.insert(all.end(), out.begin(), out.begin() + got);
    }
    EXPECT_EQ(all, counting(0, 40));
}

TEST_F(ReceiveQueueTest, ClearDropsQueuedBytes)
{
    ReceiveQueue queue = make();
    device.send(9);
    uint32_t bytes = 0;
    queue.bytesWaiting(bytes);
    queue.clear();
    ASSERT_EQ(queue.bytesWaiting(bytes), status::ok);
    EXPECT_EQ(bytes, 0u);
}
