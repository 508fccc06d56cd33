/*
 * Paints a button face as a run of bands whose colour moves from Color to EndColor. A change of
 * either colour refreshes a cached start value and difference per component, and PaintFace mixes
 * the band colours from that cache, so the cache has to be current before the next repaint.
 * Vertical, horizontal and centred fills have a gradient; the other types keep the plain face.
 */
#include "widgets/grad_btn.h"

#include "widgets/paint_math.h"

#include <algorithm>

namespace ondrel::widgets {

namespace {

// More bands than this cannot show on any button; the cap keeps painting bounded for any Bands value.
constexpr int kMaxPaintedBands = 65535;

} // namespace

TzGradBtn::TzGradBtn(QWidget* parent) : TzColorBtn(parent)
{
    CalcGradientSteps();
}

void TzGradBtn::SetFillType(gradType type)
{
    fGType = type;
    CalcGradientSteps();
    update();
}

void TzGradBtn::SetEndColor(TColor color)
{
    fEndColor = color;
    CalcGradientSteps();
    update();
}

void TzGradBtn::SetBands(int bands)
{
    // The cached components do not depend on the number of bands, so a repaint is enough. Values
    // below 1 are stored as they are and handled while painting.
    fBands = bands;
    update();
}

void TzGradBtn::SetColor(TColor color)
{
    // The base goes first, because CalcGradientSteps reads the new value back through Color().
    TzColorBtn::SetColor(color);
    CalcGradientSteps();
    update();
}

void TzGradBtn::CalcGradientSteps()
{
    const TColor top = ColorToRGB(Color());
    const TColor end = ColorToRGB(fEndColor);
    TopRGB = {GetRValue(top), GetGValue(top), GetBValue(top)};
    // A difference lies between -255 and 255, so it needs a signed type wider than a byte.
    DRGB = {int16_t(GetRValue(end) - GetRValue(top)), int16_t(GetGValue(end) - GetGValue(top)),
            int16_t(GetBValue(end) - GetBValue(top))};
}

// Band 0 gives the start colour and band n the end colour; from 0 to 255 with n = 75, band 25
// gives 85. The callers make sure that n is at least 1, as it is the divisor.
TColor TzGradBtn::bandColor(int i, int n) const
{
    std::array<uint8_t, 3> c{};
    for (size_t k = 0; k < 3; ++k)
        c[k] = uint8_t((TopRGB[k] + MulDiv(i, DRGB[k], n)) & 0xFF);
    return RGBColor(c[0], c[1], c[2]);
}

void TzGradBtn::PaintFace(TCanvas& canvas, int d)
{
    // The plain face first: fill types without a gradient and any part the bands leave out show Color.
    TzColorBtn::PaintFace(canvas, d);
    if (Color() == fEndColor)
        return;
    const int W1 = width() - 1;
    const int H1 = height() - 1;
    const int B = std::min(fBands, kMaxPaintedBands);
    canvas.Brush.Style = bsSolid;
    switch (fGType) {
    case gVert:
        if (B < 1)
            break;
        // B + 1 bands are drawn so that both end colours appear. Each band starts where the
        // previous one ended, which leaves no gaps: with H1 = 20 and B = 3 the edges are 0, 5, 10,
        // 15 and 20.
        for (int i = 0; i <= B; ++i) {
            canvas.Brush.Color = bandColor(i, B);
            const int y0 = MulDiv(i, H1, B + 1);
            const int y1 = MulDiv(i + 1, H1, B + 1);
            canvas.FillRect(TRect(d, y0 + d, d + W1, y1 + d));
        }
        break;
    case gHorz:
        if (B < 1)
            break;
        for (int i = 0; i <= B; ++i) {
            canvas.Brush.Color = bandColor(i, B);
            const int x0 = MulDiv(i, W1, B + 1);
            const int x1 = MulDiv(i + 1, W1, B + 1);
            canvas.FillRect(TRect(x0 + d, d, x1 + d, d + H1));
        }
        break;
    case gCenter: {
        // Rings cannot outnumber the pixels from edge to centre: a 101 × 41 button with 75 bands
        // gets min(75, 50, 20) = 20 rings, 2 pixels wide at the sides and 1 at top and bottom.
        const int n = std::min({B, W1 / 2, H1 / 2});
        if (n < 1)
            break;
        const int dx = std::max(1, (W1 / 2) / n);
        const int dy = std::max(1, (H1 / 2) / n);
        TRect r(0, 0, width(), height());
        r.Offset(d, d);
        r.Inflate(-1, -1);
        for (int i = 0; i <= n && !r.IsEmpty(); ++i) {
            canvas.Brush.Color = bandColor(i, n);
            if (i == n) {
                canvas.FillRect(r);
                break;
            }
            canvas.FillRect(TRect(r.Left, r.Top, r.Right, r.Top + dy));
            canvas.FillRect(TRect(r.Left, r.Top, r.Left + dx, r.Bottom));
            canvas.FillRect(TRect(r.Left, r.Bottom - dy, r.Right, r.Bottom));
            canvas.FillRect(TRect(r.Right - dx, r.Top, r.Right, r.Bottom));
            r.Inflate(-dx, -dy);
        }
        break;
    }
    case gTopLeftBottomRight:
    case gTopRightBottomLeft:
    case gDiagLeft:
    case gDiagRight:
        // No gradient for these: the plain face stays.
        break;
    }
    canvas.Brush.Color = Color();
}

} // namespace ondrel::widgets
