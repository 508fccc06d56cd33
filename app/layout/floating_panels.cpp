/*
 * Computes where floating panels go from the rectangles of the other panels, with no state and no
 * widgets; InsideAcross and ClearOfQuitPanel correct a place already computed.
 */
#include "app/layout/floating_panels.h"

#include <algorithm>

namespace ondrel::app::layout {

Point ExtraPanelPosition(const Rect& decoding, int instrumentsTop, Size extra)
{
    return {decoding.right() - extra.width, instrumentsTop - extra.height - 1};
}

Rect InsideAcross(const Rect& panel, int areaWidth)
{
    Rect inside = panel;
    // The outer max wins, so a panel wider than the area starts at 0 and runs out on the right.
    inside.left = std::max(std::min(panel.left, areaWidth - panel.width), 0);
    return inside;
}

Point MemoPanelPosition(const Rect& decoding, Size memo)
{
    return {decoding.left - memo.width - 1, decoding.top + 71};
}

Point LicensePanelPosition(const Rect& memo, Size licence, const Rect& instruments)
{
    return {std::max(memo.right() - licence.width, 0), std::min(memo.top, instruments.bottom() - licence.height)};
}

Rect ClearOfQuitPanel(const Rect& panel, const Rect& quit, bool followsItsSize, int shortest)
{
    const bool covers = panel.left < quit.right() && quit.left < panel.right() && panel.top < quit.bottom() &&
                        quit.top < panel.bottom();
    if (!covers)
        return panel;
    Rect clear = panel;
    const int foot = quit.top - 1; // the last row above the quit panel
    // At least 1 even when shortest is 0, so a panel starting at or below foot moves up rather
    // than getting an empty height.
    if (followsItsSize && foot - panel.top >= std::max(shortest, 1)) {
        clear.height = foot - panel.top;
        return clear;
    }
    clear.top = std::max(foot - panel.height, 0);
    return clear;
}

} // namespace ondrel::app::layout
