// Ellipses and arcs of the drawing surface.
#include "widgets/canvas.h"

#include "widgets/ellipse_raster.h"

#include <algorithm>

namespace ondrel::widgets {

namespace {

// The rows and columns of the outline's reach that lie on the surface.
TRect visibleReach(const EllipseShape& shape, int penWidth, const QImage& surface)
{
    TRect reach;
    shape.Reach(penWidth, reach.Left, reach.Top, reach.Right, reach.Bottom);
    // Clipping keeps the callers' loops on the surface: a reach of -5 to 30 on a surface 20 pixels
    // wide becomes 0 to 20. An outline wholly outside leaves an empty or inverted range, and the
    // loops do nothing.
    reach.Left = std::max(reach.Left, 0);
    reach.Top = std::max(reach.Top, 0);
    reach.Right = std::min(reach.Right, surface.width());
    reach.Bottom = std::min(reach.Bottom, surface.height());
    return reach;
}

} // namespace

// Tests each pixel of the clipped reach; a null sector draws the whole outline. surface_ is
// dereferenced here, so callers check drawable() first.
void TCanvas::ellipseOutline(const TRect& r, const ArcSector* sector)
{
    const EllipseShape shape(r);
    const TRect reach = visibleReach(shape, Pen.Width, *surface_);
    const QRgb rgb = ToQRgb(Pen.Color);
    for (int y = reach.Top; y < reach.Bottom; ++y)
        for (int x = reach.Left; x < reach.Right; ++x)
            if (shape.OnOutline(x, y, Pen.Width) && (!sector || sector->Contains(x, y)))
                plot(x, y, rgb);
}

void TCanvas::Ellipse(const TRect& r)
{
    if (!drawable())
        return;
    const EllipseShape shape(r);
    const TRect reach = visibleReach(shape, 1, *surface_);
    for (int y = reach.Top; y < reach.Bottom; ++y) {
        // The covered pixels of a row are one run.
        int x0 = reach.Left;
        while (x0 < reach.Right && !shape.Covers(x0, y))
            ++x0;
        // x1 ends one past the run: with pixels 4 to 9 covered, x0 is 4 and x1 is 10. A row with
        // none covered leaves both at reach.Right.
        int x1 = x0;
        while (x1 < reach.Right && shape.Covers(x1, y))
            ++x1;
        if (x1 > x0)
            fillSpan(y, x0, x1);
    }
    // Drawn after the fill so that the outline lies on top.
    ellipseOutline(r, nullptr);
}

void TCanvas::Arc(const TRect& r, QPoint start, QPoint end)
{
    if (!drawable())
        return;
    const ArcSector sector(EllipseShape(r), start, end);
    ellipseOutline(r, &sector);
}

} // namespace ondrel::widgets
