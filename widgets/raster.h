#pragma once
// The pixel rules of the drawing code, shared by the canvas and the click regions:
// - a one-pixel line covers its start point but not its end point, so polylines join without doubled
//   pixels and a closed outline covers every vertex once;
// - a filled shape covers the pixels whose centres lie inside it (even-odd rule), which keeps the right
//   and bottom edges of an axis-aligned rectangle outside, as rectangle fills do.
#include <QPoint>

#include <cstdlib>
#include <functional>
#include <span>

namespace ondrel::widgets {

// Calls plot(x, y) for each pixel of the line from a to b, end point excluded.
template <class Plot>
void ForEachLinePixel(QPoint a, QPoint b, Plot&& plot)
{
    const int dx = std::abs(b.x() - a.x());
    const int dy = std::abs(b.y() - a.y());
    const int sx = a.x() < b.x() ? 1 : -1;
    const int sy = a.y() < b.y() ? 1 : -1;
    int x = a.x();
    int y = a.y();
    if (dx >= dy) {
        int err = dx / 2;
        for (int i = 0; i < dx; ++i) {
            plot(x, y);
            x += sx;
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        }
    } else {
        int err = dy / 2;
        for (int i = 0; i < dy; ++i) {
            plot(x, y);
            y += sy;
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
}

// Calls span(y, x0, x1) for every run of pixels x0 ≤ x < x1 on row y inside the closed polygon.
void ForEachPolygonSpan(std::span<const QPoint> points, const std::function<void(int y, int x0, int x1)>& span);

// Whether pixel (x, y) is inside the closed polygon under the same rule.
bool PolygonContains(std::span<const QPoint> points, int x, int y);

} // namespace ondrel::widgets
