#pragma once
// What the receiver does about errors of the playback graph's decoding (a parser or decoder that gave up,
// a decoding bin that could not set up its output): the decoding is restarted, so that pictures come
// again from the next key frame without Reset, and that is said in the log.
//
// An episode begins with an error and ends with the first picture after a restart. Its first error is
// said once and answered at once by one restart; an error that comes back in the same episode (a stream
// that keeps breaking the decoding, an element that fails again at once) is answered by one more restart
// once kDecodingRestartIntervalMicros have passed since the last, never sooner, and is not said again.
#include <cstdint>

namespace ondrel::stream {

// The least time between two restarts of one episode: the longest key-frame interval of the streams
// received (a restart cannot give a picture before the next key frame anyway).
inline constexpr int64_t kDecodingRestartIntervalMicros = 10'000'000;

class DecodingErrorEpisodes {
public:
    struct Answer {
        bool restart = false; // restart the decoding now
        bool say = false;     // an episode began: say it in the log
    };

    // One look, on the main thread: `error` when an error came since the last look, `picture` when a
    // picture has come since the last restart (or since the graph started), `nowMicros` on the program's
    // clock.
    Answer Step(bool error, bool picture, int64_t nowMicros);

    bool InEpisode() const { return inEpisode_; }

private:
    bool inEpisode_ = false;
    bool restartOwed_ = false;
    bool restarted_ = false; // this episode has had its restart
    int64_t lastRestartAt_ = 0;
};

} // namespace ondrel::stream
