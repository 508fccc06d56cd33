#pragma once
// The picture size the graph reports to the window for laying out the video panel.
#include <optional>

#include "stream/playback/video_panel.h"

namespace ondrel::stream {

// 720 x 540 while the picture size is unknown; also for a width of 21 and for an empty size, which no
// picture has, so that the window never lays the panel out for a zero height.
VideoSize ReportedVideoSize(const std::optional<VideoSize>& native);

} // namespace ondrel::stream
