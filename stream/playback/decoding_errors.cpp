#include "stream/playback/decoding_errors.h"

namespace ondrel::stream {

DecodingErrorEpisodes::Answer DecodingErrorEpisodes::Step(bool error, bool picture, int64_t nowMicros)
{
    Answer answer;
    // A picture since the restart: the decoding works again (an error in the same look starts a new
    // episode).
    if (inEpisode_ && restarted_ && picture) {
        inEpisode_ = false;
        restartOwed_ = false;
        restarted_ = false;
    }
    if (error) {
        if (!inEpisode_) {
            inEpisode_ = true;
            answer.say = true;
        }
        restartOwed_ = true;
    }
    if (restartOwed_ && (!restarted_ || nowMicros - lastRestartAt_ >= kDecodingRestartIntervalMicros)) {
        answer.restart = true;
        restartOwed_ = false;
        restarted_ = true;
        lastRestartAt_ = nowMicros;
    }
    return answer;
}

} // namespace ondrel::stream
