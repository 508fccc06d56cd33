#pragma once
// Channel B of a simulated bridge: the FIFO that carries the transport stream. Bytes arrive at the
// carrier's byte rate into a bounded receive queue (what does not fit is lost, as on the real chip);
// reads take them in order and wait up to the read time-out for the count asked.
#include "sim_time.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace ondrel::sim {

class ChannelB {
public:
    // `source` is played in a loop; `byteRate` 0 means bytes are there as fast as they are read.
    ChannelB(Time& time, std::vector<uint8_t> source, uint64_t byteRate, size_t queueCapacity = 1 << 20);

    // All return false when the bridge has gone (the caller reports an I/O error).
    bool queueStatus(uint32_t& bytes);
    bool read(uint8_t* buffer, uint32_t n, uint32_t& got);
    bool purgeRx();
    bool purgeTx();
    bool setTimeouts(uint32_t readMs, uint32_t writeMs);
    bool stopInTask();
    bool restartInTask();

    void setByteRate(uint64_t byteRate);
    void setSource(std::vector<uint8_t> source);
    void unplugAt(int64_t micros); // absolute time; <0 never
    void unplug();
    bool gone();

    // For tests: bytes of the source delivered so far (read by the host) and lost to a full queue.
    uint64_t bytesRead();
    uint64_t bytesLost();
    // Offset in the source (modulo its length) of the next byte the host will read.
    size_t nextSourceOffset();

private:
    void updateLocked(int64_t now);
    bool goneLocked(int64_t now) const { return unplugged_ || (unplugAt_ >= 0 && now >= unplugAt_); }
    size_t takeLocked(uint8_t* buffer, size_t n);

    Time& time_;
    std::mutex mutex_;
    std::vector<uint8_t> source_;
    size_t sourcePos_ = 0; // next source byte to enter the queue
    uint64_t byteRate_;
    std::vector<uint8_t> ring_;
    size_t head_ = 0, count_ = 0;
    int64_t lastUpdate_;
    uint64_t fraction_ = 0; // byte-rate remainder, in byte-microseconds
    bool inTaskRunning_ = true;
    uint32_t readTimeoutMs_ = 0;
    int64_t unplugAt_ = -1;
    bool unplugged_ = false;
    uint64_t bytesRead_ = 0, bytesLost_ = 0;
};

} // namespace ondrel::sim
