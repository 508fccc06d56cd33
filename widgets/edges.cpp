/*
 * Draws one-pixel bevels with the canvas pen and narrows the caller's rectangle as it goes, so
 * that successive calls nest from the outside in. An edge kind is first turned into a colour pair,
 * then the top-left lines are drawn before the bottom-right ones. The pen found on entry is put
 * back at the end.
 */
#include "widgets/edges.h"

namespace ondrel::widgets {

namespace {

struct EdgeColors {
    TColor topLeft;
    TColor bottomRight;
};

EdgeColors colorsOf(EdgeKind kind)
{
    switch (kind) {
    case edRaisedOuter:
        return {cl3DLight, cl3DDkShadow};
    case edSunkenOuter:
        return {clBtnShadow, clBtnHighlight};
    case edRaisedInner:
        return {clBtnHighlight, clBtnShadow};
    case edSunkenInner:
        return {cl3DDkShadow, cl3DLight};
    }
    return {clBlack, clBlack};
}

} // namespace

void DrawEdge(TCanvas& canvas, TRect& r, EdgeKind kind, unsigned sides)
{
    if (r.IsEmpty())
        return;
    const EdgeColors c = colorsOf(kind);
    const TPen saved = canvas.Pen;
    canvas.Pen = TPen{c.topLeft, 1};
    if (sides & esLeft)
        canvas.Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top - 1}});
    if (sides & esTop)
        canvas.Polyline({{r.Left, r.Top}, {r.Right, r.Top}});
    // Drawn second on purpose: the right and bottom lines paint over the top-right and bottom-left
    // corners that the first colour has already touched.
    canvas.Pen = TPen{c.bottomRight, 1};
    if (sides & esRight)
        canvas.Polyline({{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom}});
    if (sides & esBottom)
        canvas.Polyline({{r.Left, r.Bottom - 1}, {r.Right, r.Bottom - 1}});
    canvas.Pen = saved;
    // The shrinking waits until here because the lines above need the original bounds. With
    // esBottomRight, (0, 0, 10, 10) becomes (0, 0, 9, 9).
    if (sides & esLeft)
        ++r.Left;
    if (sides & esTop)
        ++r.Top;
    if (sides & esRight)
        --r.Right;
    if (sides & esBottom)
        --r.Bottom;
}

void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width)
{
    const TPen saved = canvas.Pen;
    // Stops early once the rectangle is used up: a 6 × 6 one takes three frames (6, 4, 2), even if
    // width is 5.
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        const int right = r.Right - 1;
        const int bottom = r.Bottom - 1;
        canvas.Pen = TPen{topColor, 1};
        canvas.Polyline({{r.Left, bottom}, {r.Left, r.Top}, {right, r.Top}});
        canvas.Pen = TPen{bottomColor, 1};
        canvas.Polyline({{right, r.Top}, {right, bottom}, {r.Left - 1, bottom}});
        r.Inflate(-1, -1);
    }
    canvas.Pen = saved;
}

} // namespace ondrel::widgets
