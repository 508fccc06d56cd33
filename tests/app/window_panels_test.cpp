// The receiver window's movable panels on the default simulated board, with mouse presses, moves and
// releases as the window system hands them in (offscreen, on a 1280 x 1024 screen): each kind of movable
// panel (the floating ones, the constellation, the video, the trace) moves by the drag and stays inside its
// parent; refresh ticks leave a moved panel where it was dropped and the next view change places it again;
// a press on a control inside a panel stays the control's and does not move the panel.
#define QTEST_QPA_MOUSE_HANDLING
#include "app/areas.h"
#include "app/layout/window_layout.h"
#include "frontend/constellation.h"
#include "frontend/refresh_tick.h"
#include "support/qt_environment.h"
#include "widgets/move_outline.h"
#include "widgets/move_panel.h"

#include "app/layout/screen_layout.h"
#include "app/sim_board_window.h"
#include "hardware/clock.h"
#include "widgets/check_box.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using app::layout::Zoom;

class MovablePanels : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(board.window) << board.error;
        ASSERT_TRUE(window().FormCreate());
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        ASSERT_EQ(window().screen()->geometry().size(), QSize(1280, 1024)) << "run on the configured screen";
        window().areas().refreshTick->tmrUpdate.stop(); // the test runs the ticks itself
    }

    app::MainWindow& window() { return *board.window; }
    app::layout::WindowLayout& layout() { return *window().areas().layout; }
    QWidget* find(const std::string& name)
    {
        auto* w = window().findChild<QWidget*>(QString::fromStdString(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void setZoom(Zoom zoom) { layout().RgAffichage->SetItemIndex(int(zoom)); }
    // What the window shows at a point of `w`: the widget the mouse lands on there.
    QWidget* under(QWidget* w, QPoint at) { return window().childAt(w->mapTo(&window(), at)); }
    // A left-button drag from `from` (in w's coordinates) by `by`, as the window system hands it in.
    void drag(QWidget* w, QPoint from, QPoint by)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(by.x() / 2, by.y() / 2));
        QTest::mouseMove(w, from + by);
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
    }
    // Refresh ticks, with the constellation drawn after each, as the running window has them.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            window().areas().refreshTick->AfficheMesures();
            window().areas().constellation->DrawConstellation();
        }
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
    SimBoardWindow board;
};

struct Movable {
    const char* name;
    std::function<void(MovablePanels&)> open; // shows the panel (nothing for those always shown)
    bool placedByLayout; // each layout places it again
};

std::vector<Movable> Kinds()
{
    return {
        {"PanelMemo1", [](MovablePanels& t) { t.layout().CheckInfo->SetChecked(true); }, true},
        {"LicensePanel", [](MovablePanels& t) { t.layout().SeeLicenseBtn->click(); }, true},
        {"ExtraPanel",
         [](MovablePanels& t) { QTest::keyClick(t.window().windowHandle(), Qt::Key_A, Qt::ControlModifier); }, false},
        {"OscarPanel", [](MovablePanels& t) { t.layout().Oscar100Btn->click(); }, false},
        {"zConstell", [](MovablePanels&) {}, true},
        {"pnlVideo", [](MovablePanels&) {}, true},
        {"ImageTrace", [](MovablePanels& t) { t.layout().ExpertOnOffClick(); }, true},
    };
}

TEST_F(MovablePanels, EachKindMovesByTheDragAndStaysInsideItsParent)
{
    for (const Movable& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        kind.open(*this);
        QWidget* panel = find(kind.name);
        ASSERT_TRUE(panel->isVisible());
        QWidget* parent = panel->parentWidget();
        const QRect before = panel->geometry();
        // Its own ground, a corner in from its rim.
        const QPoint grip(3, 3);
        ASSERT_EQ(under(panel, grip), panel) << "the grip is the panel's ground, not "
                                             << under(panel, grip)->metaObject()->className() << " "
                                             << under(panel, grip)->objectName().toStdString();

        // Towards the middle of its parent, well inside it.
        const QPoint by(before.center().x() < parent->width() / 2 ? 37 : -37,
                        before.center().y() < parent->height() / 2 ? 23 : -23);
        ASSERT_TRUE(parent->rect().contains(before.translated(by))) << "a drag that stays inside";
        drag(panel, grip, by);
        EXPECT_EQ(panel->geometry(), before.translated(by));
        EXPECT_EQ(window().findChild<widgets::MoveOutline*>(), nullptr) << "the outline goes with the drop";

        // Dropped across the parent's right and bottom edges (the mouse still on the parent): kept inside,
        // one pixel from the far edges.
        const QRect moved = panel->geometry();
        const QPoint beyond(parent->width() - moved.right() + 1, parent->height() - moved.bottom() + 1);
        ASSERT_TRUE(parent->rect().contains(moved.topLeft() + grip + beyond));
        drag(panel, grip, beyond);
        EXPECT_EQ(panel->geometry(), QRect(parent->width() - moved.width() - 1, parent->height() - moved.height() - 1,
                                           moved.width(), moved.height()));
        EXPECT_TRUE(parent->rect().contains(panel->geometry()));

        // Back where the window put it, for the next kind.
        panel->setGeometry(before);
        kind.open(*this);
        if (std::string(kind.name) == "PanelMemo1")
            layout().CheckInfo->SetChecked(false);
    }
}

TEST_F(MovablePanels, TicksLeaveAMovedPanelAndTheNextViewChangePlacesItAgain)
{
    for (const Movable& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        setZoom(Zoom::X1);
        kind.open(*this);
        QWidget* panel = find(kind.name);
        ASSERT_TRUE(panel->isVisible());
        // Where each view puts it.
        const bool expert = std::string(kind.name) == "ImageTrace";
        const auto changeView = [&] {
            if (expert)
                layout().ExpertOnOffClick(), layout().ExpertOnOffClick(); // out of the expert view and back
            else
                setZoom(layout().RgAffichage->ItemIndex() == int(Zoom::X1) ? Zoom::Adapt : Zoom::X1);
        };
        changeView();
        const QRect otherView = panel->geometry();
        changeView();
        const QRect placed = panel->geometry();

        QWidget* parent = panel->parentWidget();
        const QPoint by(placed.center().x() < parent->width() / 2 ? 17 : -17,
                        placed.center().y() < parent->height() / 2 ? 11 : -11);
        drag(panel, QPoint(3, 3), by);
        const QRect dropped = panel->geometry();
        ASSERT_EQ(dropped, placed.translated(by));
        ticks(30);
        EXPECT_EQ(panel->geometry(), dropped) << "the ticks leave it where it was dropped";

        changeView();
        if (kind.placedByLayout)
            EXPECT_EQ(panel->geometry(), otherView) << "placed again by the view change";
        else
            EXPECT_EQ(panel->geometry(), dropped) << "placed when called up, not by the layout";
        changeView();
        if (kind.placedByLayout)
            EXPECT_EQ(panel->geometry(), placed);

        kind.open(*this); // closes it again (the constellation and the video stay)
        if (std::string(kind.name) == "PanelMemo1")
            layout().CheckInfo->SetChecked(false);
    }
}

// A press on a control inside a movable panel (a button, the equaliser's bars, a text, a block of controls,
// a label) is the control's: the panel stays, and no outline shows.
TEST_F(MovablePanels, PressesOnTheControlsInsideAPanelDoNotMoveIt)
{
    struct Case {
        const char* panel;
        std::vector<const char*> controls;
    };
    const Case cases[] = {
        {"ExtraPanel", {"zcSpectrum1", "LiveBox"}},
        {"OscarPanel", {"OscarTitle", "CloseOscar100Btn"}},
        {"PanelMemo1", {"Memo1"}},
    };
    const std::vector<Movable> kinds = Kinds();
    for (const Case& c : cases) {
        const Movable& kind = *std::find_if(kinds.begin(), kinds.end(),
                                            [&](const Movable& k) { return std::string(k.name) == c.panel; });
        kind.open(*this); // on top of the others
        QWidget* panel = find(c.panel);
        ASSERT_TRUE(panel->isVisible());
        for (const char* name : c.controls) {
            SCOPED_TRACE(std::string(c.panel) + ", " + name);
            QWidget* control = find(name);
            ASSERT_TRUE(panel->isAncestorOf(control));
            const QPoint at = control->mapTo(panel, QPoint(2, 2));
            QWidget* hit = under(panel, at);
            ASSERT_TRUE(hit == control || control->isAncestorOf(hit))
                << "the press lands on the control, not " << hit->metaObject()->className() << " "
                << hit->objectName().toStdString();
            const QRect before = panel->geometry();
            QTest::mousePress(panel, Qt::LeftButton, {}, at);
            EXPECT_EQ(window().findChild<widgets::MoveOutline*>(), nullptr) << "no drag begins";
            QTest::mouseMove(panel, at + QPoint(40, 30));
            QTest::mouseRelease(panel, Qt::LeftButton, {}, at + QPoint(40, 30));
            EXPECT_EQ(panel->geometry(), before);
            EXPECT_TRUE(panel->isVisible()) << "the close button was not clicked";
        }
        if (std::string(c.panel) == "PanelMemo1")
            layout().CheckInfo->SetChecked(false);
        else
            kind.open(*this); // closes it
    }

    // The licence's text and its "Close" button.
    layout().SeeLicenseBtn->click();
    QWidget* licence = find("LicensePanel");
    const QRect before = licence->geometry();
    const QPoint inText = find("LicenceTxt")->mapTo(licence, QPoint(20, 20));
    drag(licence, inText, QPoint(40, 30));
    EXPECT_EQ(licence->geometry(), before);
    auto* close = qobject_cast<QPushButton*>(find("Button2"));
    QTest::mouseClick(licence, Qt::LeftButton, {}, close->mapTo(licence, close->rect().center()));
    EXPECT_FALSE(licence->isVisible()) << "\"Close\" takes its own click";
}

// The video's own click still steps the display mode; a drag of the video does not.
TEST_F(MovablePanels, TheVideoIsClickedWithoutMovingAndDraggedOtherwise)
{
    QWidget* video = find("pnlVideo");
    const QRect before = video->geometry();
    // The dotted outline follows the mouse; the video stays until the drop.
    QTest::mousePress(video, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(video, QPoint(30, 25));
    auto* outline = window().findChild<widgets::MoveOutline*>();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->Outline(),
              QRect(video->parentWidget()->mapTo(&window(), before.topLeft() + QPoint(20, 15)), before.size()));
    EXPECT_EQ(video->geometry(), before);
    QTest::mouseRelease(video, Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(window().state().DisplayMode, 0) << "a drag is not a click";
    EXPECT_EQ(video->geometry(), before.translated(20, 15));
    QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window().state().DisplayMode, 1) << "full screen without panels";
    setZoom(Zoom::X1);
    EXPECT_EQ(video->geometry(), before);
}

} // namespace
} // namespace ondrel::testing
