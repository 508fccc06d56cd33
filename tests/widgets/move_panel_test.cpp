// The movable panel: dragging with the outline, the drop rules (clamping, OnBeforeUpdate, sticking), a
// drag whose mouse grab is lost, presses on the panel's children, and the video panel as a movable panel.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/move_outline.h"
#include "widgets/move_panel.h"
#include "widgets/video_panel_widget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ondrel::widgets;

namespace {

// Places a 100 × 60 panel at (50, 50) in a 300 × 200 area, inside a larger window. The default
// OnBeforeUpdate handler leaves the bounds alone and only counts, so updates tells how many drops
// were carried out.
class MovePanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(400, 300);
        area = new QWidget(&host);
        area->setGeometry(0, 0, 300, 200);
        panel = new TzMovePanel(area);
        panel->setGeometry(50, 50, 100, 60);
        panel->OnBeforeUpdate = [this](QWidget*, int&, int&, int&, int&) { ++updates; };
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // Searches the window's descendants, as the outline isn't a child of the panel. The result is
    // null when no drag is running, and a pointer from here shouldn't be kept past the release
    // that ends the drag.
    MoveOutline* outline() const { return host.findChild<MoveOutline*>(); }

    QWidget host;
    QWidget* area = nullptr;
    TzMovePanel* panel = nullptr;
    int updates = 0;
};

} // namespace

TEST_F(MovePanelTest, NewPanelHasTheDocumentedDefaults)
{
    // Has no parent and is never shown; render() still yields its picture.
    TzMovePanel fresh;
    EXPECT_EQ(fresh.StickWhere(), stNone);
    EXPECT_TRUE(fresh.StickOldStyle());
    EXPECT_EQ(fresh.Color(), clBtnFace);
    EXPECT_EQ(fresh.BevelOuter(), bvRaised);
    EXPECT_EQ(fresh.BevelInner(), bvNone);
    EXPECT_EQ(fresh.BevelWidth(), 1);
    EXPECT_EQ(fresh.BorderWidth(), 0);
    EXPECT_EQ(fresh.Alignment(), taCenter);
    EXPECT_EQ(fresh.focusPolicy(), Qt::NoFocus);
    const QImage image = fresh.render();
    // With a bevel width of 1, the raised edge is a single light column at the left and a dark one
    // at the right, and (3, 3) already lies on the plain face.
    EXPECT_EQ(FromQRgb(image.pixel(0, 5)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(FromQRgb(image.pixel(fresh.width() - 1, 5)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FromQRgb(image.pixel(3, 3)), ColorToRGB(clBtnFace));
}

TEST_F(MovePanelTest, ClickWithoutMovingStaysButStillUpdatesAndRaises)
{
    // A sibling created later lies above the panel, so childAt(65, 65) would find this one if the
    // click didn't raise the panel.
    auto* cover = new QWidget(area);
    cover->setGeometry(60, 60, 20, 20);
    cover->show();
    std::vector<std::string> log;
    panel->OnMouseDown = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("down"); };
    panel->OnClick = [&](QWidget*) { log.push_back("click"); };
    panel->OnMouseUp = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("up"); };
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->pos(), QPoint(50, 50));
    // A release without movement still goes through the drop step, so OnBeforeUpdate runs once
    // even though the position stays.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(area->childAt(65, 65), panel) << "brought to the front";
    // The click is reported between down and up, not after both.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "click", "up"}));
}

TEST_F(MovePanelTest, DragShowsTheOutlineAndMovesOnRelease)
{
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(panel->IsMoving());
    ASSERT_NE(outline(), nullptr);
    // The area sits at the window's origin, so the outline's window coordinates match the panel's
    // coordinates in its parent.
    EXPECT_EQ(outline()->Outline(), QRect(50, 50, 100, 60));
    QTest::mouseMove(panel, QPoint(40, 30));
    // The outline moves by the pointer's offset from the press point: (40, 30) - (10, 10) = (30,
    // 20), which takes (50, 50) to (80, 70).
    EXPECT_EQ(outline()->Outline(), QRect(80, 70, 100, 60));
    EXPECT_EQ(panel->pos(), QPoint(50, 50)) << "only the outline moves while dragging";
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(panel->pos(), QPoint(80, 70));
    EXPECT_FALSE(panel->IsMoving());
    EXPECT_EQ(outline(), nullptr);
    EXPECT_EQ(updates, 1);
}

TEST_F(MovePanelTest, OutlineInvertsTheWindowUnderIt)
{
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    // Moves the outline by (100, 100) to (150, 150), clear of the panel, which ends at column 149
    // and row 109.
    QTest::mouseMove(panel, QPoint(110, 110));
    const QImage shown = host.grab().toImage();
    // The same window without the outline, as the reference for the comparison. The outline is
    // shown again so that the drag can end in the usual way.
    const QImage plain = [&] {
        auto* o = outline();
        o->hide();
        QImage image = host.grab().toImage();
        o->show();
        return image;
    }();
    // The outline's top-left corner (150, 150) has x + y even: inverted.
    EXPECT_EQ(shown.pixel(150, 150) & 0xFFFFFF, ~plain.pixel(150, 150) & 0xFFFFFF);
    // Here x + y = 301 is odd, so the pixel is left as it was; the outline is a dotted pattern
    // rather than a solid line.
    EXPECT_EQ(shown.pixel(151, 150), plain.pixel(151, 150));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(110, 110));
}

TEST_F(MovePanelTest, DroppedPanelsAreKeptInsideTheirParent)
{
    struct Case {
        const char* name;
        int x, y, w, h;
        QRect expected;
    };
    // Parent 300 × 200, panel 100 × 60.
    const Case cases[] = {
        {"beyond the top-left corner", -30, -20, 100, 60, {0, 0, 100, 60}},
        {"beyond the right edge", 250, 50, 100, 60, {199, 50, 100, 60}},
        {"beyond the bottom edge", 50, 180, 100, 60, {50, 139, 100, 60}},
        {"exactly inside", 200, 140, 100, 60, {200, 140, 100, 60}},
        {"one pixel beyond", 201, 141, 100, 60, {199, 139, 100, 60}},
        {"wider than the parent", 10, 10, 500, 60, {0, 10, 500, 60}},
        {"handler's size applied", 20, 30, 40, 50, {20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        // Restores the starting bounds, which the handler then checks; the drop of the row before
        // has changed them.
        panel->setGeometry(50, 50, 100, 60);
        // Replaces the fixture's counting handler. The four values are references: they come in as
        // the current bounds and go out as the wanted ones, which are then clamped.
        panel->OnBeforeUpdate = [&](QWidget* sender, int& X, int& Y, int& W, int& H) {
            EXPECT_EQ(sender, panel);
            EXPECT_EQ(QRect(X, Y, W, H), QRect(50, 50, 100, 60)) << "the handler sees the current bounds";
            X = c.x;
            Y = c.y;
            W = c.w;
            H = c.h;
        };
        // Runs the drop rules without a mouse, so the requested bounds come from the handler
        // alone.
        panel->DoUpdate();
        EXPECT_EQ(panel->geometry(), c.expected) << c.name;
    }
}

TEST_F(MovePanelTest, PanelOnTheWindowIsKeptInsideToo)
{
    // Its parent is the window itself, so the limit is host's 400 pixels and not the area's 300.
    auto* top = new TzMovePanel(&host);
    top->setGeometry(10, 10, 100, 60);
    top->show();
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(10, 10));
    // Drags by 370 to x = 380, beyond the limit of 300.
    QTest::mouseMove(top, QPoint(380, 10));
    QTest::mouseRelease(top, Qt::LeftButton, {}, QPoint(380, 10));
    EXPECT_EQ(top->pos(), QPoint(400 - 100 - 1, 10));
}

TEST_F(MovePanelTest, DragBeyondTheTopLeftLandsAtTheOrigin)
{
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(60, 58));
    // The move is (2 - 60, 2 - 58) = (-58, -56), which asks for (-8, -6); both are raised to 0.
    QTest::mouseMove(panel, QPoint(2, 2));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(panel->pos(), QPoint(0, 0));
}

TEST_F(MovePanelTest, StickRightSnapsBackToTheRightEdge)
{
    panel->SetStickWhere(stRight);
    // Setting the stick moves the panel at once, to 300 - 100 = 200. This is the flush edge, not
    // the 199 that clamping gives.
    EXPECT_EQ(panel->pos(), QPoint(200, 50));
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(panel, QPoint(-60, 40));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(-60, 40));
    // The drag asks for x = 200 - 70 = 130 and y = 50 + 30 = 80; the stick puts x back to 200 and
    // leaves y.
    EXPECT_EQ(panel->pos(), QPoint(200, 80)) << "only the vertical move remains";
}

TEST_F(MovePanelTest, StickPlacesTheOldStyleWay)
{
    struct Case {
        TzStickType stick;
        QPoint expected;
    };
    // Each stick sets only its own coordinate and leaves the other at 50; the bottom is 200 - 60 =
    // 140. stBoth uses the left and top edges.
    const Case cases[] = {{stleft, {0, 50}}, {stTop, {50, 0}}, {stBottom, {50, 140}}, {stBoth, {0, 0}}};
    for (const Case& c : cases) {
        // Starts each case from the same place, so an untouched coordinate shows as 50.
        panel->move(50, 50);
        panel->SetStickWhere(c.stick);
        EXPECT_EQ(panel->pos(), c.expected) << int(c.stick);
        // The old style only moves the panel; it doesn't set an alignment.
        EXPECT_EQ(panel->Align(), alNone);
    }
}

TEST_F(MovePanelTest, NewStyleStickAlignsAndFollowsTheParent)
{
    // Turned off before the stick is chosen, so that stTop goes through Align, which also
    // stretches the panel to the parent's width.
    panel->SetStickOldStyle(false);
    panel->SetStickWhere(stTop);
    EXPECT_EQ(panel->Align(), alTop);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 300, 60));
    area->resize(250, 200);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 250, 60));
    panel->SetStickWhere(stNone);
    EXPECT_EQ(panel->Align(), alNone);
    // The alignment had stretched the panel to 250 × 60, so its size is set again before the right
    // edge is tried.
    panel->setGeometry(50, 50, 100, 60);
    panel->SetStickWhere(stRight);
    // The width of 100 is kept, so x = 250 - 100 = 150, and the height fills the parent's 200.
    EXPECT_EQ(panel->geometry(), QRect(150, 0, 100, 200));
    area->resize(300, 220);
    EXPECT_EQ(panel->geometry(), QRect(200, 0, 100, 220));
}

TEST_F(MovePanelTest, LostGrabEndsTheMoveWithoutMoving)
{
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(panel, QPoint(40, 30));
    ASSERT_NE(outline(), nullptr);
    // Stands for the window losing activation in mid-drag; the panel must drop the move and its
    // outline on this event, without waiting for a release.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(panel, &deactivate);
    EXPECT_FALSE(panel->IsMoving());
    EXPECT_EQ(outline(), nullptr);
    // The late release finds no move to finish: the position stays and OnBeforeUpdate isn't
    // called.
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(panel->pos(), QPoint(50, 50));
    EXPECT_EQ(updates, 0);
}

TEST_F(MovePanelTest, MoveWithoutTheButtonEndsTheMove)
{
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    // Built by hand to report no button held, the sign that the release went elsewhere. Without
    // this rule the outline would go on following a pointer that no longer drags.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(panel->mapToGlobal(QPoint(30, 30))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    EXPECT_FALSE(panel->IsMoving());
    EXPECT_EQ(outline(), nullptr);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(panel->pos(), QPoint(50, 50));
}

TEST_F(MovePanelTest, ADragIsNotAClickButAReleaseBackAtThePressPointIs)
{
    int clicks = 0;
    panel->OnClick = [&](QWidget*) { ++clicks; };
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(panel, QPoint(30, 20));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 20)); // inside the panel where it was
    EXPECT_EQ(panel->pos(), QPoint(70, 60));
    EXPECT_EQ(clicks, 0) << "a drag is not a click";

    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(panel, QPoint(40, 30));
    // Comes back to the press point, so only the place of release decides: the wanted position
    // equals the current one and the gesture counts as a click.
    QTest::mouseMove(panel, QPoint(10, 10));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(panel->pos(), QPoint(70, 60));
    EXPECT_EQ(clicks, 1) << "released where pressed: a click";
}

// A press on a control of the panel stays the control's: a label, which leaves its presses to its parent,
// and a button, which takes them. Only the panel's own ground starts a drag.
TEST_F(MovePanelTest, PressesOnTheChildrenDoNotMoveThePanel)
{
    auto* label = new QLabel(QStringLiteral("label"), panel);
    label->setGeometry(4, 4, 40, 20);
    auto* button = new QPushButton(QStringLiteral("OK"), panel);
    button->setGeometry(50, 4, 40, 20);
    label->show();
    button->show();
    QSignalSpy buttonClicks(button, &QPushButton::clicked);
    int clicks = 0;
    panel->OnClick = [&](QWidget*) { ++clicks; };
    struct Case {
        const char* name;
        QPoint press;
    };
    for (const Case& c : {Case{"label", {10, 10}}, Case{"button", {60, 10}}}) {
        SCOPED_TRACE(c.name);
        // With QTEST_QPA_MOUSE_HANDLING defined, the event goes through the window and reaches the
        // control under the point, though the panel is named as the target.
        QTest::mousePress(panel, Qt::LeftButton, {}, c.press);
        EXPECT_FALSE(panel->IsMoving());
        EXPECT_EQ(outline(), nullptr);
        // Far enough to leave the button: (60, 10) becomes (90, 35), beyond its last column 89, so
        // this release doesn't count as the button's click and only the mouseClick below does.
        QTest::mouseMove(panel, c.press + QPoint(30, 25));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, c.press + QPoint(30, 25));
        EXPECT_EQ(panel->pos(), QPoint(50, 50));
        QTest::mouseClick(panel, Qt::LeftButton, {}, c.press);
        EXPECT_EQ(panel->pos(), QPoint(50, 50));
    }
    EXPECT_EQ(buttonClicks.count(), 1) << "the button's own click";
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(updates, 0) << "no drop";

    // The ground between them.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 45));
    EXPECT_TRUE(panel->IsMoving());
    // A move of (20, 10), from (50, 50) to (70, 60).
    QTest::mouseMove(panel, QPoint(40, 55));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(40, 55));
    EXPECT_EQ(panel->pos(), QPoint(70, 60));
}

// The video panel: a movable one is dragged by its picture and clicked without moving; a fixed one only
// clicked.
TEST_F(MovePanelTest, VideoPanelIsDraggedOrClicked)
{
    struct Case {
        const char* name;
        VideoPanelWidget::Drag drag;
        QPoint dropped;
        // Clicks that the drag itself adds to the one made before it.
        int clicksAfterDrag;
    };
    // The drag is (30, 20): the movable panel goes from (160, 20) to (190, 40) without a click.
    // The fixed one stays, and as the release is still inside its 100 × 90 area, it counts as a
    // second click.
    for (const Case& c : {Case{"movable", VideoPanelWidget::Drag::Movable, {190, 40}, 0},
                          Case{"fixed", VideoPanelWidget::Drag::Fixed, {160, 20}, 1}}) {
        SCOPED_TRACE(c.name);
        auto* video = new VideoPanelWidget(area, "video", QColor(160, 160, 164), c.drag);
        video->setGeometry(160, 20, 100, 90); // clear of the panel
        video->show();
        QSignalSpy clicked(video, &VideoPanelWidget::clicked);
        QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(60, 45));
        EXPECT_EQ(video->pos(), QPoint(160, 20));
        EXPECT_EQ(clicked.count(), 1);
        QTest::mousePress(video, Qt::LeftButton, {}, QPoint(60, 45));
        QTest::mouseMove(video, QPoint(90, 65));
        QTest::mouseRelease(video, Qt::LeftButton, {}, QPoint(90, 65));
        EXPECT_EQ(video->pos(), c.dropped);
        EXPECT_EQ(clicked.count(), 1 + c.clicksAfterDrag);
        // Deleted now so that the next case doesn't get a second video panel at the same place;
        // spies on it end with this pass.
        delete video;
    }
}
