// Ellipses, arcs and single-line text of the drawing surface.
#include "widgets/canvas.h"
#include "widgets/ellipse_raster.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace ondrel::widgets;

namespace {

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(ToQRgb(clWhite)));
    return image;
}

TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

using PixelSet = std::set<std::pair<int, int>>;

// Coordinates of all pixels of one colour. As sets they can be merged and compared whatever the
// order they were drawn in.
PixelSet pixelsOf(const QImage& image, TColor color)
{
    // Only exact matches count, so a blended edge pixel would be missing from the set.
    PixelSet pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) == color)
                pixels.insert({x, y});
    return pixels;
}

// Draws on a fresh image each time, so the pixels of one arc never mix with those of another.
PixelSet arcPixels(const TRect& box, QPoint start, QPoint end, int penWidth = 1)
{
    QImage image = blank(40, 40);
    TCanvas canvas(&image);
    canvas.Pen = TPen{clBlack, penWidth};
    canvas.Arc(box, start, end);
    return pixelsOf(image, clBlack);
}

} // namespace

TEST(Ellipse, ThinOutlineTouchesTheBoxAndFillsInside)
{
    QImage image = blank(14, 10);
    TCanvas canvas(&image);
    canvas.Pen = TPen{clBlack, 1};
    canvas.Brush = TBrush{clRed, bsSolid, {}};
    canvas.Ellipse(TRect(2, 2, 12, 8));
    // First and last columns and rows of the box at the middle; corners and the outside untouched.
    for (QPoint p : {QPoint(2, 4), QPoint(11, 4), QPoint(6, 2), QPoint(6, 7)})
        EXPECT_EQ(at(image, p.x(), p.y()), clBlack) << p.x() << "," << p.y();
    EXPECT_EQ(at(image, 7, 5), clRed);
    EXPECT_EQ(at(image, 2, 2), clWhite);
    EXPECT_EQ(at(image, 11, 7), clWhite);
    for (int x = 0; x < 14; ++x) {
        EXPECT_EQ(at(image, x, 1), clWhite);
        EXPECT_EQ(at(image, x, 8), clWhite);
    }
    // The outline is closed: every filled pixel's neighbours are filled or outline.
    for (int y = 1; y < 9; ++y) {
        for (int x = 1; x < 13; ++x) {
            if (at(image, x, y) != clRed)
                continue;
            for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                ASSERT_NE(at(image, x + d.x(), y + d.y()), clWhite) << x << "," << y;
        }
    }
}

TEST(Ellipse, WidePenIsCentredOnTheEdge)
{
    QImage image = blank(40, 40);
    TCanvas canvas(&image);
    canvas.Pen = TPen{clBlack, 4};
    canvas.Brush = TBrush{clRed, bsSolid, {}};
    canvas.Ellipse(TRect(10, 10, 30, 30));
    // Radius 10 about (20, 20): the pen covers 8…12 from the centre.
    for (int x = 5; x < 20; ++x) {
        const TColor expected = x < 8 ? clWhite : x < 12 ? clBlack : clRed;
        EXPECT_EQ(at(image, x, 19), expected) << x;
    }
    canvas.Brush.Style = bsClear;
    QImage clear = blank(40, 40);
    // The changed brush stays in force when the surface is exchanged, as the white inside shows.
    canvas.SetSurface(&clear);
    canvas.Ellipse(TRect(10, 10, 30, 30));
    EXPECT_EQ(at(clear, 20, 19), clWhite) << "a clear brush leaves the inside";
}

TEST(Ellipse, ReversedAndOffSurfaceBoxesAreSafe)
{
    QImage a = blank(20, 20);
    QImage b = blank(20, 20);
    TCanvas ca(&a);
    TCanvas cb(&b);
    ca.Ellipse(TRect(2, 3, 15, 18));
    // The same box with its corners swapped must give an identical image.
    cb.Ellipse(TRect(15, 18, 2, 3));
    EXPECT_EQ(a, b);

    QImage c = blank(20, 20);
    TCanvas cc(&c);
    cc.Pen.Width = 3;
    cc.Brush.Color = clRed;
    // The outline lies about a million pixels away, so only the fill can reach this surface.
    cc.Ellipse(TRect(-1000000, -1000000, 1000000, 1000000));
    cc.Arc(TRect(-1000000, -1000000, 1000000, 1000000), QPoint(0, 0), QPoint(1, 1));
    EXPECT_EQ(at(c, 10, 10), clRed) << "the inside of a huge ellipse is filled";
    // An empty box, and below it a canvas without a surface, must both be accepted without a
    // crash.
    cc.Ellipse(TRect(5, 5, 5, 5));
    TCanvas none;
    none.Ellipse(TRect(0, 0, 10, 10));
    none.Arc(TRect(0, 0, 10, 10), QPoint(0, 0), QPoint(1, 1));
}

TEST(Arc, RunsCounterClockwiseFromStartToEnd)
{
    const TRect box(5, 5, 26, 26); // centre (15.5, 15.5)
    const QPoint right(30, 15);
    const QPoint top(15, 0);
    // Counter-clockwise from the right to the top is the upper right quarter, so every pixel
    // centre must lie right of and above (15.5, 15.5).
    const PixelSet quarter = arcPixels(box, right, top);
    ASSERT_FALSE(quarter.empty());
    for (const auto& [x, y] : quarter) {
        EXPECT_GE(x + 0.5, 15.5) << x << "," << y;
        EXPECT_LE(y + 0.5, 15.5) << x << "," << y;
    }
    // The two arcs between the same radials make up the whole outline.
    const PixelSet rest = arcPixels(box, top, right);
    PixelSet both = quarter;
    both.insert(rest.begin(), rest.end());
    EXPECT_EQ(both, arcPixels(box, right, right)) << "equal radials draw the whole outline";
    // The remaining arc spans three quarters, so even with rounding it has more than twice the
    // pixels of the first.
    EXPECT_GT(rest.size(), 2 * quarter.size());

    QImage image = blank(40, 40);
    TCanvas canvas(&image);
    canvas.Pen = TPen{clBlack, 1};
    canvas.Brush = TBrush{clRed, bsSolid, {}};
    canvas.Ellipse(box);
    // Arc and Ellipse must pick the same outline pixels for the same box and pen. The red fill
    // does not count, since only black is collected.
    EXPECT_EQ(pixelsOf(image, clBlack), both);
    EXPECT_EQ(arcPixels(box, right, top, 3).size() > quarter.size(), true) << "wide pens widen arcs";
}

// Screen y grows downwards, so counter-clockwise from the left goes down first. Swapping the two
// radials gives the other half, and each half must leave out the other's test point.
TEST(Arc, SectorFollowsTheScreenSense)
{
    const EllipseShape shape(TRect(0, 0, 10, 10));
    // From the left radial counter-clockwise on the screen to the right one: the lower half.
    const ArcSector lower(shape, QPoint(0, 5), QPoint(10, 5));
    EXPECT_TRUE(lower.Contains(5, 9));
    EXPECT_FALSE(lower.Contains(5, 0));
    const ArcSector upper(shape, QPoint(10, 5), QPoint(0, 5));
    EXPECT_TRUE(upper.Contains(5, 0));
    EXPECT_FALSE(upper.Contains(5, 9));
}

TEST(TextOut, FillsTheTextBoxWithASolidBrushAndMovesThePen)
{
    QImage image = blank(120, 40);
    TCanvas canvas(&image);
    canvas.Brush = TBrush{clNavy, bsSolid, {}};
    canvas.FontColor = clYellow;
    // Spaces have no visible strokes, so every pixel of the text box shows the brush colour.
    canvas.TextOut(10, 5, "  ");
    const int right = canvas.PenPos.x();
    EXPECT_GT(right, 10);
    EXPECT_EQ(canvas.PenPos.y(), 5);
    EXPECT_EQ(at(image, 10, 5), clNavy);
    EXPECT_EQ(at(image, right - 1, 5), clNavy);
    // The pen ends on the first column after the box: right - 1 is still navy, while right is
    // untouched.
    EXPECT_EQ(at(image, right, 5), clWhite);
    EXPECT_EQ(at(image, 9, 5), clWhite);
    EXPECT_EQ(at(image, 10, 4), clWhite);

    QImage clear = blank(120, 40);
    canvas.SetSurface(&clear);
    canvas.Brush.Style = bsClear;
    canvas.FontColor = clBlack;
    // With a clear brush only the glyphs may change the image. Any pixel that is not white counts,
    // which includes softened edges, and these may reach one column into the pen's end position.
    canvas.TextOut(10, 5, "MW");
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (at(clear, x, y) != clWhite) {
                ++dark;
                EXPECT_GE(x, 10);
                EXPECT_GE(y, 5);
                EXPECT_LT(x, canvas.PenPos.x() + 1);
            }
    EXPECT_GT(dark, 0);
}
