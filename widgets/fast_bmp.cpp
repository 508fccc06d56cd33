/*
 * Holds a picture as packed blue, green, red bytes and applies noise, colour, sharpening and blur
 * effects to it in place. Both constructors rely on allocate(), which sets the size, pixel pointer
 * and row table together or leaves them all empty, so loops over Height and Width do nothing on an
 * empty picture. The effects compute in wider integers and bring the result back into a byte.
 * Sharpen and Blur read pixels they have already rewritten, so their scan order is part of the
 * result.
 */
#include "widgets/fast_bmp.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>

namespace ondrel::widgets {

namespace {

// Takes 64 bits so that callers can pass sums far outside a byte; a bare cast would wrap 256 round
// to 0.
uint8_t limited(int64_t c)
{
    return uint8_t(std::clamp<int64_t>(c, 0, 255));
}

// A pixel's components in memory order: blue, green, red.
using Pixel = std::array<int64_t, 3>;

} // namespace

TzFastBmp::TzFastBmp(int width, int height)
{
    allocate(width, height);
}

TzFastBmp::TzFastBmp(const QImage& bmp)
{
    if (bmp.isNull())
        return;
    const QImage source = bmp.convertToFormat(QImage::Format_BGR888);
    allocate(source.width(), source.height());
    for (int y = 0; y < Height; ++y)
        std::memcpy(CalcSet[size_t(y)], source.constScanLine(y), size_t(3 * Width));
}

void TzFastBmp::allocate(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    QImage image(width, height, QImage::Format_BGR888);
    if (image.isNull())
        return;
    // QImage leaves the memory of a new image uninitialised, so the black has to be written.
    image.fill(0);
    image_ = std::move(image);
    Width = width;
    Height = height;
    RowI = int(image_.bytesPerLine());
    Size = RowI * Height;
    // Bits and CalcSet point into the buffer of image_, so they are taken after the move and hold
    // only while image_ is neither replaced nor detached.
    Bits = image_.bits();
    CalcSet.resize(size_t(Height));
    for (int y = 0; y < Height; ++y)
        CalcSet[size_t(y)] = Bits + size_t(y) * size_t(RowI);
}

int32_t TzFastBmp::random(int32_t n)
{
    // The generator is built at the first draw, and only if the caller has set no Random. It sits
    // behind a shared pointer so that copies of the function continue one sequence. The range 0…n
    // − 1 needs n ≥ 1, which the noise effects ensure by returning early.
    if (!Random) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        Random = [engine](int32_t range) { return std::uniform_int_distribution<int32_t>(0, range - 1)(*engine); };
    }
    return Random(n);
}

template <class F>
void TzFastBmp::forEachPixel(F&& f)
{
    for (int y = 0; y < Height; ++y) {
        uint8_t* p = CalcSet[size_t(y)];
        for (int x = 0; x < Width; ++x, p += 3)
            f(p[0], p[1], p[2]);
    }
}

TColor TzFastBmp::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return clInvalid;
    const uint8_t* p = CalcSet[size_t(y)] + 3 * x;
    return RGBColor(p[2], p[1], p[0]);
}

void TzFastBmp::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return;
    const TColor rgb = ColorToRGB(color);
    uint8_t* p = CalcSet[size_t(y)] + 3 * x;
    p[0] = GetBValue(rgb);
    p[1] = GetGValue(rgb);
    p[2] = GetRValue(rgb);
}

uint8_t* TzFastBmp::GetLine(int y) const
{
    return y >= 0 && y < Height ? CalcSet[size_t(y)] : nullptr;
}

void TzFastBmp::SetLine(int y, const uint8_t* Line)
{
    if (uint8_t* row = GetLine(y); row && Line)
        std::memcpy(row, Line, size_t(3 * Width));
}

void TzFastBmp::GetScanLine(int y, uint8_t* Line) const
{
    if (const uint8_t* row = GetLine(y); row && Line)
        std::memcpy(Line, row, size_t(3 * Width));
}

QImage TzFastBmp::ToImage() const
{
    // The conversion makes separate pixel data, so later effects do not alter an image already
    // handed out.
    return image_.isNull() ? QImage() : image_.convertToFormat(QImage::Format_RGB32);
}

void TzFastBmp::Draw(TCanvas& canvas, int X, int Y) const
{
    if (!image_.isNull())
        canvas.Draw(X, Y, ToImage());
}

void TzFastBmp::ColorNoise(int Value)
{
    if (Value <= 0)
        return;
    forEachPixel([&](uint8_t& b, uint8_t& g, uint8_t& r) {
        // A Value of 10 shifts each component by −5 to +4; a Value of 1 can only draw 0 and
        // changes nothing.
        for (uint8_t* c : {&r, &g, &b})
            *c = limited(int64_t(*c) + random(Value) - Value / 2);
    });
}

void TzFastBmp::BWNoise(int Value)
{
    if (Value <= 0)
        return;
    forEachPixel([&](uint8_t& b, uint8_t& g, uint8_t& r) {
        const int64_t n = int64_t(random(Value)) - Value / 2;
        for (uint8_t* c : {&r, &g, &b})
            *c = limited(*c + n);
    });
}

void TzFastBmp::Saturation(int Value)
{
    forEachPixel([&](uint8_t& b, uint8_t& g, uint8_t& r) {
        // The mean is fixed before any component is written. For (200, 100, 60) it is 120: a Value
        // of 0 gives grey 120, 255 leaves the pixel as it is, and 510 takes red to 280, limited to
        // 255.
        const int64_t m = (int64_t(r) + g + b) / 3;
        for (uint8_t* c : {&r, &g, &b})
            *c = limited(m + int64_t(Value) * (*c - m) / 255);
    });
}

void TzFastBmp::Contrast(int Value)
{
    forEachPixel([&](uint8_t& b, uint8_t& g, uint8_t& r) {
        for (uint8_t* c : {&r, &g, &b}) {
            const bool upper = *c >= 128;
            // The distance is 1 at 128 and 0 at 127. With a Value of 100, 200 has t = 73 and k =
            // 28 and becomes 228, while 50 has t = 77 and k = 30 and becomes 20. A negative Value
            // pulls both towards the middle.
            const int64_t t = upper ? *c - 127 : 127 - *c;
            const int64_t k = int64_t(Value) * t / 255;
            *c = limited(upper ? *c + k : *c - k);
        }
    });
}

void TzFastBmp::Sharpen(int Value)
{
    // The weights add up to the divisor, so an even area keeps its value. With neighbours of 90
    // around 100, a Value of −8 gives (360 − 800) / −4 = 110, and a Value of 4 gives 760 / 8 = 95.
    const int64_t divisor = int64_t(Value) + 4;
    if (divisor == 0 || !Bits)
        return;
    auto across = [](int i, int n, int step) {
        const int j = i + step;
        if (j >= 0 && j < n)
            return j;
        const int other = i - step;
        return other >= 0 && other < n ? other : i;
    };
    for (int y = 0; y < Height; ++y) {
        const uint8_t* up = CalcSet[size_t(across(y, Height, -1))];
        const uint8_t* down = CalcSet[size_t(across(y, Height, 1))];
        uint8_t* row = CalcSet[size_t(y)];
        for (int x = 0; x < Width; ++x) {
            const int l = 3 * across(x, Width, -1);
            const int r = 3 * across(x, Width, 1);
            for (int k = 0; k < 3; ++k) {
                const int64_t sum = int64_t(row[l + k]) + row[r + k] + up[3 * x + k] + down[3 * x + k];
                row[3 * x + k] = limited((sum + int64_t(Value) * row[3 * x + k]) / divisor);
            }
        }
    }
}

void TzFastBmp::Blur(int Value)
{
    if (Value == 0 || !Bits)
        return;
    // The sign of Value does not matter; widening first keeps the smallest int from overflowing in
    // abs().
    const int64_t d = std::abs(int64_t(Value));
    // The two ends differ: with d = 3 and n = 5, index 2 has itself as the neighbour before and 4
    // as the one beyond.
    auto before = [d](int i) { return i - d < 0 ? i : int(i - d); };
    auto beyond = [d](int i, int n) { return i + d >= n ? n - 1 : int(i + d); };
    for (int y = 0; y < Height; ++y) {
        const uint8_t* above = CalcSet[size_t(before(y))];
        const uint8_t* below = CalcSet[size_t(beyond(y, Height))];
        uint8_t* row = CalcSet[size_t(y)];
        for (int x = 0; x < Width; ++x) {
            const int l = 3 * before(x);
            const int r = 3 * beyond(x, Width);
            // Needs no limiting, as four bytes sum to at most 1020 and a quarter of that is 255.
            for (int k = 0; k < 3; ++k)
                row[3 * x + k] = uint8_t((int(above[l + k]) + above[r + k] + below[l + k] + below[r + k]) / 4);
        }
    }
}

void TzFastBmp::GaussianBlur(int Value)
{
    if (Value <= 0 || !Bits)
        return;
    // Every radius at or beyond the picture's larger side reaches the same neighbours (its last row
    // and column), so those passes repeat one step; it settles after a few passes, and the rest of
    // them would change nothing.
    const int reach = std::max(Width, Height);
    if (Value >= reach) {
        std::vector<uint8_t> before(static_cast<size_t>(Size));
        // Counts the radii from Value down to reach: 1000 on a picture with larger side 100 stands
        // for 901 passes, then the loop below runs 99 to 1.
        for (int64_t pass = int64_t(Value) - reach + 1; pass > 0; --pass) {
            std::memcpy(before.data(), Bits, size_t(Size));
            Blur(reach);
            if (std::memcmp(before.data(), Bits, size_t(Size)) == 0)
                break;
        }
        Value = reach - 1;
    }
    for (int v = Value; v >= 1; --v)
        Blur(v);
}

} // namespace ondrel::widgets
