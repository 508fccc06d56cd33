#pragma once
// The receiver window's video panel is the shared panel widget.
#include "widgets/video_panel_widget.h"

namespace ondrel::app {
using widgets::VideoPanelWidget;
} // namespace ondrel::app
