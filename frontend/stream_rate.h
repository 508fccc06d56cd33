#pragma once
// The stream-rate step of the refresh tick: the bit rate shown and the bytes lamp, over a window that
// fits the carrier. The reader counts whole blocks of 1,316 bytes, so a slow carrier brings one block
// every few ticks (at 33 kS/s DVB-S2 QPSK 1/2, one in about 330 ms), and a demodulator may hand out
// a frame's packets only once it has decoded that frame (at 33 kS/s one long frame takes a second). A
// tick without bytes therefore says nothing on such a carrier; what says that the stream has stopped is
// a span without bytes as long as two blocks and one FEC frame take at the carrier's own rate. That span
// comes from what the demodulator found: the symbol rate and the MODCOD with its frame type (DVB-S2) or
// the code rate (DVB-S); while these are not known, from the slowest code the symbol rate allows. It is
// never shorter than one tick, which is all DVB-S2 from about 500 kS/s and DVB-S from about 150 kS/s
// need. Pure.
#include "frontend/refresh_rules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::frontend {

// The carrier as the demodulator reports it.
struct StreamCarrier {
    uint32_t symbolRate = 0; // S/s; 0: not known
    uint8_t mode = 0;        // 1 DVB-S, 2 DVB-S2, 0 not known (DemodLockMode)
    bool codeKnown = false;  // the decoder's FEC lamp is on: the code below is the carrier's
    uint8_t modcod = 0;      // DVB-S2: MODCOD 1 to 28
    uint8_t frame = 0;       // DVB-S2: bit 1 short frames, bit 0 pilots
    uint8_t dvbsCode = 0;    // DVB-S: numerator and denominator in the two nibbles (0x34: 3/4)
};

// The carrier's transport-stream bit rate and the time one of its FEC frames takes (0 for DVB-S, whose
// decoder hands out packets as they come). Nothing when the code is no code of its standard.
struct StreamPace {
    double bitRate = 0;      // bit/s
    double frameSeconds = 0; // s
};
std::optional<StreamPace> Dvbs2Pace(uint32_t symbolRate, uint8_t modcod, uint8_t frame);
std::optional<StreamPace> DvbsPace(uint32_t symbolRate, uint8_t code);

// The span without bytes after which the stream counts as stopped: two blocks and one FEC frame at the
// carrier's rate, rounded up to the millisecond, at least `tickMs` and at most MaxSilenceMs. With the
// code not known, the longest any code of the mode would need (of either standard when the mode is not
// known either); with no symbol rate, `tickMs`.
constexpr uint32_t MaxSilenceMs = 10'000;
uint32_t SilenceWindowMs(const StreamCarrier& carrier, uint32_t tickMs);

// The tick's stream rate and bytes lamp over the last ticks that span the window. Each tick counts the
// bytes the reader took (Δb) and the bytes that reached the stream channel meanwhile, read or not (what
// the channel's receive ring got; where the channel cannot tell, Δb again):
// - the rate shown is the bytes the reader took in those ticks over their time (one tick: Δb x 8 div
//   Δt), nothing on a tick with Δt = 0;
// - the lamp rises on a tick whose Δb is more than 100;
// - it falls when, in those ticks, 7 bytes or fewer reached the channel and the reader took 7 or fewer:
//   a reader held up (the scheduler, a lock, a busy disk) while the channel goes on receiving is no
//   stopped stream. While the window is one tick period or less, those ticks are this tick alone, so a
//   tick with 7 bytes or fewer falls at once; a longer window waits until the ticks since the last bytes
//   span it.
// The window is the carrier's as it was on the last tick that brought bytes: what the demodulator shows
// once the stream has stopped does not stretch it.
class StreamRateWatch {
public:
    explicit StreamRateWatch(uint32_t tickMs) : tickMs_(tickMs) {}

    struct Step {
        std::optional<std::string> text;
        BytesLamp lamp = BytesLamp::Keep;
    };
    // One tick: its Δt (ms), Δb, the bytes that reached the channel, the lamp as it is, and the carrier's
    // window now.
    Step tick(uint32_t deltaMs, uint32_t deltaBytes, uint64_t arrivedBytes, bool lampOn, uint32_t windowMs);
    // The same where the channel's arrivals are not known: Δb stands for them.
    Step tick(uint32_t deltaMs, uint32_t deltaBytes, bool lampOn, uint32_t windowMs)
    {
        return tick(deltaMs, deltaBytes, deltaBytes, lampOn, windowMs);
    }
    uint32_t WindowMs() const { return windowMs_; }

private:
    struct Tick {
        uint32_t ms = 0;
        uint32_t bytes = 0; // taken by the reader
        uint64_t seen = 0;  // the more of those taken and those that reached the channel
    };
    static constexpr size_t HistoryTicks = 256; // more than MaxSilenceMs of 100 ms ticks

    // The last `k` ticks that span `ms` (all of them when they do not), with their time and bytes.
    struct Span {
        uint32_t ms = 0;
        uint64_t bytes = 0;
        uint64_t seen = 0;
        bool covers = false;
    };
    Span Last(uint32_t ms) const;

    uint32_t tickMs_;
    std::array<Tick, HistoryTicks> history_{}; // a ring of the last ticks, the latest at next_ - 1
    size_t next_ = 0;
    size_t count_ = 0;
    uint32_t windowMs_ = 0;
};

} // namespace ondrel::frontend
