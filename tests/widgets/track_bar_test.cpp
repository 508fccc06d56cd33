// The track bar: its handler runs once per change of Position, whether code, a new range or the user
// moves it, and never for the position it already has.
#include "widgets/track_bar.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace ondrel::widgets;

namespace {

class TrackBarEvents : public testing::Test {
protected:
    void SetUp() override
    {
        bar.SetMax(8);
        bar.SetMin(0);
        bar.SetPosition(0);
        bar.OnChange = [this](QWidget* sender) {
            EXPECT_EQ(sender, &bar);
            seen.push_back(bar.Position());
        };
    }

    TrackBar bar;
    std::vector<int> seen;
};

} // namespace

TEST_F(TrackBarEvents, CodeRunsTheHandlerOnlyWhenThePositionChanges)
{
    bar.SetPosition(3);
    bar.SetPosition(3);
    bar.SetPosition(20); // clamped to Max
    bar.SetPosition(8);
    bar.SetPosition(-4); // clamped to Min
    EXPECT_EQ(seen, (std::vector<int>{3, 8, 0}));
}

TEST_F(TrackBarEvents, ARangeThatMovesThePositionRunsTheHandler)
{
    // 0..8 at 0 becoming 2..14 at 7: the new Min moves the position first.
    bar.SetMax(14);
    bar.SetMin(2);
    bar.SetPosition(7);
    EXPECT_EQ(seen, (std::vector<int>{2, 7}));
    EXPECT_EQ(bar.Min(), 2);
    EXPECT_EQ(bar.Max(), 14);
    seen.clear();
    bar.SetMax(5);
    EXPECT_EQ(seen, std::vector<int>{5});
    seen.clear();
    bar.SetRange(10, 20); // both ends at once, the position clamped once
    EXPECT_EQ(seen, std::vector<int>{10});
}

TEST_F(TrackBarEvents, AnInvertedRangeIsRefused)
{
    bar.SetPosition(4);
    seen.clear();
    bar.SetMin(9);
    bar.SetMax(-1);
    bar.SetRange(6, 1);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 8);
    EXPECT_EQ(bar.Position(), 4);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TrackBarEvents, TheUserStepsTheBarOneStepAKey)
{
    bar.show();
    bar.setFocus();
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Left);
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 0}));
}
