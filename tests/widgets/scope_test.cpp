// The two-beam scope: history shifts, cancelled and automatic pushes, the clamps of the range, the grid
// step and the bounds, and the pixels of the grid and the beams, also at degenerate settings.
#include "widgets/scope.h"

#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

using namespace ondrel::widgets;

namespace {

// Pixels come back as TColor, so they compare directly with constants such as clLime and with
// RGBColor values.
TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// Sample k holds start + k. As all values differ, a shift by one place, or a mix-up of two
// samples, shows at the exact index.
BeamArray ramp(int start)
{
    BeamArray values;
    std::iota(values.begin(), values.end(), start);
    return values;
}

// A 96 × 100 scope over 0…100: one value unit is one row, and value v of the newest sample shows at
// (95, 99 − v).
class ScopeTest : public testing::Test {
protected:
    // Only the width differs from a new scope's 122 × 100; the default range of 0 to 100 stays.
    void SetUp() override { scope.resize(96, 100); }

    // The colour is compared as it is, without ColorToRGB, so a system colour would never match.
    int columnCount(const QImage& image, int x, TColor color) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += at(image, x, y) == color ? 1 : 0;
        return n;
    }

    TzScope scope;
};

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

} // namespace

TEST(Scope, NewScopeHasTheDocumentedDefaults)
{
    TzScope scope;
    EXPECT_EQ(scope.size(), QSize(122, 100));
    EXPECT_FALSE(scope.AutoPush());
    EXPECT_EQ(scope.Min(), 0);
    EXPECT_EQ(scope.Max(), 100);
    EXPECT_EQ(scope.GridXstep(), 10);
    EXPECT_EQ(scope.GridYstep(), 10);
    EXPECT_TRUE(scope.ShowGrid());
    EXPECT_EQ(scope.GridColor(), RGBColor(0, 128, 0));
    EXPECT_EQ(scope.Beam1Color(), RGBColor(0, 255, 0));
    EXPECT_EQ(scope.Beam2Color(), RGBColor(255, 255, 0));
    EXPECT_TRUE(scope.ShowBeam1());
    EXPECT_FALSE(scope.ShowBeam2());
    EXPECT_EQ(scope.FaceColor(), clBlack);
    EXPECT_EQ(scope.Channel1(), 0);
    EXPECT_EQ(scope.Ajust2(), 0);
    // ASSERT ends the test at the first wrong sample instead of printing a message for the whole
    // history.
    for (int v : scope.Beam1())
        ASSERT_EQ(v, 0);
    for (int v : scope.Beam2())
        ASSERT_EQ(v, 0);
}

TEST_F(ScopeTest, PushShiftsBothHistoriesAndDropsTheOldest)
{
    scope.SetAllChannel1(ramp(0));
    scope.SetAllChannel2(ramp(5000));
    // ramp(0) holds 1000 at index 1000, so reading 0 there shows that this one sample was not
    // copied.
    EXPECT_EQ(scope.Beam1()[1000], 0) << "the bulk setters leave the oldest sample alone";
    EXPECT_EQ(scope.Beam1()[999], 999);

    scope.SetChannel1(-7);
    scope.SetChannel2(77);
    EXPECT_EQ(scope.Beam1()[0], 0) << "a channel write alone does not push";
    scope.Push();
    EXPECT_EQ(scope.Beam1()[0], -7);
    EXPECT_EQ(scope.Beam2()[0], 77);
    // Place k now holds what k - 1 held: the old sample 0 is at 1, the old 999 is at 1000, and the
    // old sample 1000 is gone.
    for (int k = 1; k <= 1000; ++k) {
        ASSERT_EQ(scope.Beam1()[size_t(k)], k - 1) << k;
        ASSERT_EQ(scope.Beam2()[size_t(k)], 5000 + k - 1) << k;
    }
}

TEST_F(ScopeTest, CancelledPushChangesNothingAndDoesNotRepaint)
{
    scope.show();
    // A window receives paint events only once it is exposed; without this wait a count of 0 would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
    int paints = 0;
    scope.OnPaint = [&](QWidget*) { ++paints; };
    bool allow = false;
    int asked = 0;
    // DoPush arrives as true and the handler may clear it. allow is captured by reference, so the
    // same handler refuses the first push and accepts the second.
    scope.OnBeforePush = [&](QWidget* sender, bool& DoPush) {
        EXPECT_EQ(sender, &scope);
        EXPECT_TRUE(DoPush);
        ++asked;
        DoPush = allow;
    };
    scope.SetAllChannel1(ramp(1));
    // Lets the repaints caused by show() and the bulk setter run out before the counter is reset.
    QTest::qWait(20);
    const BeamArray before1 = scope.Beam1();
    const BeamArray before2 = scope.Beam2();
    paints = 0;

    scope.SetChannel1(42);
    scope.Push();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(scope.Beam1(), before1);
    EXPECT_EQ(scope.Beam2(), before2);
    EXPECT_EQ(paints, 0);

    allow = true;
    scope.Push();
    // The 42 was written before the refused push: cancelling leaves the channel value waiting, and
    // the next accepted push takes it.
    EXPECT_EQ(scope.Beam1()[0], 42);
    // No event loop runs between Push() and this check, so the paint has to happen inside the
    // call; a merely scheduled update would still count 0.
    EXPECT_EQ(paints, 1) << "an accepted push repaints at once";
}

TEST_F(ScopeTest, AutoPushPushesBothBeamsOnEveryChannelWrite)
{
    scope.SetAutoPush(true);
    // This write pushes 3 into beam 1 and the unchanged 0 into beam 2. The next pushes beam 1's 3
    // again together with beam 2's 4, leaving 3, 3 in one history and 4, 0 in the other.
    scope.SetChannel1(3);
    scope.SetChannel2(4);
    EXPECT_EQ(scope.Beam1()[0], 3);
    EXPECT_EQ(scope.Beam1()[1], 3) << "beam 1 holds its new value twice";
    EXPECT_EQ(scope.Beam2()[0], 4);
    EXPECT_EQ(scope.Beam2()[1], 0);
}

TEST_F(ScopeTest, RangeEndsStayInOrder)
{
    struct Case {
        int min, max;
        // The order matters because each setter compares with the current value of the other end.
        // Starting from 0 to 100, kIntMax for both works only with Max first; Min first would be
        // held at 99.
        bool minFirst;
        int wantMin, wantMax;
    };
    // An end that crosses the other lands one unit beside it: Min 150 against Max 100 becomes 99,
    // and Max -20 against Min 0 becomes 1.
    const Case cases[] = {
        {0, 100, true, 0, 100},
        {150, 100, true, 99, 100},         // Min above Max
        {0, -20, true, 0, 1},              // Max below Min
        {100, 100, true, 100, 100},        // Min equal to Max is allowed
        {kIntMin, kIntMin, true, kIntMin, kIntMin},
        {kIntMax, kIntMax, false, kIntMax, kIntMax},
    };
    for (const Case& c : cases) {
        TzScope s;
        if (c.minFirst) {
            s.SetMin(c.min);
            s.SetMax(c.max);
        } else {
            s.SetMax(c.max);
            s.SetMin(c.min);
        }
        EXPECT_EQ(s.Min(), c.wantMin) << c.min << ".." << c.max;
        EXPECT_EQ(s.Max(), c.wantMax) << c.min << ".." << c.max;
    }
    // Past the ends of the integers the other end is taken as it is.
    TzScope low;
    low.SetMin(kIntMin);
    low.SetMax(kIntMin);
    // The usual result, Max - 1, would overflow with Max at kIntMin, so Min ends equal to Max.
    low.SetMin(5);
    EXPECT_EQ(low.Min(), kIntMin);
    TzScope high;
    high.SetMax(kIntMax);
    high.SetMin(kIntMax);
    // The mirror case: Min + 1 does not exist above kIntMax, so Max stays equal to Min.
    high.SetMax(0);
    EXPECT_EQ(high.Max(), kIntMax);
}

TEST_F(ScopeTest, BoundsAndGridStepAreClamped)
{
    TzScope s;
    // Width is held between 20 and 1000 and height to at least 35, whether the size comes through
    // resize or setGeometry.
    s.resize(2000, 20);
    EXPECT_EQ(s.size(), QSize(1000, 35));
    s.resize(5, 500);
    EXPECT_EQ(s.size(), QSize(20, 500));
    s.setGeometry(10, 10, 1500, 10);
    EXPECT_EQ(s.size(), QSize(1000, 35));

    // The step is limited to the range from 0 to the scope's current width, 96 here.
    scope.SetGridXstep(500);
    EXPECT_EQ(scope.GridXstep(), 96);
    scope.SetGridXstep(-3);
    EXPECT_EQ(scope.GridXstep(), 0);
}

TEST_F(ScopeTest, GridLinesAreCountedFromTheRightEdgeAndFromMin)
{
    // A beam of zeros would otherwise colour the bottom row.
    scope.SetShowBeam1(false);
    scope.SetGridXstep(8);
    // A step larger than the range of 100 leaves no horizontal line, so only the vertical ones are
    // checked.
    scope.SetGridYstep(1000);
    QImage image = scope.render();
    for (int x = 0; x < 96; ++x) {
        // Counted from the right, the lines fall at 96 - 8 = 88, then 80, down to 8. Testing x % 8
        // from the left works only because 96 is a multiple of 8.
        const bool line = x >= 8 && x <= 88 && x % 8 == 0;
        ASSERT_EQ(at(image, x, 50), line ? clGreen : clBlack) << x;
    }
    EXPECT_EQ(columnCount(image, 88, clGreen), 99) << "from the top to one row above the bottom";

    scope.SetGridXstep(0);
    scope.SetMax(250);
    // 25 of 250 is ten percent, or ten rows, so the first line above Min lies at row 100 - 10 =
    // 90. A beam sample at ten percent is drawn one row higher, at 89.
    scope.SetGridYstep(25);
    image = scope.render();
    for (int y = 0; y < 100; ++y) {
        const bool line = y >= 10 && y <= 90 && y % 10 == 0;
        ASSERT_EQ(at(image, 50, y), line ? clGreen : clBlack) << y;
    }
    EXPECT_EQ(at(image, 94, 10), clGreen);
    EXPECT_EQ(at(image, 95, 10), clBlack) << "a horizontal line stops one pixel short of the right edge";
}

TEST_F(ScopeTest, BeamPixelsFollowTheSamplesFromTheRightEdge)
{
    scope.SetShowGrid(false);
    scope.SetShowBeam2(true);
    // Older samples of beam 2 at 100 map to row 99 - 100 = -1, just above the picture, so they
    // cannot cover beam 1 or colour the top row.
    BeamArray top;
    top.fill(100);
    scope.SetAllChannel2(top);
    scope.SetChannel1(30);
    scope.SetChannel2(60);
    scope.Push();
    scope.SetChannel1(10);
    scope.SetChannel2(80);
    scope.Push();
    QImage image = scope.render();
    // Rows are 99 minus the value: 10 gives 89 and 80 gives 19, and one column to the left the
    // earlier 30 and 60 give 69 and 39.
    EXPECT_EQ(at(image, 95, 89), clLime) << "newest sample of beam 1";
    EXPECT_EQ(at(image, 95, 19), clYellow) << "newest sample of beam 2";
    EXPECT_EQ(at(image, 94, 69), clLime) << "previous sample of beam 1";
    EXPECT_EQ(at(image, 94, 39), clYellow);
    EXPECT_EQ(at(image, 50, 99), clLime) << "older samples of beam 1 are 0, on the bottom row";
    EXPECT_EQ(at(image, 50, 0), clBlack);

    scope.SetAjust1(5);
    // No push comes between the offset and this picture, so the offset is applied while drawing:
    // 10 + 5 puts the newest sample at row 84.
    image = scope.render();
    EXPECT_EQ(at(image, 95, 84), clLime) << "the offset lifts beam 1";
    EXPECT_EQ(at(image, 95, 19), clYellow) << "beam 2 keeps its place";
}

TEST_F(ScopeTest, BeamsUseOneSegmentMoreThanTheWidth)
{
    // The last segment runs from the leftmost column to one pixel beyond it, so sample 96 still shows
    // in the first column while sample 97 does not.
    scope.SetShowGrid(false);
    BeamArray values{};
    values[96] = 100;
    scope.SetAllChannel1(values);
    // Sample k lies in column 95 - k, so sample 95 is in column 0 and sample 96 in column -1. The
    // steep segment between them starts in column 0 and colours several of its rows.
    EXPECT_GT(columnCount(scope.render(), 0, clLime), 1);
    values[96] = 0;
    values[97] = 100;
    scope.SetAllChannel1(values);
    // Sample 97 would lie in column -2, beyond the last segment, so only the bottom pixel of
    // sample 95 is left.
    EXPECT_EQ(columnCount(scope.render(), 0, clLime), 1);
}

TEST_F(ScopeTest, DegenerateSettingsDrawADefinedPicture)
{
    // A grid step of 0 draws no lines in that direction.
    scope.SetShowBeam1(false);
    scope.SetGridXstep(0);
    scope.SetGridYstep(0);
    QImage image = scope.render();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ(at(image, x, y), clBlack) << x << "," << y;

    // Min equal to Max: no horizontal lines; a sample at Min on the bottom row, higher ones above.
    scope.SetGridYstep(1);
    scope.SetMin(50);
    scope.SetMax(50);
    ASSERT_EQ(scope.Min(), scope.Max());
    scope.SetShowBeam1(true);
    scope.SetChannel1(50);
    scope.Push();
    image = scope.render();
    EXPECT_EQ(at(image, 95, 99), clLime);
    EXPECT_EQ(columnCount(image, 95, clLime), 1);
    // GridXstep is still 0, so green in this column could come only from a horizontal line.
    EXPECT_EQ(columnCount(image, 50, clGreen), 0);
    // One unit above Min has no finite place in a range of zero width, so the sample is treated as
    // lying far above the picture.
    scope.SetChannel1(51);
    scope.Push();
    image = scope.render();
    EXPECT_EQ(at(image, 95, 99), clBlack);
    EXPECT_EQ(at(image, 95, 0), clLime) << "a higher sample leaves through the top";
}

TEST_F(ScopeTest, ExtremeRangesAndSamplesStayInBounds)
{
    scope.SetMin(kIntMin);
    scope.SetMax(kIntMax);
    scope.SetGridYstep(1);
    scope.SetGridXstep(0);
    scope.SetShowBeam2(true);
    // The sums of sample and offset leave the 32-bit range on both sides: kIntMax + kIntMax for
    // beam 1 and kIntMin + kIntMin for beam 2. Computed in int, they would wrap and could put a
    // beam on the wrong side.
    scope.SetAjust1(kIntMax);
    scope.SetAjust2(kIntMin);
    scope.SetChannel1(kIntMax);
    scope.SetChannel2(kIntMin);
    scope.Push();
    const QImage image = scope.render();
    // One line per whole percent of the range: rows 99 … 1, the bottom one under beam 2, whose older
    // samples lie at Min once adjusted.
    EXPECT_EQ(columnCount(image, 40, clGreen), 98);
    EXPECT_EQ(at(image, 40, 99), clYellow);
    // Beam 1's older samples are 0 + kIntMax, exactly Max, which maps to the row above the
    // picture.
    EXPECT_EQ(at(image, 40, 0), clBlack);

    // Samples far outside the range leave the picture as steep lines, as if unbounded.
    TzScope s;
    s.resize(96, 100);
    s.SetShowGrid(false);
    BeamArray values{};
    // The newest sample is on row 99 - 50 = 49 and its neighbour is immensely far above, so the
    // line climbs through column 95 alone and colours rows 49 to 0. If the neighbour were cut off
    // at the picture's edge first, the line would slant and share those rows with column 94.
    values[0] = 50;
    values[1] = kIntMax;
    values[2] = kIntMin;
    s.SetAllChannel1(values);
    const QImage steep = s.render();
    EXPECT_EQ(columnCount(steep, 95, clLime), 50) << "from row 49 up to the top";
}
