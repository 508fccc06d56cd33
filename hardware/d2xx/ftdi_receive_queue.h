#pragma once
// Bytes a channel has received from its device but the program has not read yet. libftdi keeps no
// receive queue that could be counted, so this one pulls from the device only when asked:
// bytesWaiting() polls the device once and counts what has gathered, read() hands out queued bytes
// first and then polls until it has the bytes asked for or its read time-out has passed. While
// stopped, nothing is pulled from the device.
//
// Not thread-safe: the owning channel's lock guards it.
#include "library.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ondrel::d2xx {

class ReceiveQueue {
public:
    // Reads what the device has ready now, at most `capacity` bytes, into `buffer`; waits no longer
    // than the device takes to answer. Sets `got` and returns the status.
    using Poll = std::function<Status(uint8_t* buffer, uint32_t capacity, uint32_t& got)>;

    static constexpr uint32_t defaultCapacity = 128 * 1024;

    explicit ReceiveQueue(Poll poll, uint32_t capacity = defaultCapacity);

    // Polls once (unless stopped or full) and gives the number of bytes queued.
    Status bytesWaiting(uint32_t& bytes);
    // Up to n bytes; waits at most the read time-out for them (0 = what one poll brings).
    Status read(uint8_t* out, uint32_t n, uint32_t& got);

    void setReadTimeout(uint32_t ms) { readTimeoutMs_ = ms; }
    void clear() { head_ = size_ = 0; }
    void stop() { stopped_ = true; }
    void restart() { stopped_ = false; }
    bool stopped() const { return stopped_; }
    uint32_t size() const { return size_; }

private:
    uint32_t take(uint8_t* out, uint32_t n);

    Poll poll_;
    std::vector<uint8_t> ring_;
    uint32_t head_ = 0; // index of the oldest byte
    uint32_t size_ = 0;
    uint32_t readTimeoutMs_ = 0;
    bool stopped_ = false;
};

} // namespace ondrel::d2xx
