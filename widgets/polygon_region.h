#pragma once
// A click region: a closed polygon whose pixels follow the fill rule of the canvas, so a region built
// from the points of a drawn face answers exactly the pixels of that face.
#include "widgets/canvas.h"
#include "widgets/raster.h"

#include <QPoint>

#include <utility>
#include <vector>

namespace ondrel::widgets {

class TPolygonRegion {
public:
    TPolygonRegion() = default;
    explicit TPolygonRegion(std::vector<QPoint> points) : points_(std::move(points)) {}
    static TPolygonRegion FromRect(const TRect& r)
    {
        return TPolygonRegion({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}});
    }

    bool Contains(int x, int y) const { return PolygonContains(points_, x, y); }
    bool IsEmpty() const { return points_.size() < 3; }
    const std::vector<QPoint>& Points() const { return points_; }

private:
    std::vector<QPoint> points_;
};

} // namespace ondrel::widgets
