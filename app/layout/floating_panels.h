#pragma once
// Where the floating panels of the receiver window go when they are called up. Pure functions.
#include "app/layout/screen_layout.h"

namespace ondrel::app::layout {

// Ctrl+A: the expert panel's right edge on the decoding panel's, its foot one pixel above the instruments.
Point ExtraPanelPosition(const Rect& decoding, int instrumentsTop, Size extra);

// A panel whose rule places it past the right of the panels' area (the expert panel in full screen, where
// the decoding panel lies beyond the screen) moves left until it ends at the area's right edge, never past
// the area's left edge; its top stays.
Rect InsideAcross(const Rect& panel, int areaWidth);

// "Info": the log panel left of the decoding panel, one pixel apart, 71 pixels below its top.
Point MemoPanelPosition(const Rect& decoding, Size memo);

// "License": the licence panel's right edge on the log panel's (its left never below 0) and its top on the
// log panel's, moved up so that its foot is not below the instruments panel's.
Point LicensePanelPosition(const Rect& memo, Size licence, const Rect& instruments);

// On a screen too small for the panels as designed the quit panel, with the zoom, "Info", "License",
// "Oscar 100" and "Quit", sits under the video, where the floating panels' designed places would cover it.
// A panel whose contents follow its size (the log, the licence) then ends one pixel above the quit panel,
// keeping its top; one of fixed contents (the expert panel, the transponder grid), or one that would come
// out shorter than `shortest`, moves up instead as far as that takes it, never above the client's top.
// A panel clear of the quit panel stays as it is.
Rect ClearOfQuitPanel(const Rect& panel, const Rect& quit, bool followsItsSize, int shortest = 0);

} // namespace ondrel::app::layout
