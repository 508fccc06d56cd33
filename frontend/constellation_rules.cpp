/*
 * Takes a symbol to the screen in two steps, first to a fixed range and then to a pixel offset
 * from the centre, and paints the result. Later layers cover earlier ones, so the points come
 * last.
 */
#include "frontend/constellation_rules.h"

#include "frontend/frequency_plan.h"
#include "widgets/canvas.h"

#include <algorithm>

namespace ondrel::frontend {

int32_t ScaledSymbol(int8_t raw, double scale)
{
    // Clamped in 64 bits before narrowing: 100 x 1.5 = 150 becomes 128, and 5 x 0.5 = 2.5 becomes
    // 2.
    return static_cast<int32_t>(std::clamp<int64_t>(RoundToEven(raw * scale), -128, 128));
}

// On a side of 121 the factor is 58, so offsets run from -58 to 58. Around centre 60 that is 2 to
// 118, the last pixel of the 119-pixel picture.
int32_t SymbolPixel(int32_t value, int panelSize) { return (panelSize / 2 - 2) * value / 128; }

QImage ConstellationPicture(const receiver::ConstellationRing& ring, int panelWidth, int panelHeight)
{
    // Two pixels or less would leave the picture no area.
    if (panelWidth <= 2 || panelHeight <= 2)
        return {};
    QImage picture(panelWidth - 2, panelHeight - 2, QImage::Format_RGB32);
    widgets::TCanvas canvas(&picture);
    canvas.Brush.Color = widgets::clBlack;
    canvas.FillRect({0, 0, picture.width(), picture.height()});
    canvas.Pen.Color = widgets::clGreen;
    const int cx = panelWidth / 2;
    const int cy = panelHeight / 2;
    canvas.MoveTo(0, cy);
    canvas.LineTo(panelWidth, cy);
    canvas.MoveTo(cx, 0);
    canvas.LineTo(cx, panelHeight);
    // An outline only: the axes stay visible inside it.
    canvas.Brush.Style = widgets::bsClear;
    canvas.Ellipse({panelWidth / 10, panelHeight / 10, 9 * panelWidth / 10, 9 * panelHeight / 10});
    for (const receiver::ConstellationRing::Point& p : ring.points)
        canvas.SetPixel(cx + p.x, cy + p.y, widgets::clYellow);
    return picture;
}

} // namespace ondrel::frontend
