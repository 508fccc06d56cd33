#include "ftdi_receive_queue.h"

#include "hardware/clock.h"

#include <algorithm>
#include <cstring>

namespace ondrel::d2xx {

namespace {
// Pause between two polls that brought nothing while a read waits for its bytes.
constexpr int64_t idlePollMicros = 1000;
} // namespace

ReceiveQueue::ReceiveQueue(Poll poll, uint32_t capacity) : poll_(std::move(poll)), ring_(capacity) {}

Status ReceiveQueue::bytesWaiting(uint32_t& bytes)
{
    const uint32_t capacity = static_cast<uint32_t>(ring_.size());
    if (!stopped_ && size_ < capacity) {
        // Poll into the free stretch after the newest byte; what does not fit comes with the next poll.
        const uint32_t tail = (head_ + size_) % capacity;
        const uint32_t room = tail >= head_ ? capacity - tail : head_ - tail;
        uint32_t got = 0;
        const Status st = poll_(ring_.data() + tail, room, got);
        size_ += std::min(got, room);
        if (st != status::ok)
            return st;
    }
    bytes = size_;
    return status::ok;
}

uint32_t ReceiveQueue::take(uint8_t* out, uint32_t n)
{
    const uint32_t capacity = static_cast<uint32_t>(ring_.size());
    const uint32_t count = std::min(n, size_);
    const uint32_t first = std::min(count, capacity - head_);
    std::memcpy(out, ring_.data() + head_, first);
    std::memcpy(out + first, ring_.data(), count - first);
    head_ = (head_ + count) % capacity;
    size_ -= count;
    return count;
}

Status ReceiveQueue::read(uint8_t* out, uint32_t n, uint32_t& got)
{
    got = take(out, n);
    if (got == n || stopped_)
        return status::ok;

    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + int64_t{readTimeoutMs_} * 1000;
    for (;;) {
        uint32_t polled = 0;
        const Status st = poll_(out + got, n - got, polled);
        got += std::min(polled, n - got);
        if (st != status::ok || got == n || clock.nowMicros() >= deadline)
            return st;
        if (polled == 0)
            clock.sleepMicros(idlePollMicros);
    }
}

} // namespace ondrel::d2xx
