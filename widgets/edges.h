#pragma once
// Bevel edges of the painted controls. An edge is one pixel wide; on a full frame the top-left colour
// takes the left column and the top row, the bottom-right colour the right column and the bottom row
// including the top-right and bottom-left corners.
#include "widgets/canvas.h"

namespace ondrel::widgets {

// Edge kinds with their colours (top-left / bottom-right):
//   raised outer  3D light / 3D dark shadow      sunken outer  button shadow / button highlight
//   raised inner  button highlight / button shadow  sunken inner  3D dark shadow / 3D light
enum EdgeKind : uint8_t { edRaisedOuter, edSunkenOuter, edRaisedInner, edSunkenInner };

enum EdgeSide : unsigned {
    esLeft = 0x1,
    esTop = 0x2,
    esRight = 0x4,
    esBottom = 0x8,
    esBottomRight = esRight | esBottom,
    esAll = esLeft | esTop | esRight | esBottom,
};

// Draws the edge on the given sides of r and shrinks r by one pixel on each side drawn.
void DrawEdge(TCanvas& canvas, TRect& r, EdgeKind kind, unsigned sides);

// width one-pixel frames, top-left in topColor and bottom-right in bottomColor, each shrinking r by one
// pixel on every side (the frame of panels).
void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width);

} // namespace ondrel::widgets
