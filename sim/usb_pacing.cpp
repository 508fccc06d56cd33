#include "usb_pacing.h"

#include <algorithm>
#include <limits>

namespace ondrel::sim {

void UsbPacing::clear(int64_t now)
{
    onChip_ = inTransfer_ = readable_ = 0;
    lastPacketAt_ = now;
}

void UsbPacing::dropNewest(uint64_t n)
{
    for (uint64_t* count : {&onChip_, &inTransfer_, &readable_}) {
        const uint64_t d = std::min(n, *count);
        *count -= d;
        n -= d;
    }
}

void UsbPacing::send(int64_t at, uint64_t bytes, bool full)
{
    onChip_ -= bytes;
    inTransfer_ += bytes;
    lastPacketAt_ = at;
    if (!full || inTransfer_ >= transferData) {
        readable_ += inTransfer_;
        inTransfer_ = 0;
    }
}

void UsbPacing::arrive(int64_t from, int64_t to, uint64_t bytes)
{
    const int64_t span = std::max<int64_t>(to - from, 0);
    uint64_t arrived = 0; // of `bytes`, on the chip by time t
    const auto arrivedBy = [&](int64_t t) -> uint64_t {
        if (span == 0 || t >= to)
            return bytes;
        return bytes * static_cast<uint64_t>(t - from) / static_cast<uint64_t>(span);
    };
    int64_t t = from;
    for (;;) {
        // The chip holds a full packet's worth at tFull; its latency timer runs out at tLate.
        int64_t tFull = std::numeric_limits<int64_t>::max();
        if (onChip_ >= packetData) {
            tFull = t;
        } else if (bytes > arrived) {
            const uint64_t target = arrived + (packetData - onChip_);
            if (target <= bytes)
                tFull = span == 0 ? t : from + static_cast<int64_t>((target * static_cast<uint64_t>(span) + bytes - 1) / bytes);
        }
        int64_t tLate = std::max(lastPacketAt_ + latencyMicros_, t);
        if (onChip_ == 0 && inTransfer_ == 0 && bytes == arrived && tLate <= to) {
            // Nothing to send: the chip's status-only packets carry nothing the program sees.
            lastPacketAt_ += (to - lastPacketAt_) / latencyMicros_ * latencyMicros_;
            return;
        }
        const int64_t at = std::min(tFull, tLate);
        if (at > to)
            break;
        const uint64_t now = arrivedBy(at);
        onChip_ += now - arrived;
        arrived = now;
        t = at;
        if (onChip_ >= packetData && tFull <= tLate)
            send(at, packetData, true);
        else
            send(at, std::min<uint64_t>(onChip_, packetData), onChip_ >= packetData);
    }
    onChip_ += bytes - arrived;
}

int64_t UsbPacing::nextTransfer(int64_t now, const std::function<int64_t(uint64_t)>& waitFor) const
{
    uint64_t chip = onChip_;        // on the chip, of what has arrived or was counted below
    uint64_t transfer = inTransfer_;
    int64_t last = lastPacketAt_;
    uint64_t counted = 0;           // bytes still to arrive that the packets below carry
    for (;;) {
        const int64_t tLate = std::max(last + latencyMicros_, now);
        const uint64_t needed = counted + (chip >= packetData ? 0 : packetData - chip);
        int64_t tFull = std::numeric_limits<int64_t>::max();
        if (chip >= packetData)
            tFull = std::max(now, last);
        else if (const int64_t wait = waitFor(needed); wait >= 0)
            tFull = now + wait;
        if (tFull <= tLate) {
            // A full packet goes first.
            if (chip >= packetData) {
                chip -= packetData;
            } else {
                counted = needed;
                chip = 0;
            }
            transfer += packetData;
            last = tFull;
            if (transfer >= transferData)
                return tFull;
            continue;
        }
        // The latency timer runs out first: a short packet ends the transfer with what the chip holds.
        if (transfer > 0 || chip > 0)
            return tLate;
        const int64_t wait = waitFor(counted + 1);
        if (wait < 0)
            return -1;
        if (now + wait <= tLate)
            return tLate;
        // Packets with nothing in them until the next byte comes.
        last = tLate + (now + wait - tLate) / latencyMicros_ * latencyMicros_;
    }
}

} // namespace ondrel::sim
