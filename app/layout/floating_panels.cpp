#include "app/layout/floating_panels.h"

#include <algorithm>

namespace ondrel::app::layout {

Point ExtraPanelPosition(const Rect& decoding, int instrumentsTop, Size extra)
{
    return {decoding.right() - extra.width, instrumentsTop - extra.height - 1};
}

Point MemoPanelPosition(const Rect& decoding, Size memo)
{
    return {decoding.left - memo.width - 1, decoding.top + 71};
}

Point LicensePanelPosition(const Rect& memo, Size licence, const Rect& instruments)
{
    return {std::max(memo.right() - licence.width, 0), std::min(memo.top, instruments.bottom() - licence.height)};
}

} // namespace ondrel::app::layout
