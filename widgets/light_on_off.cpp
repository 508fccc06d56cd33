/*
 * Draws a rocker switch from filled polygons and works out which part of it takes a click.
 * CalcLeverLayout turns the size, the placement and the control's current width and height into
 * boxes and face heights kept in members. The box, paint and region methods call it first, while
 * paintFoot relies on its caller having done so. Painting and regions use the same offsets, so a
 * face that changes shape has to change in both. A new size rebuilds the regions; a new lamp
 * colour only repaints.
 */
#include "widgets/light_on_off.h"

#include <algorithm>

namespace ondrel::widgets {

TzcLightOnOff::TzcLightOnOff(QWidget* parent) : TzcCustomOnOff(parent)
{
    applyMinimumSize();
    resize(45, 60);
    SetColor(clBtnFace);
    SetShowTextPress(false);
    // The regions depend on the control's width and height as well as on fSize, so they are built
    // after the resize.
    BuildClickRegions();
}

void TzcLightOnOff::SetSize(int size)
{
    // Clamping comes before the comparison, so asking for 7 on a switch of size 3 counts as no
    // change.
    size = std::clamp(size, 1, 3);
    if (size == fSize)
        return;
    fSize = size;
    applyMinimumSize();
    // A control that is already large enough is not resized by the new minimum, yet its lever
    // changes, so the regions are rebuilt here.
    BuildClickRegions();
    update();
}

void TzcLightOnOff::SetOnColor(TColor color)
{
    if (color == fOnCol)
        return;
    fOnCol = color;
    update();
}

void TzcLightOnOff::SetOffColor(TColor color)
{
    if (color == fOffCol)
        return;
    fOffCol = color;
    update();
}

// The minimum is the lever box plus 3 pixels each way: 28 by 43 for the 25 by 40 lever of size 1.
void TzcLightOnOff::applyMinimumSize()
{
    // Growing the minimum also grows a control that is smaller.
    setMinimumSize(10 * fSize + 18, 10 * fSize + 33);
}

// Example for size 1 in a 45 by 60 control with the lever on top: the lever box is 25 by 40 at
// (10, 0), and the caption box is 45 by 19 from y = 41, one pixel below the lever.
void TzcLightOnOff::CalcLeverLayout()
{
    const int W = width();
    const int H = height();
    gWidth = 10 * fSize + 15;
    gHeight = 10 * fSize + 30;
    switch (GlyphAlign()) {
    case zcgp_Top:
        gleft = (W - gWidth) / 2;
        gTop = 0;
        tLeft = 0;
        tTop = gHeight + 1;
        tWidth = W;
        tHeight = H - gHeight - 1;
        break;
    case zcgp_Bottom:
        gleft = (W - gWidth) / 2;
        gTop = H - gHeight;
        tLeft = 0;
        tTop = 0;
        tWidth = W;
        tHeight = H - gHeight - 1;
        break;
    case zcgp_Left:
        gleft = 0;
        gTop = (H - gHeight) / 2;
        tLeft = gWidth + 1;
        tTop = 0;
        tWidth = W - gWidth - 1;
        tHeight = H;
        break;
    case zcgp_Right:
        gleft = W - gWidth - 2;
        gTop = (H - gHeight) / 2;
        tLeft = 0;
        tTop = 0;
        tWidth = W - gWidth - 1;
        tHeight = H;
        break;
    }
    // Four bands make up the lever's height, and H3 takes the rounding so that they add up to
    // gHeight: size 3 gives 6 + 15 + 19 + 20 = 60. From the top, the on state stacks H2, H4, H3,
    // H1 and the off state H1, H3, H4, H2, the same shape upside down.
    H1 = 2 * fSize;
    H2 = gHeight / 4;
    H4 = (gHeight - H1 - H2) / 2;
    H3 = gHeight - H1 - H2 - H4;
    // W1 and W2 set how far the faces slant at the sides: 2 and 4 pixels at size 1, 4 and 8 at
    // size 3.
    W1 = gWidth / 10;
    W2 = 2 * W1;
}

TRect TzcLightOnOff::LeverBox()
{
    CalcLeverLayout();
    return TRect(gleft, gTop, gleft + gWidth, gTop + gHeight);
}

TRect TzcLightOnOff::CaptionBox()
{
    CalcLeverLayout();
    return TRect(tLeft, tTop, tLeft + tWidth, tTop + tHeight);
}

// Draws the black edge below the lever and, above size 1, up its right side too. It starts near W2
// because the lever's bottom edge begins at that slant.
void TzcLightOnOff::paintFoot(TCanvas& canvas) const
{
    const int l = gleft;
    const int t = gTop;
    const int w = gWidth;
    const int h = gHeight;
    canvas.Pen = TPen{clBlack, 1};
    canvas.Brush = TBrush{clBlack, bsSolid, {}};
    if (fSize == 1) {
        canvas.Polygon({{l + W2 - 1, t + h - 1}, {l + W2 - 1, t + h}, {l + w, t + h}, {l + w, t + h - 1},
                        {l + W2 - 1, t + h - 1}});
        return;
    }
    canvas.Polygon({{l + w - 1, t},
                    {l + w - 1, t + h - 1},
                    {l + W2 - 1, t + h - 1},
                    {l + W2 - 1, t + h},
                    {l + w, t + h},
                    {l + w, t},
                    {l + w - 1, t}});
}

void TzcLightOnOff::PaintOnGlyph(TCanvas& canvas)
{
    CalcLeverLayout();
    const int l = gleft;
    const int t = gTop;
    const int w = gWidth;
    const int h = gHeight;
    canvas.Pen = TPen{clBlack, 1};
    canvas.Brush = TBrush{ShadowColor(), bsSolid, {}};
    canvas.Polygon({{l + w, t}, {l + w, t + h}, {l + w - W1, t + h - H1}, {l + w - W1, t + h - H1 - H3},
                    {l + w - W2, t + H2}, {l + w, t}});
    canvas.Polygon({{l + W1, t + h - H1}, {l + w - W1, t + h - H1}, {l + w, t + h}, {l + W2, t + h},
                    {l + W1, t + h - H1}});
    canvas.Brush.Color = HighLightColor();
    canvas.Polygon({{l + W2, t}, {l + w, t}, {l + w - W2, t + H2}, {l, t + H2}, {l + W2, t}});
    canvas.Brush.Color = Color();
    canvas.Polygon({{l, t + H2}, {l + w - W2, t + H2}, {l + w - W1, t + H2 + H4}, {l + W1, t + H2 + H4}, {l, t + H2}});
    canvas.Polygon({{l + W1, t + H2 + H4}, {l + w - W1, t + H2 + H4}, {l + w - W1, t + h - H1}, {l + W1, t + h - H1},
                    {l + W1, t + H2 + H4}});
    // The shadow faces reach the same right and bottom edges, so the foot has to be drawn after
    // them.
    paintFoot(canvas);

    // At size 1 the lamp runs from (8, 34) to (20, 36) within the lever box, and paintLamp extends
    // it to start at (7, 32). That stays inside the lower face, which spans y = 24 to 38.
    TRect lamp(l + W2 + 2 * W1, t + h - 3 * H1, l + w - 2 * W2 + W1 + 1, t + h - 2 * H1);
    paintLamp(canvas, lamp, fOnCol);
    PaintCaption(CaptionBox(), canvas);
}

void TzcLightOnOff::paintLamp(TCanvas& canvas, TRect lamp, TColor colour) const
{
    // H1 is 2 at size 1, which would make the lamp just 2 pixels high. Right and bottom stay put,
    // so it grows to 4 pixels.
    if (fSize == 1) {
        lamp.Left -= 1;
        lamp.Top -= 2;
    }
    canvas.Pen = TPen{colour, 1};
    canvas.Brush = TBrush{colour, bsSolid, {}};
    canvas.RoundRect(lamp, 3 * fSize, 3 * fSize);
}

void TzcLightOnOff::PaintOffGlyph(TCanvas& canvas)
{
    CalcLeverLayout();
    const int l = gleft;
    const int t = gTop;
    const int w = gWidth;
    const int h = gHeight;
    canvas.Pen = TPen{clBlack, 1};
    canvas.Brush = TBrush{ShadowColor(), bsSolid, {}};
    canvas.Polygon({{l + w, t}, {l + w, t + h}, {l + w - W2, t + h - H2}, {l + w - W1, t + H1 + H3},
                    {l + w - W1, t + H1}, {l + w, t}});
    canvas.Polygon({{l + w, t + h}, {l + W2, t + h}, {l, t + h - H2}, {l + w - W2, t + h - H2}, {l + w, t + h}});
    canvas.Brush.Color = HighLightColor();
    canvas.Polygon({{l + W2, t}, {l + w, t}, {l + w - W1, t + H1}, {l + W1, t + H1}, {l + W2, t}});
    canvas.Brush.Color = Color();
    canvas.Polygon({{l + W1, t + H1}, {l + w - W1, t + H1}, {l + w - W1, t + H1 + H3}, {l + W1, t + H1 + H3},
                    {l + W1, t + H1}});
    canvas.Polygon({{l + W1, t + H1 + H3}, {l + w - W1, t + H1 + H3}, {l + w - W2, t + h - H2}, {l, t + h - H2},
                    {l + W1, t + H1 + H3}});
    paintFoot(canvas);

    // The lower face sits higher and further left in this state, and the lamp follows it: W1 to
    // the left and H2 - H1 up, or 2 and 8 pixels at size 1.
    TRect lamp(l + W2 + W1, t + h - 2 * H1 - H2, l + w - 2 * W2 + 1, t + h - H1 - H2);
    paintLamp(canvas, lamp, fOffCol);
    PaintCaption(CaptionBox(), canvas);
}

void TzcLightOnOff::PaintDisabledGlyph(TCanvas& canvas)
{
    CalcLeverLayout();
    const int l = gleft;
    const int t = gTop;
    const int w = gWidth;
    const int h = gHeight;
    canvas.Pen = TPen{clBlack, 1};
    canvas.Brush = TBrush{Color(), bsSolid, {}};
    canvas.Polygon({{l, t}, {l, t + h}, {l + w, t + h}, {l + w, t}, {l, t}});
    canvas.Pen.Color = HighLightColor();
    canvas.Polyline({{l, t + h}, {l, t}, {l + w + 1, t}});
    canvas.Pen.Color = ShadowColor();
    canvas.Polyline({{l + w, t + 1}, {l + w, t + h - 1}, {l + 1, t + h - 1}});
    PaintCaption(CaptionBox(), canvas);
}

// The corners are those of the last face in PaintOffGlyph and must stay equal to them. With a size
// 1 lever at (10, 0) they are (12, 16), (33, 16), (31, 30) and (10, 30).
void TzcLightOnOff::MakeOnRegion(TPolygonRegion& region)
{
    CalcLeverLayout();
    const int l = gleft;
    const int t = gTop;
    const int w = gWidth;
    const int h = gHeight;
    // The lower face of the lever as drawn in the off state.
    region = TPolygonRegion({{l + W1, t + H1 + H3}, {l + w - W1, t + H1 + H3}, {l + w - W2, t + h - H2},
                             {l, t + h - H2}, {l + W1, t + H1 + H3}});
}

// Mirrors MakeOnRegion top to bottom within the lever box: in the same example y runs from 10 to
// 24 instead of 16 to 30.
void TzcLightOnOff::MakeOffRegion(TPolygonRegion& region)
{
    CalcLeverLayout();
    const int l = gleft;
    const int t = gTop;
    const int w = gWidth;
    // The upper face of the lever as drawn in the on state.
    region = TPolygonRegion({{l, t + H2}, {l + w - W2, t + H2}, {l + w - W1, t + H2 + H4}, {l + W1, t + H2 + H4},
                             {l, t + H2}});
}

} // namespace ondrel::widgets
