#pragma once
// The decision of the playback graph's timestamp guard for one sink (stream/playback/graph_timing.h):
// plain arithmetic on the graph's clock, in nanoseconds.
#include <cstdint>

namespace ondrel::stream {

// How far a buffer may be due from now, beyond the latency, before its branch is moved.
inline constexpr int64_t kTimestampTolerance = 2'000'000'000;

// The guard's decision for one sink, on the graph's clock in nanoseconds. A buffer is sensible when it
// is due no more than the latency plus kTimestampTolerance after now, and no more than
// kTimestampTolerance before. A buffer that is not, even with the branch's current correction, gets a
// new correction that makes it due as far ahead as the last sensible buffer was (one latency when none
// was seen yet), so that a lone bogus picture takes the place its neighbours leave it. A buffer that is
// sensible by its own timestamps ends the correction.
class SinkTimeline {
public:
    // The correction (nanoseconds) to add to the timestamps of a buffer that would be due at `due`.
    int64_t Correct(int64_t due, int64_t now, int64_t latency);
    // A new stream: no correction, nothing known of its buffers.
    void Restart();
    int64_t Correction() const { return correction_; }

private:
    int64_t correction_ = 0;
    int64_t lead_ = 0;      // how far after now the last sensible buffer was due
    bool leadKnown_ = false;
};

} // namespace ondrel::stream
