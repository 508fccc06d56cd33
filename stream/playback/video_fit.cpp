/*
 * Passes a usable picture size through unchanged and puts a fixed default in place of any other.
 */
#include "stream/playback/video_fit.h"

namespace ondrel::stream {

VideoSize ReportedVideoSize(const std::optional<VideoSize>& native)
{
    constexpr VideoSize kDefault{720, 540};
    if (!native || native->width == 21 || native->width <= 0 || native->height <= 0)
        return kDefault;
    return *native;
}

} // namespace ondrel::stream
