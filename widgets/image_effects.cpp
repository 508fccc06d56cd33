/*
 * Changes the pixels of 32-bit pictures: rotation, brightness, grey, raster patterns, black and
 * white, mirroring and colour replacement. The effects that work pixel by pixel hand a small
 * function to forEachPixel, which does the walking, the null check and the sparing of the
 * background colour. RotatedImage builds a new picture, while the other effects alter the one
 * passed in. Rows are accessed as QRgb values, so the pictures must have a 32-bit format.
 */
#include "widgets/image_effects.h"

#include "widgets/paint_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ondrel::widgets {

namespace {

QRgb rgbOf(TColor c)
{
    // The alpha byte is dropped, so that colours compare equal whatever alpha a pixel carries.
    return ToQRgb(c) & 0x00FFFFFFu;
}

// Calls f(pixel) for every pixel of a 32-bit picture, leaving out those of back when saveBack.
template <class F>
void forEachPixel(QImage& image, bool saveBack, TColor back, F&& f)
{
    if (image.isNull())
        return;
    const QRgb kept = rgbOf(back);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (saveBack && (row[x] & 0x00FFFFFFu) == kept)
                continue;
            row[x] = f(row[x]);
        }
    }
}

// Round(percent × 2.55) computed exactly, halves to even (50 % is 127.5: 128).
int percentStep(int percent)
{
    // Integer arithmetic keeps the halves exact: 10 % gives 2550, that is 25 rest 50, and the odd
    // 25 goes up to 26; 30 % gives 76 rest 50, and the even 76 stays.
    const int q = std::clamp(percent, 0, 100) * 255;
    const int base = q / 100;
    const int rest = q % 100;
    return base + ((rest > 50 || (rest == 50 && base % 2 == 1)) ? 1 : 0);
}

void shiftImage(QImage& image, bool saveBack, int percent, TColor back, int sign)
{
    const int step = sign * percentStep(percent);
    forEachPixel(image, saveBack, back, [step](QRgb p) {
        // Components stop at 0 and 255 instead of wrapping: darkening by 10 % subtracts 26, so a
        // component of 20 becomes 0. What is cut off this way cannot be brought back by the
        // opposite effect.
        auto c = [step](int v) { return std::clamp(v + step, 0, 255); };
        return qRgb(c(qRed(p)), c(qGreen(p)), c(qBlue(p)));
    });
}

bool onRast25(int x, int y)
{
    // Two columns in eight are chosen per row, and odd rows are shifted by two against even ones.
    const int m = x % 8;
    return (y % 2 == 1) ? (m == 3 || m == 7) : (m == 1 || m == 5);
}

} // namespace

QImage RotatedImage(const QImage& source, int width, int height, double degrees, TColor back)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage target(width, height, QImage::Format_RGB32);
    if (target.isNull())
        return {};
    target.fill(ToQRgb(back));
    if (source.isNull())
        return target;
    const int sx = source.width() / 2;
    const int sy = source.height() / 2;
    const int tx = width / 2;
    const int ty = height / 2;
    // Offsets are relative to the two centres. Both ends are checked, because the loops below run
    // over a square even when the picture is oblong, and a rotated position may fall outside the
    // source.
    auto copy = [&](int dx, int dy, int fx, int fy) {
        const int x = tx + dx;
        const int y = ty + dy;
        const int u = sx + fx;
        const int v = sy + fy;
        if (target.valid(x, y) && source.valid(u, v))
            reinterpret_cast<QRgb*>(target.scanLine(y))[x] = 0xFF000000u | source.pixel(u, v);
    };
    const int N = std::max(width, height) / 2;
    const double turn = degrees * std::numbers::pi / 180.0;
    // The loops cover one quadrant of the target; the same source offset, turned by quarter turns,
    // serves the other three. At 90 degrees the target pixel right of the centre (i = 1, d = 0)
    // reads the source pixel below the centre, so a positive angle turns the picture
    // counter-clockwise.
    for (int i = 0; i < N; ++i) {
        for (int d = 0; d < N; ++d) {
            // With i = 0 the quotient would divide by zero, and 0 / 0 has no angle at all, so the
            // vertical direction is given directly.
            const double a = turn + (i != 0 ? std::atan(double(d) / i) : std::numbers::pi / 2);
            const double r = Round(std::sqrt(double(i) * i + double(d) * d));
            const int f = Round(std::cos(a) * r);
            const int g = Round(r * std::sin(a));
            copy(i, d, f, g);
            copy(-i, -d, -f, -g);
            copy(d, -i, g, -f);
            copy(-d, i, -g, f);
        }
    }
    return target;
}

void DarkenImage(QImage& image, bool saveBack, int percent, TColor back)
{
    shiftImage(image, saveBack, percent, back, -1);
}

void LightenImage(QImage& image, bool saveBack, int percent, TColor back)
{
    shiftImage(image, saveBack, percent, back, 1);
}

void GreyScaleImage(QImage& image, bool saveBack, TColor back)
{
    forEachPixel(image, saveBack, back, [](QRgb p) {
        const int grey = std::clamp(Round(0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p)), 0, 255);
        return qRgb(grey, grey, grey);
    });
}

void RasterImage(QImage& image, TzRast pattern, TColor back)
{
    if (image.isNull())
        return;
    const QRgb paint = ToQRgb(back);
    const int W = image.width();
    const int H = image.height();
    auto set = [&](int x, int y) { reinterpret_cast<QRgb*>(image.scanLine(y))[x] = paint; };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            switch (pattern) {
            case Rast25:
                if (onRast25(x, y))
                    set(x, y);
                break;
            case Rast50:
                if ((x + y) % 2 == 1)
                    set(x, y);
                break;
            case Rast75:
                // The last column and row are left out as starting points, since the right and
                // lower neighbours must lie inside the picture. Away from the edges six pixels in
                // each run of eight get painted.
                if (x <= W - 2 && y <= H - 2 && onRast25(x, y)) {
                    set(x, y);
                    set(x + 1, y);
                    set(x, y + 1);
                }
                break;
            }
        }
    }
}

void BWImage(QImage& image)
{
    // The colour argument has no effect while saveBack is false. The test is for exact white, so
    // even (254, 255, 255) turns black.
    forEachPixel(image, false, clWhite, [](QRgb p) {
        return (p & 0x00FFFFFFu) == 0x00FFFFFFu ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    });
}

void FlipImage(QImage& image)
{
    if (!image.isNull())
        image = image.mirrored(false, true);
}

void MirrorImage(QImage& image)
{
    if (!image.isNull())
        image = image.mirrored(true, false);
}

void ReplaceColorImage(QImage& image, TColor oldColor, TColor newColor)
{
    const QRgb from = rgbOf(oldColor);
    const QRgb to = ToQRgb(newColor);
    // Pixels that do not match are returned whole, alpha included.
    forEachPixel(image, false, clWhite, [&](QRgb p) { return (p & 0x00FFFFFFu) == from ? to : p; });
}

} // namespace ondrel::widgets
