// The radio group: its handler runs once per change of ItemIndex, from code or from the user, and never
// for a value it already has; indexes outside the items select nothing.
#include "widgets/radio_group.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace ondrel::widgets;

namespace {

// gtest builds a new fixture for each test, so selection and log start fresh. Events go into seen,
// while checked() reads the buttons themselves; comparing both with ItemIndex() shows whether
// state, notification and display agree.
class RadioGroupEvents : public testing::Test {
protected:
    void SetUp() override
    {
        group.SetCaption("LNB volt");
        group.SetItems({"  0 ", "13(V)", "18(H)"});
        // The index is read back from the group inside the handler, so every logged value also
        // shows that ItemIndex() is already up to date when the handler runs.
        group.OnClick = [this](QWidget* sender) {
            EXPECT_EQ(sender, &group);
            seen.push_back(group.ItemIndex());
        };
        group.show();
    }

    // Which buttons are checked, as the user sees them.
    std::vector<bool> checked() const
    {
        std::vector<bool> on;
        for (int i = 0; i < group.Count(); ++i)
            on.push_back(group.Button(i)->isChecked());
        return on;
    }

    RadioGroup group;
    std::vector<int> seen;
};

} // namespace

TEST_F(RadioGroupEvents, StartsWithNoSelectionAndItsCaptionAndItems)
{
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.Caption(), "LNB volt");
    EXPECT_EQ(group.Count(), 3);
    EXPECT_EQ(group.Button(1)->text(), "13(V)");
    // An index past the last item yields a null pointer, so callers must check it before using the
    // button.
    EXPECT_EQ(group.Button(3), nullptr);
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(seen.empty()) << "building the items is no selection change";
}

TEST_F(RadioGroupEvents, CodeRunsTheHandlerOnlyWhenTheIndexChanges)
{
    group.SetItemIndex(1);
    group.SetItemIndex(1);
    group.SetItemIndex(2);
    group.SetItemIndex(-1);
    group.SetItemIndex(-1);
    // Five calls leave three entries: the repeated 1 and the repeated -1 are no changes, while
    // going from 2 to no selection is one.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -1}));
    // Qt does not let the checked button of an exclusive set be unchecked directly, so showing no
    // selection takes special handling in the group; this looks at the buttons to make sure that
    // it worked.
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));
    group.SetItemIndex(0);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
}

TEST_F(RadioGroupEvents, AnIndexOutsideTheItemsSelectsNothing)
{
    struct Case {
        int from;
        int asked;
        bool runs;
    };
    // With three items, 3 is the first index past the end. From item 1 each bad index is a change
    // to -1 and runs the handler; from -1 the result is -1 again and nothing runs.
    for (const Case c : {Case{1, 3, true}, Case{1, 100, true}, Case{1, -2, true}, Case{-1, 3, false},
             Case{-1, -7, false}}) {
        group.SetItemIndex(c.from);
        // Setting the starting index may itself run the handler, so the log is emptied before the
        // call that matters.
        seen.clear();
        group.SetItemIndex(c.asked);
        EXPECT_EQ(group.ItemIndex(), -1) << c.asked;
        EXPECT_EQ(seen.size(), c.runs ? 1u : 0u) << c.from << " -> " << c.asked;
        EXPECT_EQ(checked(), (std::vector<bool>{false, false, false})) << c.asked;
    }
}

TEST_F(RadioGroupEvents, AUserClickOnAnotherItemRunsTheHandlerOnce)
{
    group.SetItemIndex(0);
    seen.clear();
    QTest::mouseClick(group.Button(2), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(seen, std::vector<int>{2});
    // Qt reports a click on a radio button that is already checked too, so the group has to
    // compare indexes before it runs the handler.
    QTest::mouseClick(group.Button(2), Qt::LeftButton);
    EXPECT_EQ(seen, std::vector<int>{2}) << "the selected item clicked again is no change";
    EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
}

TEST_F(RadioGroupEvents, ADisabledGroupTakesNoClickButCodeStillSets)
{
    group.SetEnabled(false);
    QTest::mouseClick(group.Button(1), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_TRUE(seen.empty());
    // Disabling blocks only the user; a change from code still moves the selection and runs the
    // handler.
    group.SetItemIndex(1);
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_FALSE(group.Enabled());
}

TEST_F(RadioGroupEvents, AHandlerThatPutsTheSelectionBackIsShown)
{
    // As an input choice that only one item is allowed on: the handler snaps back to item 0.
    group.SetItemIndex(0);
    seen.clear();
    // The click logs 1 and sets 0, which runs this handler a second time, nested in the first;
    // that run logs 0, and its own SetItemIndex(0) changes nothing, which ends the recursion.
    // Without the rule that an unchanged index stays silent, it would never stop.
    group.OnClick = [this](QWidget*) {
        seen.push_back(group.ItemIndex());
        group.SetItemIndex(0);
    };
    QTest::mouseClick(group.Button(1), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    // The buttons must show item 0 although the click that checked item 1 was still being handled
    // when the selection moved back.
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
}

TEST_F(RadioGroupEvents, NewItemsKeepASelectionThatStillExists)
{
    group.SetItemIndex(1);
    seen.clear();
    // Index 1 exists in the new list, so it is kept silently, and the button now at that place
    // must come up checked.
    group.SetItems({"A", "B"});
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(group.Button(1)->isChecked());
    // Index 1 is gone now, so the selection falls to -1, and that counts as a change the handler
    // hears about once.
    group.SetItems({"A"});
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(seen, std::vector<int>{-1});
}
