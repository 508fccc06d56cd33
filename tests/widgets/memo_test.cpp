// The flat memo: the text area inside the frame, and the frame of each kind of style while idle,
// hovered and focused, read from the widget as it is shown.
#include "widgets/memo.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondrel::widgets;

namespace {

// Reads one pixel as a TColor so that it can be compared with the widget's colours. Colours such
// as clBtnShadow go through ColorToRGB in the expectations, while clNavy and clBlack are compared
// as they are.
TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// Puts a 160 × 100 memo in a shown window, so its outermost pixels are columns 0 and 159 and rows
// 0 and 99. The background and the frame colour are set to distinct values, which lets a single
// pixel tell frame from memo.
class MemoTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 200);
        // Both children belong to host and are deleted with it, so the fixture keeps plain
        // pointers.
        other = new QLineEdit(&host);
        other->setGeometry(200, 160, 80, 24);
        memo = new TzcMemo(&host);
        memo->setGeometry(10, 10, 160, 100);
        memo->SetColor(RGBColor(250, 240, 200));
        memo->SetFrameColor(clNavy);
        host.show();
        host.activateWindow();
        // Keyboard focus needs an active window; without this wait the focus checks would depend
        // on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // Parks the focus outside the memo, so each test starts from the idle look.
        other->setFocus();
    }

    // The memo as it shows on the screen.
    QImage shown() { return memo->grab().toImage(); }

    // Imitates the pointer entering or leaving by sending the event directly. The real cursor
    // isn't moved, and the hovered state lasts until the matching call with false.
    void hover(bool in)
    {
        if (in) {
            QEnterEvent event(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
            QApplication::sendEvent(memo, &event);
        } else {
            QEvent event(QEvent::Leave);
            QApplication::sendEvent(memo, &event);
        }
    }

    QWidget host;
    QLineEdit* other = nullptr;
    TzcMemo* memo = nullptr;
};

// The same colour that SetUp gives the memo; the two must change together, as a pixel of this
// value means that no frame is drawn there.
const TColor kOwn = RGBColor(250, 240, 200);

} // namespace

TEST_F(MemoTest, NewMemoHasTheDocumentedDefaults)
{
    TzcMemo fresh;
    EXPECT_EQ(fresh.FrameStyle(), zcetFlat);
    EXPECT_EQ(fresh.FrameWhere(), zcefBottom);
    EXPECT_EQ(fresh.FrameColor(), clBlack);
    EXPECT_EQ(fresh.ShadowColor(), RGBColor(128, 128, 128));
    EXPECT_EQ(fresh.NonShadowColor(), clBtnFace);
    EXPECT_EQ(fresh.Color(), clWindow);
    EXPECT_EQ(fresh.ScrollBars(), ssNone);
}

TEST_F(MemoTest, TextAreaLiesInsideTheThreePixelFrame)
{
    // Three pixels on each side leave 160 - 6 = 154 by 100 - 6 = 94.
    EXPECT_EQ(memo->viewport()->geometry(), QRect(3, 3, 154, 94));
    // Scroll bars lie inside the frame too, so the frame runs round them.
    memo->SetScrollBars(ssVertical);
    // Lets pending layout work finish before the geometry is read.
    QApplication::processEvents();
    const QScrollBar* scrollBar = memo->verticalScrollBar();
    const QRect bar(scrollBar->mapTo(memo, QPoint(0, 0)), scrollBar->size());
    // QRect::right() is inclusive: the inner area starts at 3 and is 154 wide, so its last column
    // is 3 + 154 - 1 = 156.
    EXPECT_EQ(bar.right(), 156);
    EXPECT_EQ(bar.top(), 3);
    EXPECT_EQ(memo->viewport()->geometry().left(), 3);
    // The text area gives up exactly the bar's width, with no gap or overlap between them.
    EXPECT_EQ(memo->viewport()->geometry().right(), bar.left() - 1);

    memo->SetFrameStyle(zcetAlwaysFlatThickFrame);
    const QImage image = shown();
    EXPECT_EQ(at(image, 159, 50), clNavy) << "the frame's right edge, beside the scroll bar";
    // Columns 159 and 158 hold the thick frame; 157 is the third pixel of the border and keeps the
    // memo's colour.
    EXPECT_EQ(at(image, 157, 50), kOwn);
}

TEST_F(MemoTest, ThickFrameShowsTwoFramePixelsInsideOneOfTheMemosColourFocusedOrNot)
{
    memo->SetFrameStyle(zcetAlwaysFlatThickFrame);
    // The unfocused pass has to come first, since the loop gives the memo the focus and never
    // takes it away.
    for (const bool focused : {false, true}) {
        if (focused)
            memo->setFocus();
        // Stops here if the focus didn't arrive, as the pixels below would otherwise be judged
        // under the wrong state.
        ASSERT_EQ(memo->hasFocus(), focused);
        const QImage image = shown();
        // The middle of each side and two opposite corners, all on the outermost ring.
        for (const QPoint p : {QPoint(80, 0), QPoint(80, 99), QPoint(0, 50), QPoint(159, 50), QPoint(0, 0), QPoint(159, 99)})
            EXPECT_EQ(at(image, p.x(), p.y()), clNavy) << "outer " << p.x() << "," << p.y() << " focused " << focused;
        for (const QPoint p : {QPoint(80, 1), QPoint(80, 98), QPoint(1, 50), QPoint(158, 50), QPoint(1, 1)})
            EXPECT_EQ(at(image, p.x(), p.y()), clNavy) << "inner " << p.x() << "," << p.y() << " focused " << focused;
        for (const QPoint p : {QPoint(80, 2), QPoint(80, 97), QPoint(2, 50), QPoint(157, 50), QPoint(2, 2)})
            EXPECT_EQ(at(image, p.x(), p.y()), kOwn) << "third " << p.x() << "," << p.y() << " focused " << focused;
    }
}

TEST_F(MemoTest, FlatMemoIsSunkenOnlyWhileHoveredOrFocused)
{
    // Idle: the border in the memo's own colour.
    QImage image = shown();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 50), QPoint(159, 99), QPoint(80, 98)})
        EXPECT_EQ(at(image, p.x(), p.y()), kOwn) << p.x() << "," << p.y();

    // Hovered, then focused: sunken, shadow and black above and left, light below and right.
    auto expectSunken = [this](const char* state) {
        // Grabs anew on each call, so the checks see the memo in whatever state the test has just
        // set.
        const QImage sunken = shown();
        EXPECT_EQ(at(sunken, 0, 50), ColorToRGB(clBtnShadow)) << state;
        EXPECT_EQ(at(sunken, 80, 0), ColorToRGB(clBtnShadow)) << state;
        EXPECT_EQ(at(sunken, 1, 50), clBlack) << state;
        EXPECT_EQ(at(sunken, 80, 1), clBlack) << state;
        EXPECT_EQ(at(sunken, 159, 50), ColorToRGB(clBtnHighlight)) << state;
        EXPECT_EQ(at(sunken, 80, 99), ColorToRGB(clBtnHighlight)) << state;
        EXPECT_EQ(at(sunken, 158, 50), ColorToRGB(cl3DLight)) << state;
        EXPECT_EQ(at(sunken, 80, 98), ColorToRGB(cl3DLight)) << state;
        EXPECT_EQ(at(sunken, 2, 50), kOwn) << state;
    };
    int entered = 0;
    int left = 0;
    memo->OnMouseEnter = [&](QWidget* sender) {
        EXPECT_EQ(sender, memo);
        ++entered;
    };
    memo->OnMouseLeave = [&](QWidget*) { ++left; };
    hover(true);
    EXPECT_TRUE(memo->Active());
    expectSunken("hovered");
    // The idle look has to return before the focus is set; otherwise the focused check could pass
    // on a leftover hover.
    hover(false);
    EXPECT_EQ(at(shown(), 0, 50), kOwn) << "left again";
    memo->setFocus();
    expectSunken("focused");
    // One enter and one leave were sent, so these totals also show that taking the focus fires
    // neither callback.
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

TEST_F(MemoTest, AdvancedFocusFrameDrawsOnlyTheChosenSidesWhileActive)
{
    // FrameWhere is left at its default, zcefBottom, so the underline is the one side expected
    // here.
    memo->SetFrameStyle(zcetAdvFocusFrame);
    EXPECT_EQ(at(shown(), 80, 99), kOwn) << "no underline while idle";
    hover(true);
    QImage image = shown();
    // Checks the whole width, corners included. ASSERT stops at the first wrong pixel instead of
    // reporting up to 160 failures.
    for (int x = 0; x < 160; ++x)
        ASSERT_EQ(at(image, x, 99), clNavy) << "underline at " << x;
    // The line is one pixel thick: row 99 has it and row 98 doesn't.
    EXPECT_EQ(at(image, 80, 98), kOwn);
    EXPECT_EQ(at(image, 0, 50), kOwn) << "no left line";
    EXPECT_EQ(at(image, 80, 0), kOwn) << "no top line";
    EXPECT_EQ(at(image, 159, 50), kOwn) << "no right line";

    // Sides combine as flags and replace the earlier choice, so the underline goes. The memo is
    // still hovered, and the new sides show without another enter event.
    memo->SetFrameWhere(zcefLeft | zcefTop);
    image = shown();
    EXPECT_EQ(at(image, 0, 50), clNavy);
    EXPECT_EQ(at(image, 80, 0), clNavy);
    EXPECT_EQ(at(image, 80, 99), kOwn);

    memo->SetFrameStyle(zcetAlwaysAdvThickFrame);
    // Hovering ends before the picture is taken, which shows that this style draws its lines while
    // idle, on the sides chosen above.
    hover(false);
    image = shown();
    EXPECT_EQ(at(image, 1, 50), clNavy) << "second line inside";
    EXPECT_EQ(at(image, 80, 1), clNavy);
    EXPECT_EQ(at(image, 2, 50), kOwn);
}

TEST_F(MemoTest, ShadowAndRaisedStylesColourTheirEdges)
{
    struct Case {
        TzcEditType style;
        bool hovered;
        QPoint p;
        TColor expected;
    };
    // Each row is one pixel of one style in one state. Pairs of rows show what hovering changes:
    // zcetFlatShadow turns column 159 from the button face to the shadow colour, while
    // zcetAlwaysFlat stays plain even when hovered.
    const Case cases[] = {
        {zcetAlwaysFlatShadow, false, {159, 50}, RGBColor(128, 128, 128)},
        {zcetAlwaysFlatShadow, false, {157, 50}, ColorToRGB(clBtnFace)},
        {zcetAlwaysFlatShadow, false, {80, 99}, RGBColor(128, 128, 128)},
        {zcetAlwaysFlatShadow, false, {1, 98}, ColorToRGB(clBtnFace)},
        {zcetAlwaysFlatShadow, false, {0, 50}, kOwn},
        {zcetFlatShadow, false, {159, 50}, ColorToRGB(clBtnFace)},
        {zcetFlatShadow, true, {159, 50}, RGBColor(128, 128, 128)},
        {zcetAlwaysFlatRaised, false, {0, 50}, ColorToRGB(cl3DLight)},
        {zcetAlwaysFlatRaised, false, {159, 50}, ColorToRGB(cl3DDkShadow)},
        {zcetAlwaysFlatRaised, false, {158, 50}, ColorToRGB(clBtnShadow)},
        {zcetFlatRaised, false, {0, 50}, kOwn},
        {zcetAlwaysFlat, true, {0, 50}, kOwn},
        {zcetFlatFocusFrame, true, {0, 50}, clNavy},
        {zcetFlatFocusFrame, true, {1, 50}, kOwn},
        {zcetFlatFocusFrame, false, {0, 50}, kOwn},
    };
    // One memo runs through all the rows, so style and hover are both set each time and nothing
    // carries over from the row before.
    for (const Case& c : cases) {
        memo->SetFrameStyle(c.style);
        hover(c.hovered);
        EXPECT_EQ(at(shown(), c.p.x(), c.p.y()), c.expected)
            << "style " << int(c.style) << (c.hovered ? " hovered" : "") << " at " << c.p.x() << "," << c.p.y();
    }
}
