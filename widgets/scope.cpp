/*
 * Keeps two sample histories and draws them as lines over a grid. Push shifts both histories by
 * one place, stores the current channel values at index 0 and repaints; the setters change one
 * setting and ask for a redraw. render fills the face, then draws the grid, the first beam and the
 * second, so later parts cover earlier ones. Grid and beams scale values by the same Min to Max
 * range and the widget's height.
 */
#include "widgets/scope.h"

#include "widgets/paint_math.h"
#include "widgets/set_if_changed.h"
#include "widgets/value_range.h"

#include <algorithm>
#include <cstdlib>

namespace ondrel::widgets {

namespace {

// The smallest multiple of step (> 0) that is v or above.
int64_t multipleFrom(int64_t v, int64_t step)
{
    // The remainder takes the sign of v, so a negative one is moved into 0…step − 1 first. For v =
    // −7 and step = 5, −2 becomes 3 and the result is −7 + 2 = −5.
    int64_t r = v % step;
    if (r < 0)
        r += step;
    return r == 0 ? v : v + (step - r);
}

} // namespace

TzScope::TzScope(QWidget* parent) : DrawnControl(parent)
{
    setMinimumSize(kMinWidth, kMinHeight);
    // At the full width of 1000, paintBeam uses all 1001 samples, one more than there are columns.
    setMaximumWidth(kMaxWidth);
    resize(122, 100);
}

void TzScope::SetMin(int value)
{
    fMin = MinBelow(value, fMax);
    update();
}

void TzScope::SetMax(int value)
{
    fMax = MaxAbove(value, fMin);
    update();
}

void TzScope::SetGridXstep(int step)
{
    // The limit is the width at the time of the call; a later resize leaves the step as it is.
    if (SetIfChanged(fGridX, std::clamp(step, 0, width())))
        update();
}

void TzScope::SetGridYstep(int step)
{
    fGridY = step;
    update();
}

void TzScope::SetShowGrid(bool on)
{
    if (SetIfChanged(fGrid, on))
        update();
}

void TzScope::SetGridColor(TColor color)
{
    if (SetIfChanged(fGridColor, color))
        update();
}

void TzScope::SetBeam1Color(TColor color)
{
    if (SetIfChanged(fBeamColor1, color))
        update();
}

void TzScope::SetBeam2Color(TColor color)
{
    if (SetIfChanged(fBeamColor2, color))
        update();
}

void TzScope::SetShowBeam1(bool on)
{
    if (SetIfChanged(fUseBeam1, on))
        update();
}

void TzScope::SetShowBeam2(bool on)
{
    if (SetIfChanged(fUseBeam2, on))
        update();
}

void TzScope::SetFaceColor(TColor color)
{
    fFaceColor = color;
    update();
}

void TzScope::SetChannel1(int value)
{
    fIn1 = value;
    if (fAutoPush)
        Push();
}

void TzScope::SetChannel2(int value)
{
    fIn2 = value;
    if (fAutoPush)
        Push();
}

void TzScope::SetAjust1(int offset)
{
    if (SetIfChanged(fAjust1, offset))
        repaint();
}

void TzScope::SetAjust2(int offset)
{
    if (SetIfChanged(fAjust2, offset))
        repaint();
}

void TzScope::Push()
{
    bool doPush = true;
    if (OnBeforePush)
        OnBeforePush(this, doPush);
    if (!doPush)
        return;
    // The ranges overlap, so the copy runs from the old end towards the new one. The oldest sample
    // drops out and index 0 is free for the new one.
    std::move_backward(fBeam1.begin(), fBeam1.end() - 1, fBeam1.end());
    std::move_backward(fBeam2.begin(), fBeam2.end() - 1, fBeam2.end());
    // The channels are read after OnBeforePush has run, so with AutoPush off a value the handler
    // sets still goes into this push.
    fBeam1[0] = fIn1;
    fBeam2[0] = fIn2;
    repaint();
}

void TzScope::SetAllChannel1(const BeamArray& Values)
{
    std::copy(Values.begin(), Values.end() - 1, fBeam1.begin());
    update();
}

void TzScope::SetAllChannel2(const BeamArray& Values)
{
    std::copy(Values.begin(), Values.end() - 1, fBeam2.begin());
    update();
}

QImage TzScope::render()
{
    const int R = width();
    const int B = height();
    QImage image(std::max(R, 1), std::max(B, 1), QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.Brush = TBrush{fFaceColor, bsSolid, {}};
    canvas.FillRect(TRect(0, 0, R, B));
    canvas.Pen = TPen{fGridColor, 1};
    if (fGrid)
        paintGrid(canvas);
    if (fUseBeam1) {
        canvas.Pen.Color = fBeamColor1;
        paintBeam(canvas, fBeam1, fAjust1);
    }
    if (fUseBeam2) {
        canvas.Pen.Color = fBeamColor2;
        paintBeam(canvas, fBeam2, fAjust2);
    }
    return image;
}

void TzScope::paintGrid(TCanvas& canvas) const
{
    const int R = width();
    const int B = height();
    if (fGridX > 0) {
        // With a width of 122 and a step of 10, lines stand at 112, 102 and so on down to 2.
        for (int x = fGridX; x <= R - 1; x += fGridX) {
            canvas.MoveTo(R - x, 0);
            canvas.LineTo(R - x, B - 1);
        }
    }

    // Widening before abs keeps the smallest int from overflowing. A negative step draws the same
    // lines as its positive value.
    const int64_t step = std::abs(int64_t(fGridY));
    const int64_t range = int64_t(fMax) - fMin;
    if (step == 0 || range <= 0)
        return;
    const double S = B / 100.0;
    const int64_t last = int64_t(fMax) - 1;
    // Lines lie strictly between Min and Max, at multiples of the step counted from zero, not from
    // Min.
    for (int64_t v = multipleFrom(int64_t(fMin) + 1, step); v <= last;) {
        const int64_t p = (v - fMin) * 100 / range;
        const int y = Round(double(p) * S);
        canvas.MoveTo(0, B - y);
        canvas.LineTo(R - 1, B - y);
        // Every value below the next whole percent lands on the same row: go straight past them, so
        // a wide range with a small step costs no more than a hundred lines.
        const int64_t nextPercent = fMin + ((p + 1) * range + 99) / 100;
        // nextPercent is rounded up: with Min 0, a range of 250 and p = 0 it is (250 + 99) / 100 =
        // 3, the first value at 1 percent. Going on by at least one step ensures the loop
        // advances.
        v = multipleFrom(std::max(nextPercent, v + step), step);
    }
}

void TzScope::paintBeam(TCanvas& canvas, const BeamArray& beam, int adjust) const
{
    const int R = width();
    const int B = height();
    const double S = B / 100.0;
    // With Min equal to Max the range counts as one unit.
    const double range = std::max(double(int64_t(fMax) - fMin), 1.0);
    // Heights far outside the picture are held a few picture heights away: the visible part of the
    // line is the same, and the integer conversion and the line lengths stay in bounds.
    const double limit = 4.0 * B;
    auto rowOf = [&](int k) {
        // With Min 0, Max 100 and a height of 100, a sample of 25 gives h = 25 and row 100 − 25 −
        // 1 = 74. Working in double keeps the sum with the offset from overflowing.
        const double h = (double(beam[size_t(k)]) + adjust - fMin) * 100.0 / range * S;
        return B - int(std::clamp(h, -limit, limit)) - 1;
    };
    // A line leaves out its end point, so drawing starts one column beyond the right edge and runs
    // on to x = −1 where samples allow; otherwise column 0 would stay empty.
    canvas.MoveTo(R, rowOf(0));
    const int last = std::min(R, int(beam.size()) - 1);
    for (int i = 0; i <= last; ++i)
        canvas.LineTo(R - i - 1, rowOf(i));
}

} // namespace ondrel::widgets
