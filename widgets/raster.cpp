/*
 * Turns a closed polygon into runs of pixels, or tests one pixel against it. Both entry points
 * take the sorted edge crossings of a row from rowCrossings, pair them up as inside stretches and
 * round them with firstPixelAt, so that filling and hit testing agree on every pixel.
 */
#include "widgets/raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ondrel::widgets {

namespace {

// The sorted x positions where the polygon's edges cross the centre line of pixel row y.
void rowCrossings(std::span<const QPoint> points, int y, std::vector<double>& crossings)
{
    crossings.clear();
    const double yc = y + 0.5;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const QPoint& p = points[i];
        const QPoint& q = points[(i + 1) % n];
        if (p.y() == q.y())
            continue;
        const double y0 = std::min(p.y(), q.y());
        const double y1 = std::max(p.y(), q.y());
        // Vertices have whole coordinates and row centres lie at a half, so a centre never meets a
        // vertex and a closed polygon gives an even number of crossings.
        if (yc < y0 || yc >= y1)
            continue;
        crossings.push_back(p.x() + (yc - p.y()) * double(q.x() - p.x()) / double(q.y() - p.y()));
    }
    std::sort(crossings.begin(), crossings.end());
}

// Pixels whose centres lie between two crossings.
int firstPixelAt(double crossing)
{
    // Crossings at 2 and 5 give ceil(1.5) = 2 and ceil(4.5) = 5, so pixels 2, 3 and 4 are covered.
    return int(std::ceil(crossing - 0.5));
}

} // namespace

void ForEachPolygonSpan(std::span<const QPoint> points, const std::function<void(int y, int x0, int x1)>& span)
{
    if (points.size() < 3)
        return;
    const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                              [](const QPoint& a, const QPoint& b) { return a.y() < b.y(); });
    std::vector<double> crossings;
    // The lowest vertex row is left out, as its centre lies below the polygon.
    for (int y = lo->y(); y < hi->y(); ++y) {
        rowCrossings(points, y, crossings);
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int x0 = firstPixelAt(crossings[i]);
            const int x1 = firstPixelAt(crossings[i + 1]);
            if (x1 > x0)
                span(y, x0, x1);
        }
    }
}

bool PolygonContains(std::span<const QPoint> points, int x, int y)
{
    if (points.size() < 3)
        return false;
    std::vector<double> crossings;
    rowCrossings(points, y, crossings);
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        if (x >= firstPixelAt(crossings[i]) && x < firstPixelAt(crossings[i + 1]))
            return true;
    return false;
}

} // namespace ondrel::widgets
