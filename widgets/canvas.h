#pragma once
// The drawing surface of the painted controls: pen, brush and font over a 32-bit image, with the pixel
// rules of raster.h. Rectangles are given as left, top, right, bottom with right and bottom outside, as
// the controls' geometry is written.
#include "widgets/color.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <initializer_list>
#include <span>

namespace ondrel::widgets {

class ArcSector;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    constexpr void Offset(int dx, int dy)
    {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    // Grows by dx, dy on every side (shrinks when negative).
    constexpr void Inflate(int dx, int dy)
    {
        Left -= dx;
        Right += dx;
        Top -= dy;
        Bottom += dy;
    }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// A pen wider than one pixel covers, for each pixel of a line, that pixel and the Width − 1 pixels to
// its left and above. A frame drawn through (w − 1, w − 1) and (W − 1, H − 1) with a pen of width w is
// thus w pixels wide on every side and flush with the right and bottom edges of a W × H surface.
// Ellipses and arcs centre their outline on the shape's edge instead (ellipse_raster.h).
struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    // A pattern tiled from the surface origin; replaces Color while set.
    QImage Bitmap;
};

// Text placement flags.
enum TextFlag : unsigned {
    tfLeft = 0x0,
    tfCenter = 0x1,
    tfRight = 0x2,
    tfTop = 0x0,
    tfVCenter = 0x4,
    tfBottom = 0x8,
    tfWordBreak = 0x10,
    tfSingleLine = 0x20,
    tfNoPrefix = 0x800,
};

class TCanvas {
public:
    // Draws on surface (not owned; 32-bit formats only). Without a surface every call draws nothing.
    explicit TCanvas(QImage* surface = nullptr);
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    void SetSurface(QImage* surface);
    QImage* Surface() const { return surface_; }
    // Back to a fresh pen, brush and font.
    void Reset();

    TPen Pen;
    TBrush Brush;
    QFont Font;
    TColor FontColor = clWindowText;
    QPoint PenPos;

    // Fills r with the brush.
    void FillRect(const TRect& r);
    // Brush inside, pen outline on the border pixels of r.
    void Rectangle(const TRect& r);
    void MoveTo(int x, int y);
    // Line from the pen position, end point excluded; the pen position moves to the end.
    void LineTo(int x, int y);
    void Polyline(std::span<const QPoint> points);
    void Polyline(std::initializer_list<QPoint> points) { Polyline(std::span(points.begin(), points.size())); }
    // Closed polygon: brush inside, pen outline through every vertex.
    void Polygon(std::span<const QPoint> points);
    void Polygon(std::initializer_list<QPoint> points) { Polygon(std::span(points.begin(), points.size())); }
    // Rectangle r with corners rounded by an ellipse of ew × eh: brush inside, pen on its border pixels.
    void RoundRect(const TRect& r, int ew, int eh);
    // The ellipse inscribed in r: brush inside, pen outline centred on its edge (ellipse_raster.h).
    void Ellipse(const TRect& r);
    // The part of the outline of Ellipse(r) from the radial through start counter-clockwise to the
    // radial through end, in the pen; nothing is filled.
    void Arc(const TRect& r, QPoint start, QPoint end);
    // Dotted focus frame: inverts every other border pixel of r ((x + y) even), so drawing it twice
    // removes it.
    void DrawFocusRect(const TRect& r);
    // Copies image to (x, y).
    void Draw(int x, int y, const QImage& image);
    // Copies the source area of image stretched into dest (nearest pixel), leaving the pixels of the
    // transparent colour out.
    void BrushCopy(const TRect& dest, const QImage& image, const TRect& source, TColor transparent);
    // Text in r with the TextFlag placement, in Font and FontColor, clipped to r, without background.
    void DrawText(const QString& text, const TRect& r, unsigned flags);
    // One line of text with its top-left corner at (x, y), in Font and FontColor; a solid brush first
    // fills the text's box. The pen position moves to the right end of the text.
    void TextOut(int x, int y, const QString& text);

    virtual TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

private:
    void plot(int x, int y, QRgb rgb);
    void plotPen(int x, int y, QRgb rgb);
    void fillSpan(int y, int x0, int x1);
    void line(QPoint a, QPoint b);
    // Plots the pen colour on the outline pixels of the ellipse of r, only those in sector when given.
    void ellipseOutline(const TRect& r, const ArcSector* sector);
    bool drawable() const { return surface_ != nullptr; }

    QImage* surface_ = nullptr;
};

} // namespace ondrel::widgets
