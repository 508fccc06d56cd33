#include "ftdi_receive_queue.h"

#include "hardware/clock.h"

#include <algorithm>
#include <cstring>

namespace ondrel::d2xx {

ReceiveQueue::ReceiveQueue(Pull pull, uint32_t packetData, uint32_t capacity)
    : pull_(std::move(pull)), packetData_(packetData), ring_(std::max(capacity, packetData))
{
}

Status ReceiveQueue::bytesWaiting(uint32_t& bytes)
{
    const uint32_t room = static_cast<uint32_t>(ring_.size()) - size_;
    if (!stopped_ && room >= packetData_) {
        std::span<const uint8_t> data;
        const Status st = pull_(1, pollTimeoutMs, data);
        append(data.data(), static_cast<uint32_t>(data.size()));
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

void ReceiveQueue::append(const uint8_t* data, uint32_t n)
{
    const uint32_t capacity = static_cast<uint32_t>(ring_.size());
    n = std::min(n, capacity - size_); // callers leave room for what one pull brings
    const uint32_t tail = (head_ + size_) % capacity;
    const uint32_t first = std::min(n, capacity - tail);
    std::memcpy(ring_.data() + tail, data, first);
    std::memcpy(ring_.data(), data + first, n - first);
    size_ += n;
}

Status ReceiveQueue::pullInto(uint8_t* out, uint32_t n, uint32_t& got, uint32_t timeoutMs)
{
    std::span<const uint8_t> data;
    const Status st = pull_(n - got, timeoutMs, data);
    const uint32_t used = std::min(static_cast<uint32_t>(data.size()), n - got);
    std::memcpy(out + got, data.data(), used);
    got += used;
    append(data.data() + used, static_cast<uint32_t>(data.size()) - used);
    return st;
}

Status ReceiveQueue::read(uint8_t* out, uint32_t n, uint32_t& got)
{
    got = take(out, n);
    if (got == n || stopped_)
        return status::ok;
    // The queue is empty now: what a pull brings beyond the bytes asked for fits.
    if (readTimeoutMs_ == 0)
        return pullInto(out, n, got, pollTimeoutMs);

    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + int64_t{readTimeoutMs_} * 1000;
    for (;;) {
        // Whole milliseconds only (the USB time-out's unit), so the read never outlasts its time-out.
        const int64_t left = (deadline - clock.nowMicros()) / 1000;
        if (left < 1)
            return status::ok;
        const Status st = pullInto(out, n, got, static_cast<uint32_t>(left));
        if (st != status::ok || got == n)
            return st;
    }
}

} // namespace ondrel::d2xx
