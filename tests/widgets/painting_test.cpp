// The shared painting layer: integer helpers, colours, pixel rules, edges, focus frames, patterns and
// caption accelerators.
#include "widgets/canvas.h"
#include "widgets/caption.h"
#include "widgets/color.h"
#include "widgets/dither.h"
#include "widgets/edges.h"
#include "widgets/paint_math.h"
#include "widgets/polygon_region.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ondrel::widgets;

namespace {

// The colour passes through ToQRgb into Qt's layout, and at() converts it back, so tests compare
// in TColor throughout. System colours work here too: the focus test fills with clBtnFace and
// reads back ColorToRGB(clBtnFace).
QImage blank(int w, int h, TColor color = clWhite)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(ToQRgb(color)));
    return image;
}

TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// Visits the whole image, so an exact count also catches stray pixels far from the shape under
// test. ColorToRGB is applied to the wanted colour only, because pixels never hold a system colour
// index.
int countColor(const QImage& image, TColor color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += at(image, x, y) == ColorToRGB(color) ? 1 : 0;
    return n;
}

} // namespace

TEST(PaintMath, MulDivRoundsHalvesAwayFromZeroAndReportsMinusOne)
{
    struct Case {
        int a, b, c, expected;
    };
    // Halves move away from zero: 5 * 2 / 4 = 2.5 gives 3, and -1 * 1 / 2 = -0.5 gives -1. A zero
    // divisor or a result that does not fit gives -1 as well, so -1 alone does not tell a caller
    // that the call failed. The last row needs a product wider than 32 bits, since max * 2
    // overflows although the quotient fits.
    const Case cases[] = {
        {1, 1, 2, 1},     {-1, 1, 2, -1},   {1, -1, 2, -1},  {3, 1, 2, 2},       {5, 2, 4, 3},
        {10, 32, 76, 4},  {74, 32, 76, 31}, {75, 32, 76, 32}, {7, 10, -3, -23},  {0, 5, 0, -1},
        {5, 5, 0, -1},    {std::numeric_limits<int>::max(), 2, 1, -1},
        {std::numeric_limits<int>::max(), 2, 2, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(PaintMath, RoundTakesHalvesToEven)
{
    // Unlike MulDiv, a half goes to the even neighbour: 2.5 becomes 2 here, while MulDiv turns 5 *
    // 2 / 4 into 3. The two are not interchangeable where pixel positions matter.
    const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},  {-0.5, 0}, {-1.5, -2},
                                            {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.7, -3}, {7.0, 7}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(Round(x), expected) << x;
    // A value beyond the integer range saturates instead of wrapping.
    EXPECT_EQ(Round(1e300), std::numeric_limits<int32_t>::max());
}

TEST(Colors, SystemColorsResolveThroughTheFixedTable)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBColor(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clBtnShadow), RGBColor(160, 160, 160));
    EXPECT_EQ(ColorToRGB(clBtnHighlight), RGBColor(255, 255, 255));
    EXPECT_EQ(ColorToRGB(clWindow), RGBColor(255, 255, 255));
    EXPECT_EQ(ColorToRGB(clRed), RGBColor(255, 0, 0));
    // Red sits in the lowest byte and green in the next, so yellow is 0x00FFFF; read in the order
    // red, green, blue, the same number would be cyan.
    EXPECT_EQ(clYellow, TColor(0x00FFFF));
    EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);
    // The two conversions must undo each other, because blank() writes through one and at() reads
    // through the other.
    EXPECT_EQ(FromQRgb(ToQRgb(clMedGray)), clMedGray);
}

TEST(Canvas, LinesLeaveOutTheirEndPointAndPolylinesJoin)
{
    QImage image = blank(10, 10);
    TCanvas canvas(&image);
    // The first segment covers rows 8 to 2 of column 1 and leaves out (1, 1); the second starts
    // there and covers columns 1 to 7. The joint is therefore drawn once and only the very last
    // point is missing, which gives 7 + 7 pixels.
    canvas.Polyline({{1, 8}, {1, 1}, {8, 1}});
    EXPECT_EQ(at(image, 1, 8), clBlack);
    EXPECT_EQ(at(image, 1, 1), clBlack);
    EXPECT_EQ(at(image, 7, 1), clBlack);
    EXPECT_EQ(at(image, 8, 1), clWhite) << "end point excluded";
    EXPECT_EQ(countColor(image, clBlack), 7 + 7);
}

TEST(Canvas, FillsLeaveTheRightAndBottomEdgesOut)
{
    QImage image = blank(12, 12);
    TCanvas canvas(&image);
    canvas.Brush.Color = clRed;
    canvas.FillRect(TRect(2, 2, 6, 5));
    // Columns 2 to 5 and rows 2 to 4 are filled.
    EXPECT_EQ(countColor(image, clRed), 4 * 3);

    QImage poly = blank(12, 12);
    TCanvas pc(&poly);
    pc.Brush.Color = clBlue;
    // Pen and brush share one colour so that a single count takes in fill and outline: 6 * 4
    // filled pixels plus 11 that only the outline adds make 35.
    pc.Pen.Color = clBlue;
    pc.Polygon({{2, 2}, {8, 2}, {8, 6}, {2, 6}});
    // Fill covers 2..7 × 2..5; the outline adds column 8 and row 6.
    EXPECT_EQ(countColor(poly, clBlue), 7 * 5);
    EXPECT_EQ(at(poly, 9, 2), clWhite);

    // The region follows the fill and not the outline: the same corners contain (7, 5), but
    // neither column 8 nor row 6. A region without points contains nothing.
    const TPolygonRegion region({{2, 2}, {8, 2}, {8, 6}, {2, 6}});
    EXPECT_TRUE(region.Contains(2, 2));
    EXPECT_TRUE(region.Contains(7, 5));
    EXPECT_FALSE(region.Contains(8, 5));
    EXPECT_FALSE(region.Contains(7, 6));
    EXPECT_FALSE(TPolygonRegion().Contains(0, 0));
}

TEST(Canvas, FocusRectInvertsEveryOtherBorderPixelAndUndoesItself)
{
    QImage image = blank(10, 8, clBtnFace);
    // QImage shares its pixels until one of the copies is written to, so this copy keeps the state
    // from before the drawing.
    const QImage before = image;
    TCanvas canvas(&image);
    canvas.DrawFocusRect(TRect(1, 1, 9, 7));
    // Inverting 240 gives 255 - 240 = 15 in each channel. The border spans columns 1 to 8 and rows
    // 1 to 6; (1, 1) and (8, 6) have even sums, (2, 1) has an odd one.
    EXPECT_EQ(at(image, 1, 1), RGBColor(15, 15, 15)) << "(x + y) even inverted";
    EXPECT_EQ(at(image, 2, 1), ColorToRGB(clBtnFace));
    EXPECT_EQ(at(image, 8, 6), RGBColor(15, 15, 15));
    EXPECT_EQ(at(image, 4, 4), ColorToRGB(clBtnFace)) << "inside untouched";
    // A focus frame is erased by drawing it again with the same rectangle, so callers must not
    // change the rectangle in between.
    canvas.DrawFocusRect(TRect(1, 1, 9, 7));
    EXPECT_EQ(image, before);
}

TEST(Canvas, EdgesShrinkTheRectAndGiveBottomRightTheCorners)
{
    QImage image = blank(6, 6, clRed);
    TCanvas canvas(&image);
    TRect r(0, 0, 6, 6);
    // Each call draws a ring one pixel wide and moves r inside it, so consecutive calls nest. The
    // left line stops at row 4, which leaves (0, 5) to the bottom line, and the top line leaves
    // (5, 0) to the right one.
    DrawEdge(canvas, r, edSunkenOuter, esAll);
    EXPECT_EQ(r, TRect(1, 1, 5, 5));
    EXPECT_EQ(at(image, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(image, 0, 4), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(image, 5, 0), ColorToRGB(clBtnHighlight)) << "top-right corner";
    EXPECT_EQ(at(image, 0, 5), ColorToRGB(clBtnHighlight)) << "bottom-left corner";
    // Only the sides that are drawn shrink the rectangle: right and bottom go from 5 to 4 while
    // left and top stay at 1.
    DrawEdge(canvas, r, edSunkenInner, esBottomRight);
    EXPECT_EQ(r, TRect(1, 1, 4, 4));
    EXPECT_EQ(at(image, 4, 1), ColorToRGB(cl3DLight));
    EXPECT_EQ(at(image, 1, 1), clRed) << "left and top of the inner edge not drawn";
}

TEST(Canvas, PatternBrushTilesFromTheOrigin)
{
    const QImage& dither = DitherPattern();
    ASSERT_EQ(dither.size(), QSize(8, 8));
    EXPECT_EQ(countColor(dither, clWhite), 16);
    EXPECT_EQ(at(dither, 1, 1), clWhite);
    EXPECT_EQ(at(dither, 1, 2), clSilver);

    QImage image = blank(20, 20);
    TCanvas canvas(&image);
    canvas.Brush.Bitmap = dither;
    // The tiles are anchored at the surface's origin, not at the fill's corner (3, 3): pixel (9,
    // 9) takes pattern pixel (1, 1), and (8, 9) takes (0, 1). Neighbouring fills therefore join
    // without a seam.
    canvas.FillRect(TRect(3, 3, 20, 20));
    EXPECT_EQ(at(image, 9, 9), clWhite);
    EXPECT_EQ(at(image, 8, 9), clSilver);
    EXPECT_EQ(at(image, 2, 2), clWhite) << "outside the fill";
}

TEST(Canvas, WithoutASurfaceNothingIsDrawnAndPixelsAreInvalid)
{
    TCanvas canvas;
    canvas.FillRect(TRect(0, 0, 5, 5));
    canvas.Polygon({{0, 0}, {4, 0}, {4, 4}});
    canvas.DrawText("x", TRect(0, 0, 5, 5), tfSingleLine);
    EXPECT_EQ(canvas.Pixel(0, 0), clInvalid);
    QImage wrongFormat(4, 4, QImage::Format_Indexed8);
    // A surface in an unsupported pixel format is refused, so Surface() stays null and the canvas
    // goes on behaving as one without a surface.
    canvas.SetSurface(&wrongFormat);
    EXPECT_EQ(canvas.Surface(), nullptr);
}

TEST(Canvas, DegenerateShapesDrawNothingOutsideTheirBounds)
{
    QImage image = blank(8, 8);
    TCanvas canvas(&image);
    canvas.Brush.Color = clRed;
    // Right and bottom lie before left and top here; such a rectangle counts as empty and its
    // corners are not swapped.
    canvas.FillRect(TRect(5, 5, 2, 2));
    canvas.RoundRect(TRect(3, 3, 3, 9), 3, 3);
    canvas.Polygon({{1, 1}, {6, 1}});
    canvas.FillRect(TRect(-100, -100, -50, -50));
    canvas.BrushCopy(TRect(0, 0, 0, 0), DitherPattern(), TRect(0, 0, 8, 8), clWhite);
    EXPECT_EQ(countColor(image, clRed), 0);
    // The outline runs from 1 to 6 without column 6 and back from 6 to 1 without column 1, so
    // together the two passes cover columns 1 to 6.
    EXPECT_EQ(countColor(image, clBlack), 6) << "only the two-point polygon's outline, there and back";
}

TEST(Caption, AcceleratorIsTheCharacterAfterASingleAmpersand)
{
    // Ampersands are taken in pairs from the left: in "a&&&b" the first two stand for a literal
    // one and the third marks b. A trailing single ampersand marks nothing, and the result is then
    // a null QChar.
    const std::pair<QString, QChar> cases[] = {
        {"&Go", QChar('G')}, {"Low &SR", QChar('S')}, {"a&&b", QChar()}, {"a&&&b", QChar('b')},
        {"x&", QChar()},     {"", QChar()},           {"plain", QChar()},
    };
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(AcceleratorOf(caption), expected) << caption.toStdString();
    // The comparison ignores case.
    EXPECT_TRUE(IsAccel(QChar('g'), "&Go"));
    EXPECT_FALSE(IsAccel(QChar('o'), "&Go"));
    EXPECT_FALSE(IsAccel(QChar('a'), "a&&b"));
}

TEST(Caption, VerticalPlacementOnlyForSingleLines)
{
    // The whole flag word is compared, so an unexpected extra flag fails as much as a missing one.
    EXPECT_EQ(CaptionFlags({zbha_Center, false, false, taCenter}), unsigned(tfVCenter | tfSingleLine | tfCenter));
    EXPECT_EQ(CaptionFlags({zbha_Bottom, true, true, taRightJustify}), unsigned(tfBottom | tfWordBreak | tfRight));
}
