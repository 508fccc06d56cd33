// The divider line: its size rule, the two rows (or columns) it paints and nothing else, the colours of
// a raised and a sunken line, and a repaint only when a setting changes.
#include "widgets/divider.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondrel::widgets;

namespace {

QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y); }

} // namespace

TEST(Divider, NewDividerIsHorizontalSunkenAndFiftySquare)
{
    TzDivider d;
    EXPECT_EQ(d.Orientation(), doHorz);
    EXPECT_FALSE(d.Raised());
    EXPECT_EQ(d.size(), QSize(50, 50));
    EXPECT_FALSE(d.testAttribute(Qt::WA_OpaquePaintEvent)) << "the parent shows through";
}

// The minimum of two pixels leaves room for both lines. Larger sides are kept as given, such as 3.
TEST(Divider, ASideOfOneOrLessBecomesTwo)
{
    TzDivider d;
    for (int side : {0, 1, -5}) {
        d.SetWidth(side);
        d.SetHeight(side);
        EXPECT_EQ(d.size(), QSize(2, 2)) << side;
    }
    d.SetWidth(3);
    EXPECT_EQ(d.width(), 3);
    // Goes past the divider's own setters, so the rule has to hold for a plain QWidget resize too.
    d.resize(0, 1); // however it is sized
    EXPECT_EQ(d.size(), QSize(2, 2));
}

TEST(Divider, PaintsTwoLinesAndLeavesTheRestTransparent)
{
    const QRgb shadow = ToQRgb(clBtnShadow);
    const QRgb highlight = ToQRgb(clBtnHighlight);
    // With equal colours the checks below could not tell the two lines apart or notice a swapped
    // order.
    ASSERT_NE(shadow, highlight);

    TzDivider d;
    d.SetWidth(497);
    d.SetHeight(3);
    QImage image = d.render();
    ASSERT_EQ(image.size(), QSize(497, 3));
    // First, middle and last column, so the lines must run the full width of 497. The third row
    // keeps alpha 0, as only two rows are painted.
    for (int x : {0, 248, 496}) {
        EXPECT_EQ(pixel(image, x, 0), shadow) << x;
        EXPECT_EQ(pixel(image, x, 1), highlight) << x;
        EXPECT_EQ(qAlpha(pixel(image, x, 2)), 0) << x;
    }

    // The same check turned by a quarter: columns 0 and 1 carry the lines over all 20 rows, and
    // columns 2 and 3 stay transparent.
    d.SetOrientation(doVert);
    d.SetWidth(4);
    d.SetHeight(20);
    image = d.render();
    for (int y : {0, 19}) {
        EXPECT_EQ(pixel(image, 0, y), shadow) << y;
        EXPECT_EQ(pixel(image, 1, y), highlight) << y;
        EXPECT_EQ(qAlpha(pixel(image, 2, y)), 0) << y;
        EXPECT_EQ(qAlpha(pixel(image, 3, y)), 0) << y;
    }
}

TEST(Divider, RaisedSwapsTheColoursAndOnlyAChangeRepaints)
{
    TzDivider d;
    d.SetHeight(2);
    int paints = 0;
    d.OnPaint = [&](QWidget* sender) {
        EXPECT_EQ(sender, &d);
        ++paints;
    };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Lets paints still pending from showing the window happen before the counter is reset; they
    // would otherwise be counted against the setters.
    QCoreApplication::processEvents();
    paints = 0;

    d.SetRaised(false); // as it is
    d.SetOrientation(doHorz);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 0);

    d.SetRaised(true);
    // The repaint arrives through the event loop, so this waits for it, up to five seconds,
    // instead of reading the counter at once.
    QTRY_COMPARE_WITH_TIMEOUT(paints, 1, 5000);
    const QImage image = d.render();
    EXPECT_EQ(pixel(image, 10, 0), ToQRgb(clBtnHighlight));
    EXPECT_EQ(pixel(image, 10, 1), ToQRgb(clBtnShadow));
}
