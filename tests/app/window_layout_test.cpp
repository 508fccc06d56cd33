// The receiver window's arrangement on the default simulated board, offscreen: the normal view's
// controls inside their panels without overlaps or cut captions, the clicks on the video through the
// display modes and the border each one gives, the keys, the title-bar pause of the timers, the log and
// licence panels, the format radio, the title and the captions, the configuration's video mode.
#include "app/areas.h"
#include "app/layout/window_layout.h"
#include "frontend/constellation.h"
#include "frontend/refresh_tick.h"
#include "support/qt_environment.h"
#include "support/tidy_check.h"
#include "widgets/video_panel_widget.h"

#include "app/layout/floating_panels.h"
#include "app/layout/window_texts.h"
#include "app/sim_board_window.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "widgets/check_box.h"
#include "widgets/drawn_control.h"
#include "widgets/image_switch.h"
#include "widgets/memo.h"
#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

// Drives the real main window on simulated hardware through clicks, keys, events and control
// setters, then reads the outcome back from widget geometry, visibility, captions and the window's
// state. The fixture creates and shows the window before each of its tests, and the tests look
// controls up by object name. Steps inside a test build on one another, since a click moves on
// from the mode the previous one left. The last test does without the fixture, because it has to
// write a configuration file and pass its name to the window's constructor. The environment
// registered here is owned and deleted by GoogleTest.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using app::layout::Zoom;

// The window on the default board, created and shown, in virtual time.
class ShownWindow : public ::testing::Test {
protected:
    // The order matters: the board must have produced a window, then the form is created, and only
    // then is it shown. The assertions are fatal, and GoogleTest skips a test's body after a fatal
    // failure in SetUp, so the tests can use window() and layout() without checking.
    void SetUp() override
    {
        ASSERT_TRUE(board.window) << board.error;
        ASSERT_TRUE(window().FormCreate());
        window().show();
        ASSERT_TRUE(window().WindowShown());
    }

    app::MainWindow& window() { return *board.window; }
    app::layout::WindowLayout& layout() { return *window().areas().layout; }
    // Searches the whole tree below the window for the object name and the type W together. A
    // missing name, or a control of another type, records a failure and returns null without
    // ending the test, so a caller that must stop has to assert the pointer itself.
    template <typename W = QWidget>
    W* find(const char* name)
    {
        W* w = window().findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    bool frameless() { return window().windowFlags().testFlag(Qt::FramelessWindowHint); }
    // Equal minimum and maximum sizes leave the user nothing to resize, which tells the fixed
    // views from the sizeable "maxi" one.
    bool fixedSize() { return window().minimumSize() == window().maximumSize(); }
    // Without a position QTest clicks the middle of the widget, and the press and release fall on
    // the same point, so this is a click and not a drag.
    void clickVideo() { QTest::mouseClick(find("pnlVideo"), Qt::LeftButton); }
    uint8_t mode() { return window().state().DisplayMode; }
    int zoom() { return layout().RgAffichage->ItemIndex(); }
    // The expert view has no test of its own in mode() or zoom() here; it is read from the Tag of
    // its switch, which is 1 while the view is on.
    bool expert() { return find<widgets::ImageSwitch>("ExpertOnOff")->Tag() == 1; }

    // Members are built in this order and destroyed in reverse, so the virtual clock is in place
    // before the board is built and outlasts it. Keep the board last.
    VirtualClock clock;
    ScopedClock scoped{clock};
    SimBoardWindow board;
};

TEST_F(ShownWindow, TheNormalViewsControlsSitInsideTheirPanelsWithoutOverlapsOrCutCaptions)
{
    EXPECT_GT(CheckTidy({find("PanelCommandesTuner"), find("PanelDecodage"), find("PanelInstruments"),
                         find("PanelQuit")},
                        OutsideTexts()),
              100);

    // The video lies between the side panels, above the instruments.
    const QRect video = find("pnlVideo")->geometry();
    // QRect's right() and bottom() are the last column and row inside the rectangle, left + width
    // - 1 and top + height - 1, so these bounds still admit one shared column or row.
    EXPECT_GE(video.left(), find("PanelCommandesTuner")->geometry().right());
    EXPECT_LE(video.right(), find("PanelDecodage")->geometry().left());
    EXPECT_LE(video.bottom(), find("PanelInstruments")->geometry().top());
    EXPECT_FALSE(find("PanelReglages")->isVisible());
    EXPECT_FALSE(find("PanelMemo1")->isVisible()) << "the log shows only when \"Info\" is checked";
    EXPECT_TRUE(fixedSize());
    EXPECT_GE(window().state().LayoutPassCount, 2u) << "the configuration's end and the first showing lay out";
}

TEST_F(ShownWindow, TitleAndEnglishCaptions)
{
    EXPECT_EQ(window().windowTitle().toStdString(), app::layout::WindowTitle(5)) << "the board's STV0910 module";
    EXPECT_EQ(find<QLabel>("StaticText37")->text(), "BaseBand Gain");
    EXPECT_EQ(find<QLabel>("StaticText40")->text(), "Bandwidth");
    EXPECT_EQ(find<QPushButton>("GetInfoIni")->text(), "Pid from .ini");
    EXPECT_EQ(find<QLabel>("REcordOnOffTxt")->text(), "Record");
    EXPECT_EQ(find<QLabel>("StaticText48")->text(), "PID Video");
    EXPECT_EQ(find<widgets::RadioGroup>("RgFormat")->Caption(), "Format");
    EXPECT_EQ(layout().RgAffichage->Caption(), "Zoom");
    EXPECT_EQ(layout().CheckInfo->Caption(), "Info");
    EXPECT_EQ(find<QLabel>("StaticText9")->text(), "TV mode:");
    // The kind is passed in directly, so the title for each of 0 to 7 is checked on the one
    // default board.
    for (uint8_t kind = 0; kind <= 7; ++kind) {
        layout().LangueChangeGB(kind);
        // The cast makes a failure print the kind as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(window().windowTitle().toStdString(), app::layout::WindowTitle(kind)) << int(kind);
    }
}

// The caption any kind of control shows: a label's or a button's text, a group's title, a drawn
// control's caption.
QString CaptionOf(const QWidget* w)
{
    // The casts are tried in turn and the first that fits decides, so a kind of control with its
    // own caption needs its own branch here.
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title();
    if (const auto* drawn = qobject_cast<const widgets::DrawnControl*>(w))
        return drawn->Caption();
    // A visible marker instead of an empty string: a control of an unhandled kind then fails the
    // comparison with its row's text and shows why.
    return QStringLiteral("<no caption>");
}

TEST_F(ShownWindow, EveryEnglishCaptionLandsOnItsOwnControl)
{
    // Blanking the title first proves that LangueChangeGB writes it; otherwise the title left from
    // start-up would satisfy the check below.
    window().setWindowTitle(QString());
    layout().LangueChangeGB(5);
    EXPECT_EQ(window().windowTitle().toStdString(), app::layout::WindowTitle(5));
    for (const app::layout::CaptionRow& row : app::layout::EnglishCaptions()) {
        // A row with an empty name points at no control, so there is nothing to look up.
        if (!*row.name)
            continue;
        // findChildren rather than findChild, which would return the first match and hide a second
        // control of the same name.
        const QList<QWidget*> controls = window().findChildren<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_EQ(controls.size(), 1) << row.name << " must name exactly one control";
        EXPECT_EQ(CaptionOf(controls.front()).toStdString(), row.text) << row.name;
    }
}

TEST_F(ShownWindow, TheWindowsMemosHaveTheThickFlatFrameAndAVerticalScrollBar)
{
    for (const char* name : {"Memo1", "Memo2", "MemoStation"}) {
        const auto* memo = find<widgets::TzcMemo>(name);
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->FrameStyle(), widgets::zcetAlwaysFlatThickFrame) << name;
        EXPECT_EQ(memo->ScrollBars(), widgets::ssVertical) << name;
        // ScrollBars is the control's own property, while the policy is what Qt acts on, so both
        // are checked. "Always on" keeps the bar even when the text fits.
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << name;
    }
}

// Six clicks close the cycle: modes 0, 1, 2, 3, 4, then the expert view, then 0 again. The zoom
// radio follows along, with "maxi" standing for modes 1, 2 and 3 alike, so the mode and the border
// are what tell those three apart.
TEST_F(ShownWindow, ClicksOnTheVideoWalkTheModesAndTheirBorders)
{
    ASSERT_EQ(zoom(), int(Zoom::X1));
    ASSERT_EQ(mode(), 0);
    QWidget* tuner = find("PanelCommandesTuner");
    QWidget* instruments = find("PanelInstruments");
    QWidget* settings = find("PanelReglages");

    clickVideo(); // full screen without panels
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(zoom(), int(Zoom::Maxi));
    EXPECT_TRUE(frameless());
    EXPECT_FALSE(tuner->isVisible());
    EXPECT_FALSE(instruments->isVisible());
    const QSize screen = window().screen()->geometry().size();
    EXPECT_EQ(window().size(), screen);
    const QRect video = find("pnlVideo")->geometry();
    // The spare width is halved in whole pixels: on a screen 800 wide a video of 720 starts at
    // column 40, and one of 719 does too, since 81 / 2 gives 40.
    EXPECT_EQ(video.left(), (screen.width() - video.width()) / 2) << "centred";

    clickVideo(); // full screen with the instruments over the video's foot
    EXPECT_EQ(mode(), 2);
    EXPECT_TRUE(frameless());
    EXPECT_FALSE(tuner->isVisible());
    EXPECT_TRUE(instruments->isVisible());
    // bottom() is the last row inside, so one is added to compare it with a height: on a screen
    // 600 high the panel's last row must be 599.
    EXPECT_EQ(instruments->geometry().bottom() + 1, screen.height());

    clickVideo(); // "maxi": sizeable, all panels
    EXPECT_EQ(mode(), 3);
    EXPECT_EQ(zoom(), int(Zoom::Maxi));
    EXPECT_FALSE(frameless());
    EXPECT_FALSE(fixedSize());
    EXPECT_TRUE(tuner->isVisible());
    EXPECT_EQ(window().pos(), QPoint(0, 0));

    clickVideo(); // "adapt"
    EXPECT_EQ(mode(), 4);
    EXPECT_EQ(zoom(), int(Zoom::Adapt));
    EXPECT_TRUE(fixedSize());
    EXPECT_FALSE(settings->isVisible());

    clickVideo(); // the expert view
    EXPECT_TRUE(expert());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(fixedSize());
    // The frame's position is relative to the settings panel, so it is mapped to the window before
    // it is compared with the video's geometry. That works only while the frame is a direct child
    // of that panel.
    const QRect frame(settings->mapTo(&window(), find("CadreEcran")->pos()), find("CadreEcran")->size());
    EXPECT_TRUE(frame.contains(find("pnlVideo")->geometry())) << "the video in its frame";
    EXPECT_GT(CheckTidy({settings}), 40) << "the settings panel is as tidy as the normal view";

    clickVideo(); // back to "x1"
    EXPECT_FALSE(expert());
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(zoom(), int(Zoom::X1));
    EXPECT_FALSE(settings->isVisible());
    EXPECT_FALSE(frameless());
    EXPECT_TRUE(fixedSize());
}

TEST_F(ShownWindow, TheZoomRadioRestoresTheBorderAfterFullScreen)
{
    clickVideo();
    ASSERT_TRUE(frameless());
    // Setting the index from code runs the same change of view as the user's choice, so no click
    // on the radio is needed.
    layout().RgAffichage->SetItemIndex(int(Zoom::X1));
    EXPECT_EQ(mode(), 0);
    EXPECT_FALSE(frameless());
    EXPECT_TRUE(fixedSize());
    EXPECT_TRUE(find("PanelCommandesTuner")->isVisible());

    // "maxi" from mode 0 gives 3; from the full-screen mode 1 it stays.
    layout().RgAffichage->SetItemIndex(int(Zoom::Maxi));
    EXPECT_EQ(mode(), 3);
    // Back to mode 0 first, so that the next click gives mode 1, the full-screen starting point
    // for the "adapt" check.
    layout().RgAffichage->SetItemIndex(int(Zoom::X1));
    clickVideo();
    ASSERT_EQ(mode(), 1);
    layout().RgAffichage->SetItemIndex(int(Zoom::Adapt));
    EXPECT_EQ(mode(), 4);
    EXPECT_FALSE(frameless());
}

TEST_F(ShownWindow, KeysReachTheWindowBeforeItsControls)
{
    // Keys sent to the native window travel the route of real ones, on which Qt picks the receiver
    // by focus. Sent to a widget they would go straight to it and not show who gets them first.
    // The handle exists only once the window has been created natively, hence the assertion.
    QWindow* handle = window().windowHandle();
    ASSERT_TRUE(handle);
    // An entry field has the focus: Ctrl+A still places and shows the expert panel.
    find("mskFrequency")->setFocus();
    QWidget* extra = find("ExtraPanel");
    QTest::keyClick(handle, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(extra->isVisible());
    const QRect decoding = find("PanelDecodage")->geometry();
    EXPECT_EQ(extra->geometry().right(), decoding.right());
    // Its foot one pixel above the instruments; on a screen too small for that (this suite's 800 x 600),
    // where it would cover the quit panel under the video, as far above the quit panel as the client lets.
    const QRect quit = find("PanelQuit")->geometry();
    // For example, with the instruments at 450 and a panel 200 high the top is 450 - 1 - 200 =
    // 249. The panel then fills rows 249 to 448 and row 449 stays free.
    const int designedTop = find("PanelInstruments")->geometry().top() - 1 - extra->height();
    // The designed place is tried on paper against the quit panel, so the test expects the right
    // one of the two positions whatever the screen size.
    if (!QRect(extra->x(), designedTop, extra->width(), extra->height()).intersects(quit)) {
        EXPECT_EQ(extra->y(), designedTop);
    } else {
        // The lower limit of 0 keeps the panel's top in the client area: with the quit panel at
        // 400 and a height of 450, 400 - 1 - 450 is -51, and the panel goes to 0.
        EXPECT_EQ(extra->y(), std::max(quit.top() - 1 - extra->height(), 0));
    }
    EXPECT_GT(CheckTidy({extra}), 20) << "the expert panel is as tidy as the normal view";
    QTest::keyClick(handle, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(extra->isVisible());
    QTest::keyClick(handle, Qt::Key_A); // without Ctrl: nothing
    EXPECT_FALSE(extra->isVisible());

    QWidget* oscar = find("OscarPanel");
    QTest::keyClick(handle, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(oscar->isVisible());
    QTest::keyClick(handle, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(oscar->isVisible());
    layout().Oscar100Btn->click();
    EXPECT_TRUE(oscar->isVisible());
    layout().Oscar100Btn->click();
    EXPECT_FALSE(oscar->isVisible());

    // Esc steps the display mode as a click on the video does.
    QTest::keyClick(handle, Qt::Key_Escape);
    EXPECT_EQ(mode(), 1);
    // The first Esc made the window frameless, and in Qt changing a top-level window's flags can
    // recreate its native window, so the handle is fetched again instead of reusing the earlier
    // one.
    QTest::keyClick(window().windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(mode(), 2);
}

TEST_F(ShownWindow, ATitleBarPressPausesTheTimersUntilTheUsersNextInput)
{
    QTimer& tmrUpdate = window().areas().refreshTick->tmrUpdate;
    QTimer& constellation = window().areas().constellation->TmrConstell;
    ASSERT_TRUE(tmrUpdate.isActive());
    ASSERT_TRUE(constellation.isActive());

    QWidget* decoding = find("PanelDecodage");
    // Builds the event class that belongs to each type. Receivers cast a QEvent according to its
    // type, so a plain QEvent carrying a mouse, key or wheel type would be read as an object it is
    // not. Only types without data of their own may reach the last branch.
    const auto send = [](QObject* to, QEvent::Type type) {
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            QKeyEvent key(type, Qt::Key_X, Qt::NoModifier);
            QCoreApplication::sendEvent(to, &key);
        } else if (type == QEvent::Wheel) {
            // An angle delta of 120 is one notch of an ordinary wheel, as Qt counts in eighths of
            // a degree and a notch is 15 degrees.
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(to, &wheel);
        } else if ((type >= QEvent::MouseButtonPress && type <= QEvent::MouseMove) ||
                   (type >= QEvent::NonClientAreaMouseMove && type <= QEvent::NonClientAreaMouseButtonDblClick)) {
            // Both ranges in the condition rely on the order of QEvent::Type, where press,
            // release, double click and move are neighbours. The y of -10 lies above the
            // receiver's client area, where a title bar is.
            QMouseEvent mouse(type, QPointF(5, -10), QPointF(5, -10), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(to, &mouse);
        } else if (type == QEvent::Paint) {
            QPaintEvent paint(QRect(0, 0, 5, 5));
            QCoreApplication::sendEvent(to, &paint);
        } else if (type == QEvent::Timer) {
            QTimerEvent timer(0x7fff);
            QCoreApplication::sendEvent(to, &timer);
        } else {
            QEvent event(type);
            QCoreApplication::sendEvent(to, &event);
        }
    };
    const auto titleBarPress = [&] { send(&window(), QEvent::NonClientAreaMouseButtonPress); };

    // Only while the window shows.
    window().hide();
    // The timers must keep running here: with the window hidden the press must not pause them. The
    // window is shown again before the table is run.
    titleBarPress();
    EXPECT_TRUE(tmrUpdate.isActive());
    window().show();

    // What goes on inside the program, dragging the window, and input to another window keep the pause;
    // the user's input to the window or one of its controls ends it.
    QWidget other;
    other.show();
    // One event sent during a pause: its receiver, its type, and whether both timers must be
    // running afterwards.
    struct Case {
        const char* what;
        QObject* to;
        QEvent::Type type;
        bool resumes;
    };
    const std::vector<Case> cases{
        {"paint", decoding, QEvent::Paint, false},
        {"timer", decoding, QEvent::Timer, false},
        {"update request", window().windowHandle(), QEvent::UpdateRequest, false},
        {"layout request", decoding, QEvent::LayoutRequest, false},
        {"user event", decoding, QEvent::User, false},
        {"move while dragging", &window(), QEvent::NonClientAreaMouseMove, false},
        {"title-bar press again", &window(), QEvent::NonClientAreaMouseButtonPress, false},
        {"mouse press in another window", &other, QEvent::MouseButtonPress, false},
        {"key in another window", &other, QEvent::KeyPress, false},
        {"drag ends", &window(), QEvent::NonClientAreaMouseButtonRelease, true},
        {"mouse press on a control", decoding, QEvent::MouseButtonPress, true},
        {"mouse release on the window", &window(), QEvent::MouseButtonRelease, true},
        {"mouse move on the native window", window().windowHandle(), QEvent::MouseMove, true},
        {"wheel on a control", decoding, QEvent::Wheel, true},
        {"key on the native window", window().windowHandle(), QEvent::KeyPress, true},
        {"key release on a control", decoding, QEvent::KeyRelease, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh pause, and the two assertions confirm it, so a case
        // expected to resume cannot pass on timers that were never stopped.
        titleBarPress();
        ASSERT_FALSE(tmrUpdate.isActive());
        ASSERT_FALSE(constellation.isActive());
        send(c.to, c.type);
        EXPECT_EQ(tmrUpdate.isActive(), c.resumes);
        EXPECT_EQ(constellation.isActive(), c.resumes);
        // Ends the pause whatever the case did, so the next one starts with running timers.
        send(decoding, QEvent::MouseButtonPress);
        ASSERT_TRUE(tmrUpdate.isActive());
    }

    // A running timer is never started again (that would reset its interval).
    const int id = tmrUpdate.timerId();
    for (int i = 0; i < 5; ++i)
        send(decoding, QEvent::MouseMove);
    EXPECT_EQ(tmrUpdate.timerId(), id);

    // Once the shut-down has begun nothing starts them again.
    titleBarPress();
    layout().ShutDownBegun();
    // The same press on the same control resumed the timers in the table above, so the shut-down
    // call alone accounts for the different outcome.
    send(decoding, QEvent::MouseButtonPress);
    EXPECT_FALSE(tmrUpdate.isActive());
    EXPECT_FALSE(constellation.isActive());
}

TEST_F(ShownWindow, InfoAndLicencePanels)
{
    QWidget* memo = find("PanelMemo1");
    QWidget* licence = find("LicensePanel");
    const QRect decoding = find("PanelDecodage")->geometry();

    layout().CheckInfo->SetChecked(true);
    ASSERT_TRUE(memo->isVisible());
    // right() is the last column inside, so a difference of 2 leaves one free column: with the
    // decoding panel at 600 the log ends at 598 and column 599 is free.
    EXPECT_EQ(memo->geometry().right() + 2, decoding.left());
    EXPECT_EQ(memo->y(), decoding.top() + 71);

    layout().SeeLicenseBtn->click();
    EXPECT_TRUE(licence->isVisible());
    EXPECT_FALSE(memo->isVisible());
    // A hidden widget keeps its geometry, so the log's right edge can still be compared after the
    // licence has replaced it.
    EXPECT_EQ(licence->geometry().right(), memo->geometry().right());
    EXPECT_LE(licence->geometry().bottom(), find("PanelInstruments")->geometry().bottom());
    EXPECT_TRUE(find<QWidget>("LicenceTxt")->isVisible());

    find<QPushButton>("Button2")->click(); // "Close"
    EXPECT_FALSE(licence->isVisible());
    EXPECT_TRUE(memo->isVisible()) << "the log comes back while \"Info\" is checked";

    layout().SeeLicenseBtn->click();
    // Unchecking "Info" closes the licence as well as the log. The button toggles, so the next
    // click opens the licence again, and the one after it closes it with no log to bring back.
    layout().CheckInfo->SetChecked(false);
    EXPECT_FALSE(memo->isVisible());
    EXPECT_FALSE(licence->isVisible());
    layout().SeeLicenseBtn->click();
    EXPECT_TRUE(licence->isVisible());
    layout().SeeLicenseBtn->click();
    EXPECT_FALSE(memo->isVisible()) << "unchecked, the log stays hidden";
}

TEST_F(ShownWindow, TheFormatRadioSizesTheVideo)
{
    auto* format = find<widgets::RadioGroup>("RgFormat");
    auto* formatText = find<QLabel>("FormatTxt");
    // Reads the geometry anew at each call, so it follows every change of format. The conversion
    // to double is needed because 960 / 540 in whole numbers would be 1.
    const auto aspect = [&] {
        const QRect v = find("pnlVideo")->geometry();
        return double(v.width()) / v.height();
    };
    format->SetItemIndex(1);
    EXPECT_EQ(formatText->text(), "16/9");
    EXPECT_EQ(window().state().DetectedFormatText, "16/9");
    EXPECT_EQ(window().state().DetectedFormatIndex, 1u);
    EXPECT_EQ(window().state().DefinitionWidth, 960);
    // The tolerance allows for sizes in whole pixels: 719 x 405 gives 1.775 against 1.778, which
    // passes.
    EXPECT_NEAR(aspect(), 16.0 / 9.0, 0.01);
    format->SetItemIndex(0);
    EXPECT_NEAR(aspect(), 4.0 / 3.0, 0.01);
    // "auto" before any picture: the refresh tick finds the aspect; the layout uses 720 x 540 meanwhile.
    format->SetItemIndex(3);
    EXPECT_EQ(formatText->text(), "?");
    // Runs a layout pass at once, so that the definition checked below is the one used for "auto".
    layout().SetAffichage();
    EXPECT_EQ(window().state().DefinitionWidth, 720);
    EXPECT_EQ(window().state().DefinitionHeight, 540);
    // No picture yet: the video panel's ground, 160, 160, 164, as 0x00BBGGRR.
    EXPECT_EQ(find<QLabel>("couleurTxt")->text(), QString::number(0xA4A0A0));
    // The label must agree with the counter as it stands now, so a pass has to count itself before
    // it writes the label; otherwise the label would lag by one.
    EXPECT_EQ(find<QLabel>("KaffichageTxt")->text(), QString::number(window().state().LayoutPassCount));
}

// The configuration's video mode and window position, from a file named on the command line.
TEST(WindowLayoutConfiguration, VideoModeAndPosition)
{
    // The process id in the name keeps test processes running at the same time from overwriting or
    // deleting each other's file.
    const QString name = QStringLiteral("ondrelConfig_layout_%1.ini").arg(::getpid());
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    {
        // The inner block closes the file, and so flushes it, before the window reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write("[Position]\nXposition=30\nYPosition=20\nDualScreen=yes\n[buttons]\nVideo_mode=3\n");
    }
    // Deletes the file in its destructor, so it also goes when a fatal assertion leaves the test
    // early. Being declared before the window, it is destroyed after it.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{path};

    VirtualClock clock;
    ScopedClock scoped(clock);
    std::string error;
    auto library = sim::SimLibrary::create(sim::defaultScenario(), error);
    ASSERT_TRUE(library) << error;
    // The recorder keeps a reference to this vector and is handed to both the devices and the
    // window, so the vector must be declared before them to outlive them.
    std::vector<std::string> messages;
    const auto record = [&](const std::string& m) { messages.push_back(m); };
    hw::BridgeDevices devices(*library, record, [](const std::string&) {});
    // Only the bare name is passed, although the file was written to the program's directory, so
    // the window has to find it there.
    app::MainWindow window(devices, {name.toStdString()}, record);
    ASSERT_TRUE(window.FormCreate());
    EXPECT_EQ(window.ConfigFileName(), name.toStdString());
    // The file's numbers are not those of DisplayMode: 3 in the file gives mode 2, the one reached
    // by the second click on the video.
    EXPECT_EQ(window.state().DisplayMode, 2) << "Video_mode 3: full screen with the instruments";
    EXPECT_EQ(window.areas().layout->RgAffichage->ItemIndex(), int(Zoom::Maxi));
    EXPECT_EQ(window.state().SavedWindowLeft, 30);
    EXPECT_TRUE(window.state().DualScreen);
    // isVisible() is false for a child of a window not yet shown, so the panel checks have to come
    // after this call.
    window.show();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window.findChild<QWidget*>("PanelCommandesTuner")->isVisible());
    EXPECT_TRUE(window.findChild<QWidget*>("PanelInstruments")->isVisible());
    // Back to "x1": the saved place again.
    window.areas().layout->RgAffichage->SetItemIndex(int(Zoom::X1));
    // A position is a request: depending on when the window system tells the frame's size, the frame or
    // the client area lands on the saved place.
    EXPECT_TRUE(window.frameGeometry().topLeft() == QPoint(30, 20) || window.geometry().topLeft() == QPoint(30, 20))
        << window.frameGeometry().x() << ", " << window.frameGeometry().y();
    window.close();
}

} // namespace
} // namespace ondrel::testing
