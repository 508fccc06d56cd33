/*
 * Decides for single pixels whether an ellipse, its outline or an arc's sector takes them in,
 * testing the pixel's centre. EllipseShape reduces a box to a centre and two radii, from which
 * coverage, outline and scan bounds follow. ArcSector takes only the centre from it and compares
 * angles, so it knows nothing of the outline.
 */
#include "widgets/ellipse_raster.h"

#include "widgets/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ondrel::widgets {

EllipseShape::EllipseShape(const TRect& box)
{
    const double left = std::min(box.Left, box.Right);
    const double right = std::max(box.Left, box.Right);
    const double top = std::min(box.Top, box.Bottom);
    const double bottom = std::max(box.Top, box.Bottom);
    // Kept as doubles so that odd sizes stay symmetric: a box from 0 to 5 has centre 2.5 and
    // radius 2.5.
    cx_ = (left + right) / 2;
    cy_ = (top + bottom) / 2;
    rx_ = (right - left) / 2;
    ry_ = (bottom - top) / 2;
}

bool EllipseShape::Covers(int x, int y, double grow) const
{
    const double rx = rx_ + grow;
    const double ry = ry_ + grow;
    // Guards the divisions below. It also makes a pen wider than the ellipse fill it: radius 2
    // with width 6 shrinks to −1, so OnOutline() finds no hole.
    if (rx <= 0 || ry <= 0)
        return false;
    const double ex = (x + 0.5 - cx_) / rx;
    const double ey = (y + 0.5 - cy_) / ry;
    return ex * ex + ey * ey <= 1.0;
}

bool EllipseShape::OnOutline(int x, int y, int penWidth) const
{
    if (penWidth <= 1) {
        return Covers(x, y) &&
               (!Covers(x - 1, y) || !Covers(x + 1, y) || !Covers(x, y - 1) || !Covers(x, y + 1));
    }
    const double half = penWidth / 2.0;
    return Covers(x, y, half) && !Covers(x, y, -half);
}

void EllipseShape::Reach(int penWidth, int& left, int& top, int& right, int& bottom) const
{
    // The extra 1 is slack for rounding; spare pixels are harmless because OnOutline() still
    // decides each one.
    const double margin = std::max(penWidth, 1) / 2.0 + 1;
    left = int(std::floor(cx_ - rx_ - margin));
    right = int(std::ceil(cx_ + rx_ + margin));
    top = int(std::floor(cy_ - ry_ - margin));
    bottom = int(std::ceil(cy_ + ry_ + margin));
}

ArcSector::ArcSector(const EllipseShape& ellipse, QPoint start, QPoint end)
    : cx_(ellipse.CentreX()), cy_(ellipse.CentreY())
{
    start_ = angleOf(start.x(), start.y());
    const double endAngle = angleOf(end.x(), end.y());
    // remainder() gives −π to π, so negative results gain a full turn: from 90° to 0° is −90°,
    // hence a span of 270°.
    span_ = std::remainder(endAngle - start_, 2 * std::numbers::pi);
    if (span_ < 0)
        span_ += 2 * std::numbers::pi;
    full_ = span_ == 0;
}

double ArcSector::angleOf(double x, double y) const
{
    // Counter-clockwise on the screen, where y grows downwards.
    return std::atan2(cy_ - y, x - cx_);
}

bool ArcSector::Contains(int x, int y) const
{
    if (full_)
        return true;
    // Measured from start_ and wrapped like span_, so a sector that crosses the jump of atan2 at
    // ±π needs no special case.
    double a = std::remainder(angleOf(x + 0.5, y + 0.5) - start_, 2 * std::numbers::pi);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a <= span_;
}

} // namespace ondrel::widgets
