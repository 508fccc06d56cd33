// The colour button: defaults, the press state machine (mouse, space, auto-repeat), dialog keys,
// accelerators, focus-by-press and a few robust pixels per state.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/color_btn.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ondrel::widgets;

namespace {

// Looks up the focused widget on each call and delivers the event synchronously, so its effects
// are in place on return. ASSERT_NE needs a void function and leaves only this helper: without a
// focused widget the test is marked failed but carries on with its next line.
void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, const QString& text = {}, bool repeat = false)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent event(type, key, mods, text, repeat);
    QApplication::sendEvent(target, &event);
}

// The release goes to whichever widget has the focus after the press was handled, because sendKey
// asks for the focus again. If a press handler moves the focus, the two halves of the tap reach
// different widgets.
void tapKey(int key, Qt::KeyboardModifiers mods = {}, const QString& text = {})
{
    sendKey(QEvent::KeyPress, key, mods, text);
    sendKey(QEvent::KeyRelease, key, mods, text);
}

TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// Each test gets an active window with an edit field and two buttons that share one log. The log
// keeps the order of the click, down and up handlers across both buttons, so a test can compare a
// whole sequence in one expectation.
class ColorBtnTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(320, 200);
        edit = new QLineEdit(&host);
        edit->setGeometry(200, 150, 100, 24);
        btn = make("&Go", 10, 10);
        other = make("Other", 10, 60);
        host.show();
        host.activateWindow();
        // Key events and the focus checks depend on an active window, since
        // QApplication::focusWidget() returns null without one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // The focus starts outside both buttons, so a button that has it later must have gained it
        // during the test. The log is emptied last, so that nothing from the setup counts.
        edit->setFocus();
        log.clear();
    }

    // The host owns the button through the parent link, so tests never delete it. Buttons made
    // here are shown together with the host, as they are created before host.show().
    TzColorBtn* make(const QString& caption, int x, int y)
    {
        auto* b = new TzColorBtn(&host);
        b->move(x, y);
        b->SetCaption(caption);
        // The accelerator mark is dropped for the log: "&Go" is recorded as "click Go". The
        // handlers hold their own copy of the name, since they outlive this call.
        const std::string name = QString(caption).remove(u'&').toStdString();
        b->OnClick = [this, name](QWidget*) { log.push_back("click " + name); };
        // Any button other than the left one is logged as "rdown", which suits these tests because
        // they press only left and right.
        b->OnMouseDown = [this, name](QWidget*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            log.push_back(std::string(button == Qt::LeftButton ? "down " : "rdown ") + name);
        };
        b->OnMouseUp = [this, name](QWidget*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            log.push_back(std::string(button == Qt::LeftButton ? "up " : "rup ") + name);
        };
        return b;
    }

    QWidget host;
    QLineEdit* edit = nullptr;
    TzColorBtn* btn = nullptr;
    TzColorBtn* other = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(ColorBtnTest, NewButtonHasTheDocumentedDefaults)
{
    TzColorBtn fresh;
    EXPECT_EQ(fresh.width(), 89);
    EXPECT_EQ(fresh.height(), 33);
    EXPECT_TRUE(fresh.ShowFocus());
    EXPECT_EQ(fresh.DefaultLook(), dlBold);
    EXPECT_FALSE(fresh.AutoFocus());
    EXPECT_FALSE(fresh.Flat());
    EXPECT_EQ(fresh.HorzAlign(), zbha_Center);
    EXPECT_FALSE(fresh.MultipleLines());
    EXPECT_FALSE(fresh.WordWrap());
    EXPECT_EQ(fresh.Alignment(), taCenter);
    EXPECT_FALSE(fresh.Cancel());
    EXPECT_EQ(fresh.ModalResult(), 0);
    EXPECT_FALSE(fresh.Default());
    EXPECT_EQ(fresh.Color(), clWindow);
    EXPECT_EQ(fresh.HighLightColor(), clBtnHighlight);
    EXPECT_EQ(fresh.ShadowColor(), clBtnShadow);
    EXPECT_FALSE(fresh.IsDown());
    // TabFocus leaves out focus by mouse click, so Qt does not focus the button on a press. The
    // focus that other tests see after a press has to be taken by the button itself.
    EXPECT_EQ(fresh.focusPolicy(), Qt::TabFocus);
}

// Runs each gesture as a list of steps and compares the complete log. A click is reported between
// down and up, and only when the left button is released inside. Leaving and coming back in does
// not cancel it.
TEST_F(ColorBtnTest, MouseEventOrder)
{
    enum Kind { Press, Move, Release, RightPress, RightRelease };
    struct Step {
        Kind kind;
        QPoint pos;
    };
    // Positions are relative to the button, which is 89 by 33, so the first point is well inside
    // and the second is past both its right and bottom edges.
    const QPoint in(20, 15);
    const QPoint out(200, 120);
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
        bool focused;
    };
    const Case cases[] = {
        {"click inside", {{Press, in}, {Release, in}}, {"down Go", "click Go", "up Go"}, true},
        {"released outside", {{Press, in}, {Move, out}, {Release, out}}, {"down Go", "up Go"}, true},
        {"out and back in",
         {{Press, in}, {Move, out}, {Move, in}, {Release, in}},
         {"down Go", "click Go", "up Go"},
         true},
        {"right button", {{RightPress, in}, {RightRelease, in}}, {"rdown Go", "rup Go"}, false},
    };
    for (const Case& c : cases) {
        // A left press leaves the focus on the button. Without this reset the right-button case,
        // which expects no focus, would fail because of the case before it.
        edit->setFocus();
        log.clear();
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Press:
                QTest::mousePress(btn, Qt::LeftButton, {}, s.pos);
                break;
            case Move:
                QTest::mouseMove(btn, s.pos);
                break;
            case Release:
                QTest::mouseRelease(btn, Qt::LeftButton, {}, s.pos);
                break;
            case RightPress:
                QTest::mousePress(btn, Qt::RightButton, {}, s.pos);
                break;
            case RightRelease:
                QTest::mouseRelease(btn, Qt::RightButton, {}, s.pos);
                break;
            }
        }
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(btn->hasFocus(), c.focused) << c.name;
        // However the gesture ended, the button must be back in its raised state, so a later case
        // cannot start from a stuck press.
        EXPECT_FALSE(btn->IsDown()) << c.name;
    }
}

TEST_F(ColorBtnTest, PressGivesFocusBeforeTheClickIsReported)
{
    // One handler serves several buttons and finds the pressed one as the focused control.
    std::vector<QWidget*> focusedAtClick;
    auto handler = [&](QWidget*) { focusedAtClick.push_back(QApplication::focusWidget()); };
    btn->OnClick = handler;
    other->OnClick = handler;
    // The edit field has the focus at first, so the handler can see "other" only if the press
    // moved the focus before the click was reported. The second click then checks the move from
    // one button to the other.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(focusedAtClick, (std::vector<QWidget*>{other, btn}));
}

TEST_F(ColorBtnTest, DraggingOutDrawsRaisedAndBackDrawsPressed)
{
    QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_TRUE(btn->IsDown());
    // The mouse button stays held throughout the moves; IsDown tells whether the button is drawn
    // pressed, not whether a press is in progress.
    QTest::mouseMove(btn, QPoint(-5, 15));
    EXPECT_FALSE(btn->IsDown());
    // For a size of 89 by 33 the last pixel inside is (88, 32), so this move must press the button
    // again, while x = 89 in the next one is already outside.
    QTest::mouseMove(btn, QPoint(88, 32));
    EXPECT_TRUE(btn->IsDown());
    QTest::mouseMove(btn, QPoint(89, 32));
    EXPECT_FALSE(btn->IsDown()) << "x = ClientWidth is outside";
    QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(89, 32));
    // The press ends outside, so the up event is still reported but no click comes between the
    // two.
    EXPECT_EQ(log, (std::vector<std::string>{"down Go", "up Go"}));
}

// Neither focus nor any handler call may result, not even the down event that an enabled button
// reports first.
TEST_F(ColorBtnTest, DisabledButtonIsNeitherFocusedNorPressed)
{
    btn->setEnabled(false);
    QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_FALSE(btn->hasFocus());
    EXPECT_FALSE(btn->IsDown());
    EXPECT_TRUE(log.empty());
}

TEST_F(ColorBtnTest, SpaceClicksOnceOnReleaseWhateverTheAutoRepeat)
{
    struct Case {
        const char* name;
        int repeats;
    };
    for (const Case c : {Case{"plain", 0}, Case{"auto-repeat", 3}}) {
        btn->setFocus();
        log.clear();
        sendKey(QEvent::KeyPress, Qt::Key_Space, {}, " ");
        EXPECT_TRUE(btn->IsDown()) << c.name;
        for (int i = 0; i < c.repeats; ++i) {
            // Auto-repeat arrives as pairs of release and press, both flagged as repeats. With
            // three repeats the button sees six extra events, and taking a flagged release for the
            // real one would click three times too early.
            sendKey(QEvent::KeyRelease, Qt::Key_Space, {}, " ", true);
            sendKey(QEvent::KeyPress, Qt::Key_Space, {}, " ", true);
        }
        // Space reports no mouse-down event, and nothing is clicked while the key is held.
        EXPECT_TRUE(log.empty()) << c.name;
        sendKey(QEvent::KeyRelease, Qt::Key_Space, {}, " ");
        EXPECT_EQ(log, (std::vector<std::string>{"click Go"})) << c.name;
        EXPECT_FALSE(btn->IsDown()) << c.name;
    }
}

TEST_F(ColorBtnTest, MousePressInProgressSuppressesTheSpaceClick)
{
    // The press also moves the focus to the button, which is why the space events sent next reach
    // it.
    QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(20, 15));
    sendKey(QEvent::KeyPress, Qt::Key_Space, {}, " ");
    sendKey(QEvent::KeyRelease, Qt::Key_Space, {}, " ");
    // Pressing and releasing space adds nothing while the mouse holds the button. The mouse press
    // survives it and still gives exactly one click on its own release.
    EXPECT_EQ(log, (std::vector<std::string>{"down Go"}));
    QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(log, (std::vector<std::string>{"down Go", "click Go", "up Go"}));
}

TEST_F(ColorBtnTest, FocusLossEndsASpacePress)
{
    btn->setFocus();
    sendKey(QEvent::KeyPress, Qt::Key_Space, {}, " ");
    ASSERT_TRUE(btn->IsDown());
    // Moving the focus away while space is held raises the button without a click, since the key's
    // release would go to the edit field.
    edit->setFocus();
    EXPECT_FALSE(btn->IsDown());
    EXPECT_TRUE(log.empty());
}

// Checks who answers Enter and Escape. From the edit field the default or cancel button does, and
// only without Shift or Ctrl. A focused button answers Enter itself, even with Ctrl held. The
// keypad modifier does not count, because keypad Enter carries it by nature.
TEST_F(ColorBtnTest, EnterAndEscapeReachTheDefaultAndCancelButtons)
{
    btn->SetDefault(true);
    other->SetCancel(true);
    struct Case {
        const char* name;
        QWidget* focus;
        int key;
        Qt::KeyboardModifiers mods;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Enter in an edit field clicks the default button", edit, Qt::Key_Return, {}, {"click Go"}},
        {"keypad Enter as well", edit, Qt::Key_Enter, Qt::KeypadModifier, {"click Go"}},
        {"Escape clicks the cancel button", edit, Qt::Key_Escape, {}, {"click Other"}},
        {"not with Shift", edit, Qt::Key_Escape, Qt::ShiftModifier, {}},
        {"not with Ctrl", edit, Qt::Key_Return, Qt::ControlModifier, {}},
        {"Enter clicks the focused button rather than the default", other, Qt::Key_Return, {}, {"click Other"}},
        {"even with Ctrl held", other, Qt::Key_Return, Qt::ControlModifier, {"click Other"}},
    };
    for (const Case& c : cases) {
        c.focus->setFocus();
        log.clear();
        tapKey(c.key, c.mods);
        EXPECT_EQ(log, c.expected) << c.name;
    }

    btn->setEnabled(false);
    // The last case left the focus on the other button, which would answer Enter itself. From the
    // edit field only the default button could, and it is now disabled.
    edit->setFocus();
    log.clear();
    tapKey(Qt::Key_Return);
    EXPECT_TRUE(log.empty()) << "a disabled default button";
}

TEST_F(ColorBtnTest, DefaultTakenBackAnswersEnterNoMore)
{
    btn->SetDefault(true);
    btn->SetDefault(false);
    edit->setFocus();
    tapKey(Qt::Key_Return);
    EXPECT_TRUE(log.empty());
}

// From a button the plain letter is enough, and Alt with the letter works too. An edit field
// consumes the plain letter as input, so it must not reach the accelerator.
TEST_F(ColorBtnTest, AcceleratorClicksFromAnotherButton)
{
    other->setFocus();
    tapKey(Qt::Key_G, {}, "g");
    EXPECT_EQ(log, (std::vector<std::string>{"click Go"}));
    log.clear();
    tapKey(Qt::Key_G, Qt::AltModifier, "G");
    EXPECT_EQ(log, (std::vector<std::string>{"click Go"}));
    log.clear();
    tapKey(Qt::Key_X, {}, "x");
    EXPECT_TRUE(log.empty());
    edit->setFocus();
    tapKey(Qt::Key_G, {}, "g");
    EXPECT_TRUE(log.empty()) << "the edit field takes its characters";
}

TEST_F(ColorBtnTest, ClickSetsTheResultOfAModalDialog)
{
    QDialog dialog;
    auto* ok = new TzColorBtn(&dialog);
    ok->SetModalResult(2);
    dialog.setModal(true);
    // show() rather than exec() keeps the test running, so it can click the button itself and then
    // read the result.
    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dialog.result(), 2);
    // Setting the result also closes the dialog; it is only hidden, and the object stays readable
    // until the test ends.
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ColorBtnTest, PixelsByState)
{
    // Index of the last column, 88 at the default width, and likewise 32 for the last row. Row 16
    // below is half-way down, clear of the corners where edges meet.
    const int W1 = btn->width() - 1;
    const int H1 = btn->height() - 1;
    // These are system colour names and must be resolved to RGB before they can be compared with a
    // pixel; clBlack needs no such step.
    const TColor face = ColorToRGB(clWindow);
    const TColor shadow = ColorToRGB(clBtnShadow);
    const TColor high = ColorToRGB(clBtnHighlight);

    QImage idle = btn->render();
    EXPECT_EQ(at(idle, 0, 16), shadow);
    EXPECT_EQ(at(idle, 1, 16), high);
    EXPECT_EQ(at(idle, W1 - 1, 16), shadow);
    EXPECT_EQ(at(idle, W1, 16), clBlack);
    EXPECT_EQ(at(idle, 40, H1), clBlack);
    EXPECT_EQ(at(idle, 4, 2), face);
    // The edit field has the focus here, so the frame pixel still shows the face.
    EXPECT_EQ(at(idle, 3, 3), face) << "no focus frame";

    QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(20, 15));
    QImage pressed = btn->render();
    EXPECT_EQ(at(pressed, 1, 16), clBlack);
    EXPECT_EQ(at(pressed, W1, 16), high);
    // The press gave the button the focus, so the frame appears. Black is the inverse of a white
    // face, which is what this expectation relies on. The frame is dotted: (3, 3) is set and its
    // neighbour (4, 3) is not.
    EXPECT_EQ(at(pressed, 3, 3), RGBColor(0, 0, 0)) << "focus frame inverts the face";
    EXPECT_EQ(at(pressed, 4, 3), face);
    QTest::mouseRelease(btn, Qt::LeftButton, {}, QPoint(20, 15));

    // The button keeps the focus after the release, so the focus frame is still drawn in the
    // checks that follow.
    btn->SetDefaultLook(dlFrame);
    QImage framed = btn->render();
    EXPECT_EQ(at(framed, 0, 0), clBlack);
    EXPECT_EQ(at(framed, W1, H1), clBlack);
    // The shadow that was in column 0 of the idle button is now in column 1, as the black frame
    // has taken the outermost pixels.
    EXPECT_EQ(at(framed, 1, 16), shadow) << "bevel moves in by one";
    EXPECT_EQ(at(framed, 4, 4), RGBColor(0, 0, 0)) << "focus frame moves in by one";

    btn->SetShowFocus(false);
    EXPECT_EQ(at(btn->render(), 4, 4), face);
}

TEST_F(ColorBtnTest, FlatButtonShowsItsBevelOnlyWhileHovered)
{
    int enters = 0;
    btn->SetFlat(true);
    btn->OnMouseEnter = [&](QWidget*) { ++enters; };
    // Puts the pointer outside the button first, so that the later move is a real enter and the
    // first picture is taken without hover.
    QTest::mouseMove(&host, QPoint(250, 20));
    const TColor face = ColorToRGB(clWindow);
    EXPECT_EQ(at(btn->render(), 0, 16), face);
    QTest::mouseMove(btn, QPoint(20, 15));
    EXPECT_TRUE(btn->IsHovered());
    // Only a lower bound, so the test does not depend on how many enter reports a single move
    // produces.
    EXPECT_GE(enters, 1);
    EXPECT_EQ(at(btn->render(), 0, 16), ColorToRGB(clBtnShadow));
    QTest::mouseMove(&host, QPoint(250, 20));
    EXPECT_FALSE(btn->IsHovered());
    EXPECT_EQ(at(btn->render(), 0, 16), face);
}

TEST_F(ColorBtnTest, AutoFocusTakesTheFocusOnEnter)
{
    btn->SetAutoFocus(true);
    // Starts from outside so the next move counts as entering. The focus is then taken without any
    // press.
    QTest::mouseMove(&host, QPoint(250, 20));
    QTest::mouseMove(btn, QPoint(20, 15));
    EXPECT_TRUE(btn->hasFocus());
}
