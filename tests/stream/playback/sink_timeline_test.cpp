// The timestamp guard's decision for one sink: which buffers move their branch's timeline, and how far.
#include "stream/playback/sink_timeline.h"

#include <gtest/gtest.h>

#include <vector>

using ondrel::stream::SinkTimeline;

namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kLatency = 840 * kMs;

struct Step {
    const char* what;
    int64_t dueAfterNowMs;  // when the buffer is due by its own timestamps, from now
    int64_t correctionMs;   // the correction it gets
};

// Each call starts `now` at the same value, but the timeline keeps what earlier steps left in it,
// so the order of steps matters. A mismatch doesn't end the run; `what` names the step.
void Play(SinkTimeline& timeline, const std::vector<Step>& steps)
{
    int64_t now = 10'000'000 * kMs;
    for (const Step& step : steps) {
        now += 40 * kMs; // a picture every 40 ms
        EXPECT_EQ(timeline.Correct(now + step.dueAfterNowMs * kMs, now, kLatency), step.correctionMs * kMs)
            << step.what;
    }
}

} // namespace

// The due time plus the correction is the place a buffer takes. 840 ms of latency and 2000 ms of
// tolerance make 2840, still accepted; 15400 is brought back there by -12560. Both jumps land on
// 1440, the last sensible place: 61440 - 60000 and -5000 + 6440.
TEST(SinkTimeline, ABogusTimestampTakesItsNeighboursPlaceAndAJumpIsFollowed)
{
    SinkTimeline timeline;
    Play(timeline, {
                       {"ahead by the stream's lead and the latency: as it is", 1400, 0},
                       {"late, within the tolerance: as it is", -1900, 0},
                       {"as far ahead as the latency and the tolerance allow", 2840, 0},
                       {"dated 12 s too late: due where the last one was", 15400, 2840 - 15400},
                       {"the next one is sensible again: the correction ends", 1440, 0},
                       {"the whole stream jumps a minute ahead", 61440, -60000},
                       {"and stays there: the same correction", 61440, -60000},
                       {"it jumps back 5 s behind now", -5000, 6440},
                       {"sensible by its own time once more", 1440, 0},
                   });
}

// After Restart the buffer at 1000 ms no longer counts: 30000 is corrected by -29160 to 840, the
// latency, not to 1000.
TEST(SinkTimeline, BeforeAnySensibleBufferABogusOneIsDueOneLatencyAhead)
{
    SinkTimeline timeline;
    Play(timeline, {{"sensible", 1000, 0}});
    timeline.Restart();
    EXPECT_EQ(timeline.Correction(), 0);
    Play(timeline, {{"dated 30 s ahead", 30000, 840 - 30000}, {"the same dating: kept", 30000, 840 - 30000}});
}
