/*
 * Keeps one sink's timestamp correction between calls: each buffer accepted as sensible refreshes
 * the lead at which a later jump is placed.
 */
#include "stream/playback/sink_timeline.h"

namespace ondrel::stream {

int64_t SinkTimeline::Correct(int64_t due, int64_t now, int64_t latency)
{
    const auto sensible = [&](int64_t at) {
        return at - now <= latency + kTimestampTolerance && now - at <= kTimestampTolerance;
    };
    if (sensible(due)) {
        correction_ = 0;
    } else if (!sensible(due + correction_)) {
        // Due at 100 s, now 10 s, lead 1 s: the correction is -89 s.
        correction_ = now + (leadKnown_ ? lead_ : latency) - due;
        return correction_;
    }
    lead_ = due + correction_ - now;
    leadKnown_ = true;
    return correction_;
}

void SinkTimeline::Restart()
{
    correction_ = 0;
    lead_ = 0;
    leadKnown_ = false;
}

} // namespace ondrel::stream
