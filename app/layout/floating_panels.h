#pragma once
// Where the floating panels of the receiver window go when they are called up. Pure functions.
#include "app/layout/screen_layout.h"

namespace ondrel::app::layout {

// Ctrl+A: the expert panel's right edge on the decoding panel's, its foot one pixel above the instruments.
Point ExtraPanelPosition(const Rect& decoding, int instrumentsTop, Size extra);

// "Info": the log panel left of the decoding panel, one pixel apart, 71 pixels below its top.
Point MemoPanelPosition(const Rect& decoding, Size memo);

// "License": the licence panel's right edge on the log panel's (its left never below 0) and its top on the
// log panel's, moved up so that its foot is not below the instruments panel's.
Point LicensePanelPosition(const Rect& memo, Size licence, const Rect& instruments);

} // namespace ondrel::app::layout
