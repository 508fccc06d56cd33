/*
 * Holds the offset history in a ring and turns it into a picture. The ring counts from 1 and keeps
 * the place of its newest entry; the drawing walks back from there, mapping each offset to a
 * column and each step in age to a row.
 */
#include "frontend/offset_trace_rules.h"

#include "frontend/frequency_plan.h"
#include "widgets/canvas.h"

#include <algorithm>

namespace ondrel::frontend {

void CarrierOffsetRing::Reset(int imageHeight)
{
    rows_ = std::clamp(imageHeight, 0, Room);
    count_ = 0;
    position_ = 0;
}

void CarrierOffsetRing::Memorise(int32_t offset)
{
    // With 3 rows, the first three offsets fill indices 1 to 3 and the fourth wraps to 1, over the
    // oldest.
    if (count_ < rows_) {
        ++count_;
        position_ = count_;
    } else {
        ++position_;
        if (position_ > rows_)
            position_ = 1;
    }
    trace_[position_] = offset;
}

// With 130 entries and the newest at 2, i = 0 and 1 give 2 and 1, and i = 2 wraps to 130.
int CarrierOffsetRing::NewestIndex(int i) const { return i < position_ ? position_ - i : position_ + count_ - i; }

int TraceHalfRangeKhz(int scanWidthItem)
{
    constexpr int FormItem = 4;
    const int item = scanWidthItem >= 0 && scanWidthItem <= 6 ? scanWidthItem : FormItem;
    return 16000 / (2 << item);
}

int TraceColumn(int32_t target, int32_t offset, int halfRangeKhz, int width)
{
    constexpr double Far = 1 << 20;
    const int half = width / 2;
    // At width 364 and half range 500, an offset 250 below the target shifts by 91 and lands in
    // column 91, left of the centre at 182. The subtraction is done in double, so it cannot
    // overflow.
    const double shift = (static_cast<double>(target) - offset) / halfRangeKhz * half;
    return half - static_cast<int>(RoundToEven(std::clamp(shift, -Far, Far)));
}

void DrawOffsetTrace(QImage& picture, const CarrierOffsetRing& ring, int32_t target, int halfRangeKhz)
{
    widgets::TCanvas canvas(&picture);
    const int width = picture.width();
    const int height = picture.height();
    canvas.Pen.Color = widgets::clBlack;
    canvas.Brush.Color = widgets::clBlack;
    canvas.FillRect({0, 0, width, height});
    canvas.Pen.Color = widgets::clHighlight;
    canvas.MoveTo(width / 2, 0);
    canvas.LineTo(width / 2, height);
    // The trace goes on from where the centre line ended.
    canvas.Pen.Color = widgets::clYellow;
    for (int i = 0; i < ring.TraceCount(); ++i) {
        const int32_t offset = ring.At(ring.NewestIndex(i));
        canvas.LineTo(TraceColumn(target, offset, halfRangeKhz, width), height - i - 1);
    }
}

} // namespace ondrel::frontend
