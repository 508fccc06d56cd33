// When errors of the decoding are said and answered by a restart.
#include "stream/playback/decoding_errors.h"

#include <gtest/gtest.h>

#include <vector>

using ondrel::stream::DecodingErrorEpisodes;
using ondrel::stream::kDecodingRestartIntervalMicros;

namespace {

constexpr int64_t kInterval = kDecodingRestartIntervalMicros;

// One call of Step: the time in microseconds, whether an error and a picture were seen, and the
// answer expected.
struct Look {
    int64_t at;
    bool error;
    bool picture;
    bool restart; // expected
    bool say;     // expected
};

struct Case {
    const char* what;
    std::vector<Look> looks;
};

} // namespace

TEST(DecodingErrorEpisodes, OneRestartAndOneLinePerEpisode)
{
    // In the third case the error at 100 is owed a restart, which falls due one interval after the
    // first, at kInterval. That restart starts a new wait, so the error at kInterval + 100 is
    // answered at 2 * kInterval. Neither is said, since no picture has ended the episode. In the
    // last two cases a picture closes only an episode already open, before the error of the same
    // look counts: at 100 that error gets an immediate restart, while at 0 it leaves its new
    // episode open.
    const Case cases[] = {
        {"nothing wrong", {{0, false, false, false, false}, {100, false, true, false, false}}},
        {"an error is said and answered at once",
         {{0, true, false, true, true}, {100, false, false, false, false}, {200, false, true, false, false}}},
        {"an error that comes back at once waits for the interval, unsaid",
         {{0, true, false, true, true},
          {100, true, false, false, false},
          {kInterval - 1, false, false, false, false},
          {kInterval, false, false, true, false},
          {kInterval + 100, true, false, false, false},
          {2 * kInterval, false, false, true, false}}},
        {"a picture after the restart ends the episode and what it still owed",
         {{0, true, false, true, true},
          {100, true, false, false, false},
          {200, false, true, false, false},
          {kInterval, false, false, false, false},
          {kInterval + 1, true, false, true, true}}},
        {"an error with a picture in the same look begins a new episode",
         {{0, true, false, true, true}, {100, true, true, true, true}}},
        {"a picture from before the restart does not end the episode",
         {{0, true, true, true, true}, {100, true, false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh object, since Step's answers depend on the looks before.
        DecodingErrorEpisodes episodes;
        for (size_t i = 0; i < c.looks.size(); ++i) {
            const Look& look = c.looks[i];
            const DecodingErrorEpisodes::Answer answer = episodes.Step(look.error, look.picture, look.at);
            EXPECT_EQ(answer.restart, look.restart) << "look " << i;
            EXPECT_EQ(answer.say, look.say) << "look " << i;
        }
    }
}
