#pragma once
// Channel A of a simulated bridge: the command engine side. It keeps what the host wrote and the answer
// bytes waiting for the host to read.
#include "sim_time.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace ondrel::sim {

class ChannelA {
public:
    explicit ChannelA(Time& time) : time_(time) {}

    bool write(const uint8_t* data, uint32_t n);
    bool queueStatus(uint32_t& bytes);
    bool read(uint8_t* buffer, uint32_t n, uint32_t& got);
    bool purge(uint32_t mask);
    bool reset();
    bool setBitMode(uint8_t mask, uint8_t mode);
    bool setTimeouts(uint32_t readMs, uint32_t writeMs);
    bool setLatencyTimer(uint8_t ms);
    bool setUsbParameters(uint32_t in, uint32_t out);

    void unplug();
    bool gone();

    // Everything the host wrote since the start (or the last clearTrace), for tests.
    std::vector<uint8_t> trace();
    void clearTrace();
    uint8_t bitMode();

private:
    Time& time_;
    std::mutex mutex_;
    std::vector<uint8_t> answers_;
    std::vector<uint8_t> trace_;
    uint8_t bitMode_ = 0;
    uint32_t readTimeoutMs_ = 0;
    bool unplugged_ = false;
};

} // namespace ondrel::sim
