#pragma once
// Channel B of a simulated bridge: the FIFO that carries the transport stream. Bytes arrive into a
// bounded receive queue (what does not fit is lost, as on the real chip); reads take them in order and
// wait up to the read time-out for the count asked. The bytes come either from a source played in a loop
// at a fixed byte rate (free-running), or from a feed that decides when they arrive (the simulated
// carrier: only while the demodulator delivers a stream).
//
// With USB pacing on (the simulated board's channel, as the program sees it through the driver) the
// queue is the program's receive ring, bytes become readable in the pieces USB transfers bring them
// (UsbPacing, with the latency timer the program set), and bytes lost because the ring was full are
// noted where they were lost: a read ends before them and the next one says how many (StreamGap).
// Without it (the chip's own buffer in the emulated FT2232H) every byte that arrived can be read.
#include "sim_time.h"
#include "usb_pacing.h"

#include "hardware/d2xx/library.h"
#include "hardware/d2xx/stream_gaps.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ondrel::sim {

// Where channel B's bytes come from when someone else decides their arrival. Called with the channel's
// lock held: it must not call back into the channel.
class StreamFeed {
public:
    virtual ~StreamFeed() = default;
    using Sink = std::function<void(const uint8_t*, size_t)>;
    // Hands over, in order, the bytes that arrive from board time `from` to `to`.
    virtual void deliver(int64_t from, int64_t to, const Sink& sink) = 0;
    // How long from `now` until `bytes` more can have arrived; -1 when nothing is due.
    virtual int64_t waitFor(int64_t now, uint64_t bytes) = 0;
};

class ChannelB {
public:
    // `source` is played in a loop; `byteRate` 0 means bytes are there as fast as they are read.
    ChannelB(Time& time, std::vector<uint8_t> source, uint64_t byteRate, size_t queueCapacity = 1 << 20);

    // All return false when the bridge has gone (the caller reports an I/O error).
    bool queueStatus(uint32_t& bytes);
    bool read(uint8_t* buffer, uint32_t n, uint32_t& got);
    bool read(uint8_t* buffer, uint32_t n, uint32_t& got, d2xx::StreamGap& gap);
    bool purgeRx();
    bool purgeTx();
    bool setTimeouts(uint32_t readMs, uint32_t writeMs);
    bool stopInTask();
    bool restartInTask();

    bool setLatencyTimer(uint8_t ms);
    // Bytes reach reads in USB transfers, and losses are noted (see above). Off until set.
    void setUsbPacing(bool on);

    void setByteRate(uint64_t byteRate);
    // A free-running source from now on (it replaces a feed).
    void setSource(std::vector<uint8_t> source);
    // The feed's bytes from now on (it replaces the source).
    void setFeed(std::shared_ptr<StreamFeed> feed);
    void unplugAt(int64_t micros); // absolute time; <0 never
    void unplug();
    // The channel comes back after an unplug (a handle from before stays invalid: it must be reopened).
    void replug();
    bool gone();

    // A running total of the bytes that reached the channel while its in-task ran (kept, or lost to a
    // full queue), read or not; false when the bridge has gone. `counted` false for a source without a
    // rate, whose bytes are there as fast as they are read.
    bool bytesArrived(uint64_t& bytes, bool& counted);

    // For tests: bytes of the source delivered so far (read by the host) and lost to a full queue.
    uint64_t bytesRead();
    uint64_t bytesLost();
    // Offset in the source (modulo its length) of the next byte the host will read.
    size_t nextSourceOffset();

private:
    void updateLocked(int64_t now);
    bool goneLocked(int64_t now) const { return unplugged_ || (unplugAt_ >= 0 && now >= unplugAt_); }
    size_t takeLocked(uint8_t* buffer, size_t n);
    // Returns how many of the n bytes were kept.
    size_t storeLocked(const uint8_t* data, size_t n);
    // `n` bytes that arrived were lost: the queue was full or nobody took them off the chip.
    void loseLocked(uint64_t n);
    int64_t waitLocked(int64_t now, uint64_t missing);
    // How long from `now` until `bytes` more bytes can have arrived (-1: none are due).
    int64_t arrivalLocked(int64_t now, uint64_t bytes);

    Time& time_;
    std::mutex mutex_;
    std::vector<uint8_t> source_;
    std::shared_ptr<StreamFeed> feed_;
    size_t sourcePos_ = 0; // next source byte to enter the queue
    uint64_t byteRate_;
    size_t capacity_;
    std::vector<uint8_t> ring_; // made on the first byte stored
    size_t head_ = 0, count_ = 0;
    int64_t lastUpdate_;
    uint64_t fraction_ = 0; // byte-rate remainder, in byte-microseconds
    bool inTaskRunning_ = true;
    uint32_t readTimeoutMs_ = 0;
    int64_t unplugAt_ = -1;
    bool unplugged_ = false;
    uint64_t bytesRead_ = 0, bytesLost_ = 0;
    uint64_t arrived_ = 0;
    bool paced_ = false;
    UsbPacing pacing_;
    d2xx::StreamGaps gaps_;
    uint64_t kept_ = 0, taken_ = 0; // bytes stored and read since the queue was last emptied
};

} // namespace ondrel::sim
