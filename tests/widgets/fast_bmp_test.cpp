// The fast picture: its memory layout, pixel and row access with their bounds, and its pixel effects
// as tables on small fixtures (exact values, the edges of Sharpen and Blur, the noise draws).
#include "widgets/fast_bmp.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

using namespace ondrel::widgets;

namespace {

using Grid = std::vector<std::vector<TColor>>;

// Goes through SetPixel, which drops writes outside the picture, so a grid larger than the bitmap
// loses its surplus without a failure. Size the bitmap to the grid.
void fill(TzFastBmp& bmp, const Grid& grid)
{
    for (size_t y = 0; y < grid.size(); ++y)
        for (size_t x = 0; x < grid[y].size(); ++x)
            bmp.SetPixel(int(x), int(y), grid[y][x]);
}

// Reads the whole picture back through GetPixel, so two pictures can be compared with one
// EXPECT_EQ. Row padding is not part of the result.
Grid pixels(const TzFastBmp& bmp)
{
    Grid grid(size_t(bmp.Height), std::vector<TColor>(size_t(bmp.Width)));
    for (int y = 0; y < bmp.Height; ++y)
        for (int x = 0; x < bmp.Width; ++x)
            grid[size_t(y)][size_t(x)] = bmp.GetPixel(x, y);
    return grid;
}

// The cast keeps only the low eight bits, so g must lie in 0 to 255; 256 would come out as black.
TColor grey(int g)
{
    return RGBColor(uint8_t(g), uint8_t(g), uint8_t(g));
}

Grid greys(std::initializer_list<std::initializer_list<int>> rows)
{
    // Each inner list becomes one row, top row first, matching the grid[y][x] order that fill and
    // pixels use.
    Grid grid;
    for (auto row : rows) {
        grid.emplace_back();
        for (int g : row)
            grid.back().push_back(grey(g));
    }
    return grid;
}

// A 3 × 3 grey picture, one bright pixel in the middle of the top row.
const Grid kPeak = greys({{0, 90, 0}, {0, 0, 0}, {0, 0, 0}});

} // namespace

TEST(FastBmp, RowsArePaddedToFourBytesAndTableTheirAddresses)
{
    // A row takes 3 * w bytes rounded up to a multiple of four: 3, 6, 9, 12 and 15 become 4, 8,
    // 12, 12 and 16.
    const int strides[] = {4, 8, 12, 12, 16};
    for (int w = 1; w <= 5; ++w) {
        TzFastBmp bmp(w, 3);
        EXPECT_EQ(bmp.RowI, strides[w - 1]) << w;
        // The padding equals w % 4, because 3 * w is always w short of 4 * w. For w = 5 that is 15
        // + 1 = 16.
        EXPECT_EQ(bmp.RowI, 3 * w + w % 4) << w;
        EXPECT_EQ(bmp.Size, 3 * bmp.RowI);
        ASSERT_EQ(bmp.CalcSet.size(), 3u);
        // Row 0 is the top row and sits at the start of Bits; the rows follow downwards, one
        // stride apart.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(bmp.CalcSet[size_t(y)], bmp.Bits + y * bmp.RowI);
    }
    // Blue, green, red in memory; a new picture is black.
    TzFastBmp bmp(2, 2);
    EXPECT_EQ(bmp.GetPixel(1, 1), clBlack);
    bmp.SetPixel(1, 0, RGBColor(10, 20, 30));
    // Pixel (1, 0) starts at byte 3, after the three bytes of pixel (0, 0). Its components lie in
    // reverse order: blue 30, green 20, red 10.
    EXPECT_EQ(bmp.Bits[3], 30);
    EXPECT_EQ(bmp.Bits[4], 20);
    EXPECT_EQ(bmp.Bits[5], 10);
    bmp.SetPixel(0, 1, clBtnFace);
    EXPECT_EQ(bmp.GetPixel(0, 1), ColorToRGB(clBtnFace)) << "system colours resolved";

    // One side of zero is enough to make the picture empty: 5 × 0 must report Width 0 as well, and
    // hold neither memory nor row table.
    for (const QSize size : {QSize(0, 5), QSize(5, 0), QSize(-1, -1)}) {
        TzFastBmp empty(size.width(), size.height());
        EXPECT_EQ(empty.Width, 0);
        EXPECT_EQ(empty.Bits, nullptr);
        EXPECT_TRUE(empty.CalcSet.empty());
        EXPECT_EQ(empty.GetPixel(0, 0), clInvalid);
    }
}

TEST(FastBmp, AccessOutsideThePictureReadsMinusOneAndWritesNothing)
{
    TzFastBmp bmp(3, 2);
    fill(bmp, {{clRed, clLime, clBlue}, {clWhite, clGray, clNavy}});
    const Grid before = pixels(bmp);
    // The points lie just beyond each of the four edges, then far outside. With the smallest int,
    // a byte offset of 3 * x would overflow, so the bounds have to be checked before the offset is
    // worked out.
    for (const QPoint p : {QPoint(-1, 0), QPoint(0, -1), QPoint(3, 0), QPoint(0, 2), QPoint(1000, 1000),
                           QPoint(std::numeric_limits<int>::min(), 0)}) {
        EXPECT_EQ(bmp.GetPixel(p.x(), p.y()), clInvalid);
        EXPECT_EQ(bmp.GetPixel(p.x(), p.y()).value, -1);
        bmp.SetPixel(p.x(), p.y(), clYellow);
    }
    EXPECT_EQ(pixels(bmp), before);
    EXPECT_EQ(bmp.GetLine(1), bmp.CalcSet[1]);
    EXPECT_EQ(bmp.GetLine(-1), nullptr);
    EXPECT_EQ(bmp.GetLine(2), nullptr);

    // Rows: copy out, copy in; nothing outside.
    std::array<uint8_t, 9> row{};
    // The buffer holds 3 pixels of 3 bytes, while the stored row is 12 bytes long. GetScanLine may
    // copy only the 9 visible bytes, or it would write past the array.
    bmp.GetScanLine(1, row.data());
    // Byte 0 is the blue of the white pixel, byte 8 the red of clNavy, which has none.
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[8], 0);
    bmp.SetLine(0, row.data());
    EXPECT_EQ(bmp.GetPixel(2, 0), clNavy);
    // Rows outside the picture must simply be ignored, in both directions; these calls have no
    // result to compare and only have to return.
    bmp.SetLine(2, row.data());
    bmp.SetLine(-1, row.data());
    bmp.GetScanLine(5, row.data());
}

TEST(FastBmp, CopiesAPictureAndDrawsItOneToOne)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    picture.setPixel(1, 0, qRgb(250, 251, 252));
    TzFastBmp bmp(picture);
    EXPECT_EQ(bmp.Width, 2);
    EXPECT_EQ(bmp.GetPixel(1, 0), RGBColor(250, 251, 252));
    QImage surface(4, 3, QImage::Format_RGB32);
    surface.fill(Qt::black);
    TCanvas canvas(&surface);
    // The 2 × 1 picture lands in the bottom right corner of the 4 × 3 surface, filling it exactly
    // up to the edge; the pixel to its left must stay black.
    bmp.Draw(canvas, 2, 2);
    EXPECT_EQ(FromQRgb(surface.pixel(2, 2)), RGBColor(1, 2, 3));
    EXPECT_EQ(FromQRgb(surface.pixel(3, 2)), RGBColor(250, 251, 252));
    EXPECT_EQ(FromQRgb(surface.pixel(1, 2)), clBlack);
    EXPECT_EQ(TzFastBmp(QImage()).Width, 0);
}

TEST(FastBmp, ComponentEffectsGiveExactValues)
{
    struct Case {
        const char* name;
        void (TzFastBmp::*effect)(int);
        int value;
        TColor before, after;
    };
    // Saturation moves each component away from the mean: mean + (c - mean) * value / 255, then
    // clipped. The mean is 340 / 3 = 113. With value 100, red gives 113 + 34 = 147 and blue 113 -
    // 28 = 85; rounding down instead of toward zero would give 84.
    const TColor sample = RGBColor(200, 100, 40); // mean 113
    // The contrast values follow c + (c - 127) * value / 255, clipped, so 127 never moves. With
    // value 100, 200 gives 200 + 28 = 228 and 40 gives 40 - 34 = 6. The extreme values need a
    // product wider than int.
    const Case cases[] = {
        {"saturation doubled", &TzFastBmp::Saturation, 510, sample, RGBColor(255, 87, 0)},
        {"saturation kept", &TzFastBmp::Saturation, 255, sample, sample},
        {"saturation none", &TzFastBmp::Saturation, 0, sample, grey(113)},
        {"saturation, divisions toward zero", &TzFastBmp::Saturation, 100, sample, RGBColor(147, 108, 85)},
        {"saturation inverted", &TzFastBmp::Saturation, -255, sample, RGBColor(26, 126, 186)},
        {"saturation huge", &TzFastBmp::Saturation, std::numeric_limits<int>::max(), sample, RGBColor(255, 0, 0)},
        {"contrast full", &TzFastBmp::Contrast, 255, RGBColor(200, 100, 128), RGBColor(255, 73, 129)},
        {"contrast partial", &TzFastBmp::Contrast, 100, RGBColor(200, 40, 127), RGBColor(228, 6, 127)},
        {"contrast reversed", &TzFastBmp::Contrast, -255, RGBColor(200, 100, 0), grey(127)},
        {"contrast huge", &TzFastBmp::Contrast, std::numeric_limits<int>::min(), RGBColor(200, 100, 127),
         RGBColor(0, 255, 127)},
    };
    for (const Case& c : cases) {
        TzFastBmp bmp(1, 1);
        bmp.SetPixel(0, 0, c.before);
        (bmp.*c.effect)(c.value);
        EXPECT_EQ(bmp.GetPixel(0, 0), c.after) << c.name;
    }
}

TEST(FastBmp, SharpenAndBlurWorkInPlaceAndReachAcrossTheEdges)
{
    struct Case {
        const char* name;
        void (TzFastBmp::*effect)(int);
        int value;
        Grid after;
    };
    // Sharpen gives (value * centre + four direct neighbours) / (value + 4), with a missing
    // neighbour replaced by the opposite one. At the top left that is (0 + 90 + 90) / 8 = 22, and
    // the next pixel already reads this 22: (360 + 22) / 8 = 47. A value of -4 makes the divisor
    // zero and must change nothing. Blur averages four diagonal samples, also in place: 90 / 4 =
    // 22, then 22 / 4 = 5.
    const Case cases[] = {
        {"sharpen 4", &TzFastBmp::Sharpen, 4, greys({{22, 47, 11}, {2, 6, 2}, {0, 1, 0}})},
        {"sharpen with no divisor", &TzFastBmp::Sharpen, -4, kPeak},
        {"blur 1", &TzFastBmp::Blur, 1, greys({{22, 5, 1}, {6, 5, 1}, {2, 2, 2}})},
        {"blur -1 is blur 1", &TzFastBmp::Blur, -1, greys({{22, 5, 1}, {6, 5, 1}, {2, 2, 2}})},
        {"blur 0", &TzFastBmp::Blur, 0, kPeak},
        {"blur far beyond the picture", &TzFastBmp::Blur, std::numeric_limits<int>::max(),
         greys({{0, 22, 0}, {0, 0, 0}, {0, 0, 0}})},
        {"gaussian 0", &TzFastBmp::GaussianBlur, 0, kPeak},
    };
    for (const Case& c : cases) {
        TzFastBmp bmp(3, 3);
        fill(bmp, kPeak);
        (bmp.*c.effect)(c.value);
        EXPECT_EQ(pixels(bmp), c.after) << c.name;
    }

    // One pixel wide or high: the missing neighbours are the pixel itself.
    TzFastBmp line(1, 3);
    fill(line, greys({{8}, {80}, {8}}));
    // With value 0 the centre has no weight. The top pixel is (8 + 8 + 80 + 80) / 4 = 44, the
    // middle one (44 + 8 + 80 + 80) / 4 = 53, the last (53 + 53 + 8 + 8) / 4 = 30.
    line.Sharpen(0);
    EXPECT_EQ(pixels(line), greys({{44}, {53}, {30}}));
    TzFastBmp dot(1, 1);
    dot.SetPixel(0, 0, grey(77));
    // Every sample of a single pixel is the pixel itself, so each average gives 77 again whatever
    // the radius.
    dot.Sharpen(1);
    dot.Blur(5);
    dot.GaussianBlur(1000);
    EXPECT_EQ(dot.GetPixel(0, 0), grey(77));
}

TEST(FastBmp, GaussianBlurRunsEveryRadiusDownToOneAndEndsForAnyRadius)
{
    TzFastBmp gaussian(3, 3);
    fill(gaussian, kPeak);
    gaussian.GaussianBlur(5);
    TzFastBmp steps(3, 3);
    fill(steps, kPeak);
    // The order counts: each pass works on the truncated result of the one before, so going from 1
    // up to 5 need not give the same picture.
    for (int v = 5; v >= 1; --v)
        steps.Blur(v);
    EXPECT_EQ(pixels(gaussian), pixels(steps));

    TzFastBmp huge(3, 3);
    fill(huge, kPeak);
    huge.GaussianBlur(std::numeric_limits<int>::max());
    TzFastBmp many(3, 3);
    fill(many, kPeak);
    // Repeating the far-out blur takes the peak through 90, 22, 5, 1 and 0. A black picture stays
    // black, so 300 passes stand in for more than two thousand million.
    for (int v = 300; v >= 1; --v)
        many.Blur(v);
    EXPECT_EQ(pixels(huge), pixels(many));
}

TEST(FastBmp, NoiseDrawsRedFirstAndStaysWithinTheComponentRange)
{
    std::vector<int32_t> asked;
    auto counting = [&asked](int32_t n) {
        asked.push_back(n);
        // Returns 0, 1, 2 and so on, modulo n, since the last clear, so each draw can be told from
        // its place in the order. An n of 0 would divide by zero.
        return int32_t(asked.size() - 1) % n;
    };
    TzFastBmp bmp(2, 1);
    fill(bmp, {{RGBColor(10, 20, 30), RGBColor(255, 0, 128)}});
    bmp.Random = counting;
    bmp.ColorNoise(10);
    EXPECT_EQ(asked, std::vector<int32_t>(6, 10)) << "three draws per pixel";
    // The shift is the draw less half the amount: draws 0, 1, 2 with amount 10 shift by -5, -4,
    // -3. The second pixel gets -2, -1 and 0, so its green is clipped at 0.
    EXPECT_EQ(bmp.GetPixel(0, 0), RGBColor(5, 16, 27)) << "draws 0, 1, 2 for red, green, blue";
    EXPECT_EQ(bmp.GetPixel(1, 0), RGBColor(253, 0, 128));

    asked.clear();
    bmp.BWNoise(10);
    EXPECT_EQ(asked.size(), 2u) << "one draw per pixel";
    // The single draw of 0 shifts all three components alike by -5: 5, 16, 27 become 0, 11, 22.
    EXPECT_EQ(bmp.GetPixel(0, 0), RGBColor(0, 11, 22));

    asked.clear();
    bmp.ColorNoise(0);
    bmp.BWNoise(-5);
    EXPECT_TRUE(asked.empty()) << "no noise of 0 or less";

    // Extreme draws clip at 0 and 255.
    bmp.Random = [](int32_t n) { return n - 1; };
    fill(bmp, {{RGBColor(250, 0, 255), RGBColor(0, 0, 0)}});
    bmp.ColorNoise(std::numeric_limits<int>::max());
    EXPECT_EQ(bmp.GetPixel(0, 0), clWhite);
    bmp.Random = [](int32_t) { return 0; };
    bmp.BWNoise(std::numeric_limits<int>::max());
    EXPECT_EQ(bmp.GetPixel(0, 0), clBlack);

    // The generator of its own draws within the range.
    TzFastBmp plain(16, 16);
    // These draws are random, so no colours are compared. An amount of 600 shifts by up to 300
    // either way, more than a component can hold.
    plain.ColorNoise(600);
    plain.BWNoise(600);
}
