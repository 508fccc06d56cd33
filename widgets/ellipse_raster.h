#pragma once
// The pixel rules of ellipses and arcs, in the spirit of raster.h:
// - the ellipse of a bounding box (left, top, right, bottom; right and bottom outside) covers the pixels
//   whose centres lie inside it, so it touches the box's first and last pixel columns and rows;
// - a one-pixel outline is the ring of covered pixels that have an uncovered neighbour, which keeps it
//   one pixel thin and closed;
// - a wider outline of width w is centred on the ellipse: the pixels inside the ellipse grown by w/2
//   and outside the ellipse shrunk by w/2;
// - an arc is the part of the outline from the radial through its start point to the radial through
//   its end point, counter-clockwise on the screen; equal directions give the whole outline.
#include <QPoint>

namespace ondrel::widgets {

struct TRect;

class EllipseShape {
public:
    // The ellipse inscribed in the box (a reversed box is taken with its corners swapped).
    explicit EllipseShape(const TRect& box);

    // Whether the centre of pixel (x, y) lies inside the ellipse whose radii are grown by grow (shrunk
    // when negative); a radius that drops to 0 or below covers nothing.
    bool Covers(int x, int y, double grow = 0) const;
    // Whether pixel (x, y) belongs to the outline drawn with a pen of the given width.
    bool OnOutline(int x, int y, int penWidth) const;

    // Pixel rows and columns that the outline of a pen of this width can reach (left, top, right,
    // bottom; right and bottom outside).
    void Reach(int penWidth, int& left, int& top, int& right, int& bottom) const;

    double CentreX() const { return cx_; }
    double CentreY() const { return cy_; }

private:
    double cx_ = 0;
    double cy_ = 0;
    double rx_ = 0;
    double ry_ = 0;
};

// The angular part of an arc, seen from the centre of its ellipse.
class ArcSector {
public:
    ArcSector(const EllipseShape& ellipse, QPoint start, QPoint end);

    // Whether the centre of pixel (x, y) lies in the sector.
    bool Contains(int x, int y) const;

private:
    double angleOf(double x, double y) const;

    double cx_ = 0;
    double cy_ = 0;
    double start_ = 0;
    double span_ = 0;
    bool full_ = false;
};

} // namespace ondrel::widgets
