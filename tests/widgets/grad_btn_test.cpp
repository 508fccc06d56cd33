// The gradient button: defaults, the three gradient fills, and defined faces where the band arithmetic
// would divide by nothing.
#include "widgets/grad_btn.h"
#include "widgets/paint_math.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ondrel::widgets;

namespace {

TColor at(const QImage& image, int x, int y)
{
    // QImage::pixel needs a point inside the image, so callers keep x and y below the rendered
    // size.
    return FromQRgb(image.pixel(x, y));
}

// A flat, unhovered button shows its face alone: no bevel over the edges.
struct FlatGradBtn {
    FlatGradBtn(int w, int h, gradType type, TColor from, TColor to)
    {
        btn.resize(w, h);
        btn.SetFlat(true);
        btn.SetFillType(type);
        btn.SetColor(from);
        btn.SetEndColor(to);
    }
    TzGradBtn btn;
};

} // namespace

TEST(GradBtn, NewButtonHasTheDocumentedDefaults)
{
    // The later tests pass 89 × 33 themselves, so a change of the default size shows up here
    // alone.
    TzGradBtn btn;
    EXPECT_EQ(btn.FillType(), gVert);
    EXPECT_EQ(btn.EndColor(), clBtnFace);
    EXPECT_EQ(btn.Bands(), 75);
    EXPECT_EQ(btn.Color(), clWindow);
    EXPECT_EQ(btn.width(), 89);
    EXPECT_EQ(btn.height(), 33);
}

TEST(GradBtn, EqualColoursGiveAUniformFace)
{
    FlatGradBtn b(89, 33, gVert, clLime, clLime);
    const QImage image = b.btn.render();
    // The points cover the bands as well as the last row and column, where the plain face shows.
    // With both colours equal, no seam may be visible between the two.
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 10), QPoint(88, 32), QPoint(60, 31)})
        EXPECT_EQ(at(image, p.x(), p.y()), clLime) << p.x() << "," << p.y();
}

TEST(GradBtn, VerticalBandsRunFromColorDownTowardsEndColor)
{
    FlatGradBtn b(89, 33, gVert, RGBColor(0, 0, 0), RGBColor(150, 75, 255));
    const QImage image = b.btn.render();
    // 76 bands share the 32 rows above the last: band 0 gets no row, row 0 holds band 1, row 31 band 74.
    EXPECT_EQ(at(image, 3, 0), RGBColor(uint8_t(MulDiv(1, 150, 75)), uint8_t(MulDiv(1, 75, 75)),
                                        uint8_t(MulDiv(1, 255, 75))));
    EXPECT_EQ(at(image, 3, 31), RGBColor(uint8_t(MulDiv(74, 150, 75)), uint8_t(MulDiv(74, 75, 75)),
                                         uint8_t(MulDiv(74, 255, 75))));
    // Starts below every component value, so the first row always passes and each later row is
    // held against the one above.
    int previous = -1;
    for (int y = 0; y < 32; ++y) {
        const int red = GetRValue(at(image, 10, y));
        EXPECT_GE(red, previous) << "row " << y;
        previous = red;
        EXPECT_EQ(at(image, 10, y), at(image, 80, y)) << "bands span the width";
    }
    // The last row and column are not part of any band: the plain face shows there.
    EXPECT_EQ(at(image, 10, 32), RGBColor(0, 0, 0));
    EXPECT_EQ(at(image, 88, 10), RGBColor(0, 0, 0));
}

TEST(GradBtn, HorizontalBandsRunLeftToRight)
{
    FlatGradBtn b(89, 33, gHorz, RGBColor(200, 0, 0), RGBColor(0, 0, 200));
    const QImage image = b.btn.render();
    // Here 88 columns are shared by 76 bands, so band 0 does get a column and the start colour
    // appears unchanged, unlike in the vertical case.
    EXPECT_EQ(at(image, 0, 5), RGBColor(200, 0, 0));
    EXPECT_GT(GetBValue(at(image, 87, 5)), 190);
    // Rows 0 and 31 are the first and last a band covers; row 32 would show the plain face.
    EXPECT_EQ(at(image, 40, 0), at(image, 40, 31));
}

TEST(GradBtn, CentreGradientRisesTowardsTheMiddle)
{
    FlatGradBtn b(89, 33, gCenter, RGBColor(0, 0, 0), RGBColor(0, 240, 0));
    const QImage image = b.btn.render();
    EXPECT_EQ(at(image, 1, 1), RGBColor(0, 0, 0));
    EXPECT_EQ(at(image, 0, 0), RGBColor(0, 0, 0)) << "outside the inset rectangle: the plain face";
    // 16 rings of two columns and one row each; the middle row is the last ring drawn (15 of 16).
    EXPECT_EQ(at(image, 44, 16), RGBColor(0, uint8_t(MulDiv(15, 240, 16)), 0));
    int previous = -1;
    // Row 16 crosses all rings on its way to the middle: column x lies in ring (x - 1) / 2, at
    // most 15.
    for (int x = 1; x <= 44; ++x) {
        const int green = GetGValue(at(image, x, 16));
        EXPECT_GE(green, previous) << "column " << x;
        previous = green;
    }
}

TEST(GradBtn, FaceIsDefinedWhereTheBandsCannotBeComputed)
{
    struct Case {
        const char* name;
        int w, h, bands;
        gradType type;
    };
    // Zero or negative band counts give no usable divisor, a 3 × 3 button leaves no room for a
    // ring, and the last two types have no gradient. In each case the whole face must be Color,
    // with no trace of EndColor.
    const Case cases[] = {
        {"no band, vertical", 40, 20, 0, gVert},
        {"negative bands, horizontal", 40, 20, -5, gHorz},
        {"no band, centre", 40, 20, 0, gCenter},
        {"centre too small for a step", 3, 3, 75, gCenter},
        {"diagonal type without gradient", 40, 20, 75, gDiagLeft},
        {"corner type without gradient", 40, 20, 75, gTopRightBottomLeft},
    };
    for (const Case& c : cases) {
        FlatGradBtn b(c.w, c.h, c.type, clRed, clBlue);
        b.btn.SetBands(c.bands);
        const QImage image = b.btn.render();
        // Every pixel is checked, edges included. ASSERT leaves the test at the first wrong one,
        // rather than reporting up to 800 for a single case.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(at(image, x, y), clRed) << c.name << " at " << x << "," << y;
    }
}

TEST(GradBtn, ExtremeSizesAndBandCountsPaintOnlyColoursOfTheGradient)
{
    // From red to blue every band colour has no green and red + blue = 255; along the gradient the blue
    // share never falls. The last row and column belong to no band.
    for (const int bands : {1, 2, 1000, std::numeric_limits<int>::max()}) {
        for (const gradType type : {gVert, gHorz, gCenter}) {
            for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 5), QSize(200, 3), QSize(7, 300)}) {
                FlatGradBtn b(size.width(), size.height(), type, clRed, clBlue);
                b.btn.SetBands(bands);
                const QImage image = b.btn.render();
                // A 0 × 0 button still renders as a 1 × 1 image; only its size is checked, not its
                // colour.
                ASSERT_EQ(image.size(), size.expandedTo(QSize(1, 1)));
                if (size.isEmpty())
                    continue;
                for (int y = 0; y < size.height(); ++y) {
                    for (int x = 0; x < size.width(); ++x) {
                        const TColor c = at(image, x, y);
                        ASSERT_EQ(GetGValue(c), 0) << bands << " bands at " << x << "," << y;
                        // Red must lose exactly what blue gains, however the share is rounded:
                        // halfway, 127.5 may become 128 in blue only if red becomes 127.
                        ASSERT_EQ(GetRValue(c) + GetBValue(c), 255) << bands << " bands at " << x << "," << y;
                        // The last row and column fall back to red, so blue drops there and the
                        // comparison with the neighbour would fail.
                        const bool inBands = x < size.width() - 1 && y < size.height() - 1;
                        if (type == gVert && inBands && y > 0) {
                            ASSERT_GE(GetBValue(c), GetBValue(at(image, x, y - 1))) << bands << " bands, row " << y;
                        }
                        if (type == gHorz && inBands && x > 0) {
                            ASSERT_GE(GetBValue(c), GetBValue(at(image, x - 1, y))) << bands << " bands, column " << x;
                        }
                    }
                }
            }
        }
    }
}

TEST(GradBtn, ChangingEndColorRepaintsWithTheNewGradient)
{
    FlatGradBtn b(89, 33, gVert, RGBColor(0, 0, 0), RGBColor(0, 0, 0));
    EXPECT_EQ(at(b.btn.render(), 10, 31), RGBColor(0, 0, 0));
    b.btn.SetEndColor(RGBColor(255, 0, 0));
    // Row 31 holds band 74, whose red is about 74 * 255 / 75, or 252. Rendering again must use the
    // colours set since the previous image.
    EXPECT_GT(GetRValue(at(b.btn.render(), 10, 31)), 200);
    b.btn.SetColor(RGBColor(255, 0, 0));
    EXPECT_EQ(at(b.btn.render(), 10, 0), RGBColor(255, 0, 0));
}
