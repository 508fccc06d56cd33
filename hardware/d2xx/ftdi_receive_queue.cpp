/*
 * Serves bytes from a ring first and from USB pulls second, so they leave in arrival order. Both
 * bytesWaiting() and read() store what a pull delivered before they look at its status, so a
 * failing pull loses none of it. The span a pull hands out is used up before the next pull.
 */
#include "ftdi_receive_queue.h"

#include "hardware/clock.h"

#include <algorithm>
#include <cstring>

namespace ondrel::d2xx {

// The ring has room for at least one packet, or bytesWaiting() could never pull.
ReceiveQueue::ReceiveQueue(Pull pull, uint32_t packetData, uint32_t capacity)
    : pull_(std::move(pull)), packetData_(packetData), ring_(std::max(capacity, packetData))
{
}

Status ReceiveQueue::bytesWaiting(uint32_t& bytes)
{
    if (!stopped_ && ring_.room() >= packetData_) {
        std::span<const uint8_t> data;
        const Status st = pull_(1, pollTimeoutMs, data);
        ring_.append(data.data(), static_cast<uint32_t>(data.size()));
        if (st != status::ok)
            return st;
    }
    bytes = ring_.size();
    return status::ok;
}

Status ReceiveQueue::pullInto(uint8_t* out, uint32_t n, uint32_t& got, uint32_t timeoutMs)
{
    std::span<const uint8_t> data;
    const Status st = pull_(n - got, timeoutMs, data);
    // With n = 100, got = 40 and 510 bytes arriving, 60 go to the caller and 450 are queued.
    const uint32_t used = std::min(static_cast<uint32_t>(data.size()), n - got);
    std::memcpy(out + got, data.data(), used);
    got += used;
    ring_.append(data.data() + used, static_cast<uint32_t>(data.size()) - used);
    return st;
}

Status ReceiveQueue::read(uint8_t* out, uint32_t n, uint32_t& got)
{
    got = ring_.take(out, n);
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
        // Less than 1 ms left would truncate to a time-out of 0, below the pull's minimum.
        if (left < 1)
            return status::ok;
        const Status st = pullInto(out, n, got, static_cast<uint32_t>(left));
        if (st != status::ok || got == n)
            return st;
    }
}

} // namespace ondrel::d2xx
