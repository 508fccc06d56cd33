#pragma once
// A transport-stream clip played without end at a carrier's fixed bit rate, as a transmitter would send
// it: each of its packets goes out when its programme clock says (the clock between two PCRs is spread
// evenly over the packets between them), null packets fill the time between, and every pass of the clip
// continues the one before: each PID's continuity counter carries on, and PCR, PTS and DTS move on by
// the clip's length (33-bit wrap). The clip's own null packets are dropped.
//
// The output is a pure function of the byte position: read() hands the next bytes, skip() passes over
// bytes nobody receives (the carrier keeps sending while the demodulator is not locked).
//
// Not thread-safe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::sim {

// Products of byte counts, times and bit rates overflow 64 bits within hours.
__extension__ typedef unsigned __int128 Uint128;

class TsLooper {
public:
    // `clip`: whole 188-byte packets (a partial last packet is dropped) with a PCR at least twice;
    // `bitRate` in bit/s. Nothing, with the reason, for a clip it cannot pace.
    static std::unique_ptr<TsLooper> create(const std::vector<uint8_t>& clip, double bitRate, std::string& error);

    void read(uint8_t* out, size_t n);
    void skip(uint64_t n);
    uint64_t position() const { return position_; }

    // The clip's length, by which the clocks move on each pass: 90 kHz ticks.
    uint64_t loopTicks() const { return loop90_; }
    size_t clipPackets() const { return packets_.size(); }

private:
    struct Packet {
        uint32_t offset;      // in clip_
        int64_t due;          // 27 MHz ticks after the clip's first packet
        uint8_t ccShift;      // continuity counter step per pass for its PID
        bool pcr;             // carries a PCR
        int8_t pts = -1;      // offset of the PTS field in the packet, -1 without
        int8_t dts = -1;
    };

    TsLooper() = default;
    bool analyse(std::string& error);
    // Builds the packet of the next output slot into current_.
    void nextSlot(bool build);

    std::vector<uint8_t> clip_;
    std::vector<Packet> packets_;
    uint64_t loop90_ = 0;           // clip length, 90 kHz
    Uint128 slotNumerator_ = 0; // 27 MHz ticks per slot = slotNumerator_ / bitRateMilli_
    uint64_t bitRateMilli_ = 0;

    uint64_t slot_ = 0;   // output slots (packets) made so far
    uint64_t pass_ = 0;   // passes of the clip completed
    size_t next_ = 0;     // next clip packet to send
    uint8_t current_[188] = {};
    size_t currentUsed_ = 188; // bytes of current_ already handed out
    uint64_t position_ = 0;
};

} // namespace ondrel::sim
