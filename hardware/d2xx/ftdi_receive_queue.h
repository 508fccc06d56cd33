#pragma once
// Bytes a channel has received from its device but the program has not read yet. libftdi keeps no
// receive queue that could be counted, and no driver pulls from the chip in the background, so this
// queue pulls only when asked, one USB bulk read at a time:
// - bytesWaiting() makes at most one read of one packet with a short time-out, and counts what is
//   queued; it never waits for more data to come.
// - read() hands out queued bytes first, then reads from the device only what is still missing (in whole
//   packets; the rest of the last packet stays queued), until it has the bytes asked for or its read
//   time-out is spent. It never waits longer than the time-out.
// So the queue never holds more than what one read brought beyond what was asked, and the program reads
// the stream close behind the chip. While stopped, nothing is pulled from the device.
//
// Not thread-safe: the owning channel's lock guards it.
#include "byte_ring.h"
#include "library.h"

#include <cstdint>
#include <functional>
#include <span>

namespace ondrel::d2xx {

class ReceiveQueue {
public:
    // One USB bulk read from the device: asks for at least `want` data bytes in whole packets (the
    // device side decides how many packets that is), waits at most `timeoutMs` (at least 1), and gives
    // the data bytes it brought, status bytes removed, in `data` (valid until the next pull). A read that
    // timed out gives what arrived before. Returns the status of the read.
    using Pull = std::function<Status(uint32_t want, uint32_t timeoutMs, std::span<const uint8_t>& data)>;

    static constexpr uint32_t defaultCapacity = 128 * 1024;
    // Time-out of the one read of a queue-status call (and of a read with a time-out of 0).
    static constexpr uint32_t pollTimeoutMs = 1;

    // `packetData`: the most data bytes a pull asking for one byte can bring (one packet).
    ReceiveQueue(Pull pull, uint32_t packetData, uint32_t capacity = defaultCapacity);

    // Pulls once (unless stopped or without room for a packet) and gives the number of bytes queued.
    Status bytesWaiting(uint32_t& bytes);
    // Up to n bytes; waits at most the read time-out for them (0: one pull, as a queue-status call makes).
    Status read(uint8_t* out, uint32_t n, uint32_t& got);

    void setReadTimeout(uint32_t ms) { readTimeoutMs_ = ms; }
    void clear() { ring_.clear(); }
    void stop() { stopped_ = true; }
    void restart() { stopped_ = false; }
    bool stopped() const { return stopped_; }
    uint32_t size() const { return ring_.size(); }

private:
    // One pull for the bytes still missing in `out`; the rest of what came is queued.
    Status pullInto(uint8_t* out, uint32_t n, uint32_t& got, uint32_t timeoutMs);

    Pull pull_;
    uint32_t packetData_;
    ByteRing ring_;
    uint32_t readTimeoutMs_ = 0;
    bool stopped_ = false;
};

} // namespace ondrel::d2xx
