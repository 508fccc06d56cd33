// The constellation's and the trace's arithmetic as tables, and their pictures pixel by pixel.
#include "frontend/constellation_rules.h"
#include "frontend/offset_trace_rules.h"

#include "widgets/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace ondrel::frontend {
namespace {

using widgets::ToQRgb;

const QRgb Black = ToQRgb(widgets::clBlack);
const QRgb Green = ToQRgb(widgets::clGreen);
const QRgb Yellow = ToQRgb(widgets::clYellow);
const QRgb Highlight = ToQRgb(widgets::clHighlight);

TEST(ConstellationRules, ScaledSymbolRoundsHalvesToEvenAndClamps)
{
    struct Case {
        int8_t raw;
        double scale;
        int32_t scaled;
    };
    const Case cases[] = {
        {120, 1.2, 128},   // 144, clamped
        {-120, 1.2, -128}, // -144, clamped
        {-128, 1.85, -128},
        {107, 1.2, 128},   // 128.4: the clamp's own value
        {0, 1.85, 0},
        {10, 1.25, 12},    // 12.5: to even
        {11, 1.5, 16},     // 16.5: to even
        {-11, 1.5, -16},
        {13, 1.5, 20},     // 19.5: to even
        {50, 0.98, 49},
        {28, 1.2, 34},     // 33.6
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledSymbol(c.raw, c.scale), c.scaled) << int(c.raw) << " x " << c.scale;
}

TEST(ConstellationRules, SymbolPixelTruncatesTowardZero)
{
    struct Case {
        int32_t value;
        int panel;
        int32_t pixel;
    };
    const Case cases[] = {
        {128, 121, 58}, {-128, 121, -58}, {64, 121, 29}, {127, 121, 57}, // 57.55
        {-127, 121, -57}, {-1, 121, 0}, {2, 121, 0}, {3, 121, 1}, {128, 4, 0}, {128, 200, 98},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SymbolPixel(c.value, c.panel), c.pixel) << c.value << " on " << c.panel;
}

TEST(ConstellationRules, PictureHasAxesEllipseAndPointsWithPositiveQDownwards)
{
    receiver::ConstellationRing ring;
    ring.points[0] = {58, -58};  // I 128, Q -128: right, up
    ring.points[1] = {-58, 58};  // left, down
    ring.points[2] = {15, 15};   // right, down
    ring.points[1023] = {0, 10}; // on the vertical axis: the point is drawn over it
    const QImage picture = ConstellationPicture(ring, 121, 121);
    ASSERT_EQ(picture.size(), QSize(119, 119));

    struct Pixel {
        int x, y;
        QRgb colour;
    };
    const Pixel pixels[] = {
        {0, 0, Black},     {118, 118, Black}, {30, 30, Black},     // the ground
        {0, 60, Green},    {118, 60, Green},  {60, 0, Green},     {60, 118, Green}, // the axes through 60
        {118, 2, Yellow},  {2, 118, Yellow},  {75, 75, Yellow},   {60, 70, Yellow},
        {60, 60, Yellow},                                          // the slots still (0, 0)
        {59, 60, Green},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(picture.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // The ellipse: its outline from (12, 12) to (108, 108), green wherever it is off the axes and the
    // points, and no other green pixel there.
    QImage outline(119, 119, QImage::Format_RGB32);
    outline.fill(Qt::black);
    widgets::TCanvas canvas(&outline);
    canvas.Pen.Color = widgets::clGreen;
    canvas.Brush.Style = widgets::bsClear;
    canvas.Ellipse({12, 12, 108, 108});
    const QImage empty = ConstellationPicture(receiver::ConstellationRing{}, 121, 121);
    int outlinePixels = 0;
    for (int y = 0; y < 119; ++y)
        for (int x = 0; x < 119; ++x) {
            if (x == 60 || y == 60)
                continue;
            const bool onOutline = outline.pixel(x, y) == Green;
            outlinePixels += onOutline;
            EXPECT_EQ(empty.pixel(x, y), onOutline ? Green : Black) << x << "," << y;
        }
    EXPECT_GT(outlinePixels, 200);
    EXPECT_EQ(empty.pixel(12, 59), Green); // the leftmost column of the outline, just above the axis

    EXPECT_TRUE(ConstellationPicture(ring, 2, 121).isNull());
}

TEST(OffsetTraceRules, HalfRangeByScanWidthItem)
{
    const std::pair<int, int> cases[] = {{0, 8000}, {1, 4000}, {2, 2000}, {3, 1000}, {4, 500},
                                         {5, 250},  {6, 125},  {-1, 500}, {7, 500}};
    for (const auto& [item, range] : cases)
        EXPECT_EQ(TraceHalfRangeKhz(item), range) << item;
}

TEST(OffsetTraceRules, ColumnOfAnOffset)
{
    struct Case {
        int32_t target, offset;
        int range, width;
        int column;
    };
    const Case cases[] = {
        {-37, -37, 500, 364, 182},  // on the target: the centre line
        {-37, 213, 500, 364, 273},  // +R/2: three quarters of the width
        {-37, -287, 500, 364, 91},  // -R/2: one quarter
        {0, 500, 500, 364, 364},    // +R: the right edge
        {0, 1, 500, 364, 182},      // 0.364 of a pixel
        {0, 1, 125, 364, 183},      // 1.456
        {0, 125, 250, 363, 271},    // 90.5 to even: 90
        {0, 375, 250, 363, 453},    // 271.5 to even: 272
        {100, 0, 8000, 364, 180},   // 2.275 to the left
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceColumn(c.target, c.offset, c.range, c.width), c.column)
            << c.target << " " << c.offset << " " << c.range << " " << c.width;
    // Offsets far out of range stay within 2^20 pixels: drawing towards them stays short.
    EXPECT_EQ(TraceColumn(INT32_MAX, INT32_MIN, 125, 364), 182 - (1 << 20));
    EXPECT_EQ(TraceColumn(INT32_MIN, INT32_MAX, 125, 364), 182 + (1 << 20));
}

TEST(OffsetTraceRules, RingFillsToTheImageHeightThenOverwritesTheOldest)
{
    CarrierOffsetRing ring;
    ring.Reset(130);
    for (int32_t k = 1; k <= 130; ++k)
        ring.Memorise(k);
    EXPECT_EQ(ring.TraceCount(), 130);
    EXPECT_EQ(ring.TracePosition(), 130);
    EXPECT_EQ(ring.NewestIndex(0), 130);
    EXPECT_EQ(ring.NewestIndex(129), 1);
    // The 131st store goes to index 1 and is the newest.
    ring.Memorise(131);
    EXPECT_EQ(ring.TraceCount(), 130);
    EXPECT_EQ(ring.TracePosition(), 1);
    EXPECT_EQ(ring.At(1), 131);
    EXPECT_EQ(ring.NewestIndex(0), 1);
    EXPECT_EQ(ring.NewestIndex(1), 130);
    EXPECT_EQ(ring.NewestIndex(129), 2);
    EXPECT_EQ(ring.At(ring.NewestIndex(129)), 2); // the oldest left

    // A taller image than the room: 1000 entries; an image with no rows keeps none.
    ring.Reset(1200);
    EXPECT_EQ(ring.Rows(), 1000);
    for (int k = 0; k < 1001; ++k)
        ring.Memorise(k);
    EXPECT_EQ(ring.TraceCount(), 1000);
    EXPECT_EQ(ring.TracePosition(), 1);
    ring.Reset(0);
    ring.Memorise(5);
    EXPECT_EQ(ring.TraceCount(), 0);
}

TEST(OffsetTraceRules, PictureNewestOnTheBottomRowOverTheCentreLine)
{
    CarrierOffsetRing ring;
    ring.Reset(130);
    const int32_t target = -37;
    for (int k = 0; k < 130; ++k)
        ring.Memorise(target); // on the centre line
    ring.Memorise(target + 250); // the 131st: +R/2, at index 1
    QImage picture(364, 130, QImage::Format_RGB32);
    picture.fill(Qt::red);
    DrawOffsetTrace(picture, ring, target, 500);

    struct Pixel {
        int x, y;
        QRgb colour;
    };
    const Pixel pixels[] = {
        {0, 0, Black},        {363, 129, Black},  {100, 64, Black},
        {273, 129, Yellow},                        // the newest, three quarters across the bottom row
        {182, 129, Highlight},                     // the centre line beside it
        {182, 127, Yellow},   {182, 1, Yellow},    // the older ones on the centre line, up to the second oldest
        {182, 0, Highlight},                       // the oldest row: the line ends there (end point excluded)
        {181, 64, Black},     {183, 64, Black},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(picture.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Nothing stored: the centre line alone.
    CarrierOffsetRing empty;
    empty.Reset(130);
    DrawOffsetTrace(picture, empty, target, 500);
    for (int y = 0; y < 130; ++y)
        EXPECT_EQ(picture.pixel(182, y), Highlight) << y;
}

} // namespace
} // namespace ondrel::frontend
