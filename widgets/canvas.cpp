/*
 * Draws lines, filled shapes, pictures and text onto a borrowed 32-bit image. Shapes are broken
 * down into pixels and horizontal spans: outlines reach plot() directly or through plotPen(),
 * brush areas go through fillSpan(), and both clip to the surface. Text is drawn by a short-lived
 * QPainter on the same image. SetSurface() admits only formats whose pixels can be written as
 * QRgb, and the drawing methods test drawable() before touching pixels.
 */
#include "widgets/canvas.h"

#include "widgets/raster.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace ondrel::widgets {

namespace {

bool isSupported(const QImage& image)
{
    // These formats hold one 32-bit QRgb per pixel, which the scan line casts in this class rely
    // on.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

Qt::Alignment qtAlignment(unsigned flags)
{
    Qt::Alignment a;
    // tfLeft and tfTop are 0 and cannot be tested, so they are the fallbacks; with both set,
    // tfCenter wins over tfRight.
    if (flags & tfCenter)
        a |= Qt::AlignHCenter;
    else if (flags & tfRight)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    // Vertical centring and bottom placement apply to single lines only.
    if ((flags & tfSingleLine) && (flags & tfVCenter))
        a |= Qt::AlignVCenter;
    else if ((flags & tfSingleLine) && (flags & tfBottom))
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

} // namespace

TCanvas::TCanvas(QImage* surface)
{
    SetSurface(surface);
}

void TCanvas::SetSurface(QImage* surface)
{
    // A refused image counts as no surface, so drawable() is the single test the drawing methods
    // need.
    surface_ = (surface && !surface->isNull() && isSupported(*surface)) ? surface : nullptr;
}

void TCanvas::Reset()
{
    // The surface stays attached.
    Pen = TPen{};
    Brush = TBrush{};
    Font = QFont{};
    FontColor = clWindowText;
    PenPos = QPoint();
}

void TCanvas::plot(int x, int y, QRgb rgb)
{
    // Clips to the surface but expects one to be there: callers check drawable() first.
    if (x < 0 || y < 0 || x >= surface_->width() || y >= surface_->height())
        return;
    reinterpret_cast<QRgb*>(surface_->scanLine(y))[x] = rgb;
}

void TCanvas::plotPen(int x, int y, QRgb rgb)
{
    if (Pen.Width <= 1) {
        plot(x, y, rgb);
        return;
    }
    // A wide pen stamps the square of its width whose bottom-right pixel is the line's pixel.
    for (int dy = 0; dy < Pen.Width; ++dy)
        for (int dx = 0; dx < Pen.Width; ++dx)
            plot(x - dx, y - dy, rgb);
}

void TCanvas::fillSpan(int y, int x0, int x1)
{
    // A clear brush wins even over a pattern.
    if (Brush.Style == bsClear || y < 0 || y >= surface_->height())
        return;
    // The span is half open: x0 is filled, x1 is not. Clipping x0 to 0 also keeps the pattern's
    // remainder from going negative.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, surface_->width());
    if (x1 <= x0)
        return;
    auto* row = reinterpret_cast<QRgb*>(surface_->scanLine(y));
    if (!Brush.Bitmap.isNull()) {
        const QImage& pattern = Brush.Bitmap;
        const int py = y % pattern.height();
        // The remainder is taken from the surface coordinates, so neighbouring spans continue one
        // pattern: with a width of 8, x = 19 takes column 3.
        for (int x = x0; x < x1; ++x)
            row[x] = 0xFF000000u | pattern.pixel(x % pattern.width(), py);
        return;
    }
    std::fill(row + x0, row + x1, ToQRgb(Brush.Color));
}

void TCanvas::line(QPoint a, QPoint b)
{
    const QRgb rgb = ToQRgb(Pen.Color);
    ForEachLinePixel(a, b, [&](int x, int y) { plotPen(x, y, rgb); });
}

void TCanvas::FillRect(const TRect& r)
{
    if (!drawable())
        return;
    for (int y = r.Top; y < r.Bottom; ++y)
        fillSpan(y, r.Left, r.Right);
}

void TCanvas::Rectangle(const TRect& r)
{
    if (!drawable() || r.IsEmpty())
        return;
    FillRect(r);
    // The outline goes over the fill. Right and Bottom lie outside, hence the - 1: a 4 by 3
    // rectangle at the origin runs through (3, 0), (3, 2) and (0, 2). As lines omit their end
    // point, the return to the first corner is needed to complete the left side.
    Polyline({{r.Left, r.Top},
              {r.Right - 1, r.Top},
              {r.Right - 1, r.Bottom - 1},
              {r.Left, r.Bottom - 1},
              {r.Left, r.Top}});
}

void TCanvas::MoveTo(int x, int y)
{
    PenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    if (drawable())
        line(PenPos, QPoint(x, y));
    // The position moves even without a surface, so code that follows it gets the same
    // coordinates.
    PenPos = QPoint(x, y);
}

void TCanvas::Polyline(std::span<const QPoint> points)
{
    if (points.empty())
        return;
    MoveTo(points[0].x(), points[0].y());
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x(), points[i].y());
}

void TCanvas::Polygon(std::span<const QPoint> points)
{
    if (!drawable() || points.empty())
        return;
    ForEachPolygonSpan(points, [this](int y, int x0, int x1) { fillSpan(y, x0, x1); });
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        line(points[i], points[(i + 1) % n]);
    PenPos = points[0];
}

void TCanvas::RoundRect(const TRect& r, int ew, int eh)
{
    if (!drawable() || r.IsEmpty())
        return;
    // A corner ellipse larger than the rectangle shrinks to its size: a width of 30 on a 20-pixel
    // side gives a radius of 10.
    const double rx = std::clamp(ew, 0, r.Width()) / 2.0;
    const double ry = std::clamp(eh, 0, r.Height()) / 2.0;
    // A pixel is inside unless its centre lies outside the ellipse of its corner.
    auto inside = [&](int x, int y) {
        if (!r.Contains(x, y))
            return false;
        if (rx <= 0 || ry <= 0)
            return true;
        // Pixels are judged by their centres. With a radius of 5 at the origin, pixel (0, 0) gives
        // -0.9 twice, a sum of 1.62, and is out; (1, 1) gives -0.7 twice, 0.98, and is in. Away
        // from the corners at least one term stays 0, so the straight sides are inside.
        const double cx = x + 0.5;
        const double cy = y + 0.5;
        double ex = 0;
        double ey = 0;
        if (cx < r.Left + rx)
            ex = (cx - (r.Left + rx)) / rx;
        else if (cx > r.Right - rx)
            ex = (cx - (r.Right - rx)) / rx;
        if (cy < r.Top + ry)
            ey = (cy - (r.Top + ry)) / ry;
        else if (cy > r.Bottom - ry)
            ey = (cy - (r.Bottom - ry)) / ry;
        return ex * ex + ey * ey <= 1.0;
    };
    const QRgb pen = ToQRgb(Pen.Color);
    for (int y = r.Top; y < r.Bottom; ++y) {
        for (int x = r.Left; x < r.Right; ++x) {
            if (!inside(x, y))
                continue;
            // An inside pixel with an outside neighbour to the left, right, above or below belongs
            // to the outline.
            const bool border = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (border)
                plot(x, y, pen);
            else
                fillSpan(y, x, x + 1);
        }
    }
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    if (!drawable() || r.IsEmpty())
        return;
    auto invert = [this](int x, int y) {
        if ((x + y) % 2 != 0 || x < 0 || y < 0 || x >= surface_->width() || y >= surface_->height())
            return;
        auto& px = reinterpret_cast<QRgb*>(surface_->scanLine(y))[x];
        // Flips the three colour bytes and forces full alpha, so a second pass restores the
        // colour.
        px = 0xFF000000u | ((px ^ 0x00FFFFFFu) & 0x00FFFFFFu);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        invert(x, r.Top);
        // In a rectangle one pixel high both edges are the same row, and inverting it twice would
        // erase the frame.
        if (r.Bottom - 1 > r.Top)
            invert(x, r.Bottom - 1);
    }
    // The corners were done with the rows, so the columns leave them out to avoid a second
    // inversion.
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        invert(r.Left, y);
        if (r.Right - 1 > r.Left)
            invert(r.Right - 1, y);
    }
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    if (!drawable() || image.isNull())
        return;
    // The image's alpha is replaced by full opacity; nothing is blended.
    for (int j = 0; j < image.height(); ++j)
        for (int i = 0; i < image.width(); ++i)
            plot(x + i, y + j, 0xFF000000u | image.pixel(i, j));
}

void TCanvas::BrushCopy(const TRect& dest, const QImage& image, const TRect& source, TColor transparent)
{
    if (!drawable() || image.isNull() || dest.IsEmpty() || source.IsEmpty())
        return;
    const QRgb skip = ToQRgb(transparent) & 0x00FFFFFFu;
    for (int j = 0; j < dest.Height(); ++j) {
        // Multiplying before the integer division spreads the source evenly: 4 columns over 10
        // give column 0 for i = 0 to 2 and column 3 for i = 8 and 9.
        const int sy = source.Top + j * source.Height() / dest.Height();
        for (int i = 0; i < dest.Width(); ++i) {
            const int sx = source.Left + i * source.Width() / dest.Width();
            // The source area may reach beyond the image; those pixels leave the surface as it is.
            if (!image.valid(sx, sy))
                continue;
            const QRgb px = image.pixel(sx, sy) & 0x00FFFFFFu;
            if (px != skip)
                plot(dest.Left + i, dest.Top + j, 0xFF000000u | px);
        }
    }
}

void TCanvas::DrawText(const QString& text, const TRect& r, unsigned flags)
{
    if (!drawable() || r.IsEmpty() || text.isEmpty())
        return;
    int qtFlags = int(qtAlignment(flags));
    // A single line takes precedence over word breaking when both flags are set.
    if (flags & tfSingleLine)
        qtFlags |= Qt::TextSingleLine;
    else if (flags & tfWordBreak)
        qtFlags |= Qt::TextWordWrap;
    // Without tfNoPrefix an ampersand underlines the character after it instead of being shown.
    if (!(flags & tfNoPrefix))
        qtFlags |= Qt::TextShowMnemonic;
    QPainter painter(surface_);
    const QRect box(r.Left, r.Top, r.Width(), r.Height());
    painter.setClipRect(box);
    painter.setFont(Font);
    painter.setPen(QColor::fromRgb(ToQRgb(FontColor)));
    painter.drawText(box, qtFlags, text);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    const QFontMetrics metrics(Font);
    const int width = metrics.horizontalAdvance(text);
    if (drawable() && !text.isEmpty()) {
        // The box is filled before the painter opens, so the text lands on top of it; a clear
        // brush leaves the background.
        FillRect(TRect(x, y, x + width, y + metrics.height()));
        QPainter painter(surface_);
        painter.setFont(Font);
        painter.setPen(QColor::fromRgb(ToQRgb(FontColor)));
        // Qt places this text by its baseline, so the ascent is added to make y the top.
        painter.drawText(x, y + metrics.ascent(), text);
    }
    PenPos = QPoint(x + width, y);
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (!surface_ || !surface_->valid(x, y))
        return clInvalid;
    return FromQRgb(surface_->pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (drawable())
        plot(x, y, ToQRgb(color));
}

} // namespace ondrel::widgets
