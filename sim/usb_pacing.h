#pragma once
// How the stream reaches the program over USB, as the FT2232H and the host deliver it: the chip sends a
// 512-byte packet (510 data bytes) as soon as it holds that much, and otherwise, once its latency timer
// has run out since its last packet, a short packet with what it holds (maybe nothing). The host has a
// 4 KiB transfer (8 packets) waiting at all times; a transfer comes back to the program when it is full
// or a short packet ends it. So the program sees the stream in transfer-sized pieces: 4,080 bytes at a
// time while the stream fills packets faster than the latency timer runs out, what one latency period
// brought otherwise.
//
// This class keeps the counts only: bytes arrived and not yet in a packet (on the chip), bytes sent in
// packets of a transfer that has not come back, and bytes the program can read. The bytes themselves
// are the channel's.
#include <cstdint>
#include <functional>

namespace ondrel::sim {

class UsbPacing {
public:
    static constexpr uint32_t packetData = 510;
    static constexpr uint32_t transferData = 8 * packetData; // a 4 KiB transfer
    static constexpr uint8_t chipLatencyMs = 16;             // the chip's latency timer until set

    explicit UsbPacing(int64_t now) : lastPacketAt_(now) {}

    void setLatencyMs(uint8_t ms) { latencyMicros_ = int64_t{ms > 0 ? ms : 1} * 1000; }
    // `bytes` arrived on the chip from `from` to `to`, evenly; the packets and transfers that went
    // meanwhile are counted.
    void arrive(int64_t from, int64_t to, uint64_t bytes);
    // When the next transfer with bytes in it comes back, after `now` (-1: none will unless bytes come).
    // `waitFor(n)`: how long from now until n more bytes have arrived (-1: none are due).
    int64_t nextTransfer(int64_t now, const std::function<int64_t(uint64_t)>& waitFor) const;
    // Bytes the program can read, and those it took.
    uint64_t readable() const { return readable_; }
    void take(uint64_t n) { readable_ -= n < readable_ ? n : readable_; }
    // Bytes the program cannot read yet (on the chip or in a transfer under way).
    uint64_t unseen() const { return onChip_ + inTransfer_; }
    // The n newest bytes are gone (lost after all).
    void dropNewest(uint64_t n);
    // Everything dropped (a purge); the latency timer runs from `now`.
    void clear(int64_t now);

private:
    // The packet that goes at `at` carries `bytes` (full or short).
    void send(int64_t at, uint64_t bytes, bool full);

    int64_t latencyMicros_ = int64_t{chipLatencyMs} * 1000;
    uint64_t onChip_ = 0;
    uint64_t inTransfer_ = 0;
    uint64_t readable_ = 0;
    int64_t lastPacketAt_;
};

} // namespace ondrel::sim
