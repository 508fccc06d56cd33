// The rocker switch: click regions, OnOn/OnOff on every change and OnClick only for user toggles, keys,
// the minimum size and the layout by Size and GlyphAlign, and robust pixels per state.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/light_on_off.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ondrel::widgets;

namespace {

// Reads one pixel as a TColor, for comparison with the colours given to the switch.
TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// Delivers one key event straight to the target and returns when it has been handled. The repeat
// flag marks it as auto-repeat from a held key, which the switch must tell from a real press or
// release.
void sendKey(QWidget* target, QEvent::Type type, int key, const QString& text, bool repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(target, &event);
}

// With Size 1 in a 45 × 60 control: the lever is x 10…35, y 0…40. Off, the lower face (the on region)
// spans rows 16…29; on, the upper face (the off region) spans rows 10…23.
const QPoint kLowerFace(22, 26);
// Each point acts in one state only: row 12 is above the on region (16…29), and row 26 is below
// the off region (10…23). A press on the wrong face therefore does nothing.
const QPoint kUpperFace(22, 12);

// Puts a switch and an edit field in one window and logs the switch's three callbacks together, so
// tests can check that OnOn or OnOff comes before OnClick.
class OnOffTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(200, 120);
        edit = new QLineEdit(&host);
        edit->setGeometry(100, 90, 90, 24);
        sw = new TzcLightOnOff(&host);
        sw->move(10, 10);
        // The ampersand makes C the accelerator, which the key tests rely on.
        sw->SetCaption("&Constell");
        sw->OnOn = [this](QWidget*) { log.push_back("on"); };
        sw->OnOff = [this](QWidget*) { log.push_back("off"); };
        sw->OnClick = [this](QWidget*) { log.push_back("click"); };
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // Keeps the focus off the switch until a test gives or takes it.
        edit->setFocus();
    }

    QWidget host;
    QLineEdit* edit = nullptr;
    TzcLightOnOff* sw = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(OnOffTest, NewSwitchHasTheDocumentedDefaults)
{
    TzcLightOnOff fresh;
    EXPECT_EQ(fresh.width(), 45);
    EXPECT_EQ(fresh.height(), 60);
    EXPECT_EQ(fresh.Size(), 1);
    EXPECT_EQ(fresh.Color(), clBtnFace);
    EXPECT_EQ(fresh.OnColor(), clLime);
    EXPECT_EQ(fresh.OffColor(), clGreen);
    EXPECT_FALSE(fresh.ShowTextPress());
    EXPECT_EQ(fresh.GlyphAlign(), zcgp_Top);
    EXPECT_FALSE(fresh.SwitchOn());
    EXPECT_EQ(fresh.BackColor(), clBtnFace);
    EXPECT_TRUE(fresh.UseFocusBold());
    EXPECT_FALSE(fresh.UseFocusFrame());
    EXPECT_FALSE(fresh.SteelLook());
    EXPECT_FALSE(fresh.Autofocus());

    // The two classes start out differently: this one is 89 × 33, with another colour and
    // ShowTextPress on.
    TzcCustomOnOff base;
    EXPECT_EQ(base.Color(), clFuchsia);
    EXPECT_TRUE(base.ShowTextPress());
    EXPECT_EQ(base.width(), 89);
    EXPECT_EQ(base.height(), 33);
}

TEST_F(OnOffTest, WritingSwitchOnFiresOnOnOrOnOffButNeverOnClick)
{
    sw->SetSwitchOn(true);
    // Writing the value it already has fires nothing, so the log holds one "on".
    sw->SetSwitchOn(true);
    sw->SetSwitchOn(false);
    EXPECT_EQ(log, (std::vector<std::string>{"on", "off"}));
}

TEST_F(OnOffTest, MouseToggles)
{
    enum Kind { Press, Move, Release };
    struct Step {
        Kind kind;
        QPoint pos;
    };
    // In the switch's own coordinates, well beyond its width of 45.
    const QPoint outside(150, 20);
    struct Case {
        const char* name;
        bool startOn;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // The press must land on the active face, but the release only has to be inside the control.
    // That is why the last case toggles at (40, 55), which is on neither face.
    const Case cases[] = {
        {"off: lower face switches on", false, {{Press, kLowerFace}, {Release, kLowerFace}}, {"on", "click"}},
        {"off: upper face does nothing", false, {{Press, kUpperFace}, {Release, kUpperFace}}, {}},
        {"on: upper face switches off", true, {{Press, kUpperFace}, {Release, kUpperFace}}, {"off", "click"}},
        {"on: lower face does nothing", true, {{Press, kLowerFace}, {Release, kLowerFace}}, {}},
        {"caption area does nothing", false, {{Press, {22, 50}}, {Release, {22, 50}}}, {}},
        {"released outside", false, {{Press, kLowerFace}, {Move, outside}, {Release, outside}}, {}},
        {"dragged out and back",
         false,
         {{Press, kLowerFace}, {Move, outside}, {Move, {40, 55}}, {Release, {40, 55}}},
         {"on", "click"}},
    };
    for (const Case& c : cases) {
        // Setting the start state can itself fire OnOn or OnOff, so the log is cleared after it
        // and not before.
        sw->SetSwitchOn(c.startOn);
        log.clear();
        for (const Step& s : c.steps) {
            if (s.kind == Press)
                QTest::mousePress(sw, Qt::LeftButton, {}, s.pos);
            else if (s.kind == Move)
                QTest::mouseMove(sw, s.pos);
            else
                QTest::mouseRelease(sw, Qt::LeftButton, {}, s.pos);
        }
        EXPECT_EQ(log, c.expected) << c.name;
        // Checked after each case, as a press that doesn't toggle must not leave the switch held
        // down either.
        EXPECT_FALSE(sw->IsDown()) << c.name;
    }
}

TEST_F(OnOffTest, PressOnTheActiveFaceTakesTheFocus)
{
    QTest::mousePress(sw, Qt::LeftButton, {}, kLowerFace);
    // The edit field had the focus, so the press itself must have moved it.
    EXPECT_TRUE(sw->hasFocus());
    EXPECT_TRUE(sw->IsDown());
    QTest::mouseRelease(sw, Qt::LeftButton, {}, kLowerFace);
}

TEST_F(OnOffTest, KeysToggle)
{
    sw->setFocus();
    sendKey(sw, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(sw->IsDown());
    // A held key sends release and press pairs marked as repeats. Treating one of them as a real
    // release would toggle the switch while the key is still down.
    for (int i = 0; i < 3; ++i) {
        sendKey(sw, QEvent::KeyRelease, Qt::Key_Space, " ", true);
        sendKey(sw, QEvent::KeyPress, Qt::Key_Space, " ", true);
    }
    EXPECT_TRUE(log.empty());
    // Only the true release toggles.
    sendKey(sw, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(log, (std::vector<std::string>{"on", "click"}));

    log.clear();
    // Return toggles on the press, without waiting for a release; the switch was on from the step
    // before, so it goes off.
    sendKey(sw, QEvent::KeyPress, Qt::Key_Return, "\r");
    EXPECT_EQ(log, (std::vector<std::string>{"off", "click"}));

    log.clear();
    edit->setFocus();
    sendKey(edit, QEvent::KeyPress, Qt::Key_C, "c");
    EXPECT_TRUE(log.empty()) << "the edit field takes its characters";
    sendKey(edit, QEvent::KeyPress, Qt::Key_C, "C");
    EXPECT_TRUE(log.empty());
}

TEST_F(OnOffTest, AcceleratorTogglesFromAnotherControl)
{
    auto* other = new TzcLightOnOff(&host);
    other->move(100, 0);
    // A child added to a window that is already visible stays hidden until shown, and a hidden
    // widget can't take the focus.
    other->show();
    other->setFocus();
    // The focused switch has no caption set here, so the key acts on the one whose accelerator is
    // C. The log belongs to sw alone, which shows that it was the one toggled.
    sendKey(other, QEvent::KeyPress, Qt::Key_C, "c");
    EXPECT_EQ(log, (std::vector<std::string>{"on", "click"}));
}

TEST_F(OnOffTest, DisabledSwitchIgnoresTheMouse)
{
    sw->setEnabled(false);
    QTest::mouseClick(sw, Qt::LeftButton, {}, kLowerFace);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(sw->SwitchOn());
}

TEST_F(OnOffTest, MinimumSizeFollowsSize)
{
    TzcLightOnOff s;
    s.resize(5, 5);
    // The requested 5 × 5 is raised to the minimum for Size 1.
    EXPECT_EQ(s.size(), QSize(28, 43));
    s.SetSize(3);
    // Raising Size enlarges a control that is now too small at once: two steps add 20 pixels each
    // way, from 28 × 43 to 48 × 63.
    EXPECT_EQ(s.size(), QSize(48, 63));
    s.resize(100, 100);
    EXPECT_EQ(s.size(), QSize(100, 100));
    s.SetSize(9);
    EXPECT_EQ(s.Size(), 3);
}

TEST_F(OnOffTest, LayoutByPlacement)
{
    TzcLightOnOff s;
    struct Case {
        TzcOnOffGraphPlacement align;
        TRect lever;
        TRect caption;
    };
    // The lever is 25 × 40 in every placement and is centred along the other axis: (45 - 25) / 2 =
    // 10 across, (60 - 40) / 2 = 10 down. The caption takes the remaining side, one pixel away
    // from the lever: with the lever at the top it ends at 40 and the caption starts at 41.
    const Case cases[] = {
        {zcgp_Top, {10, 0, 35, 40}, {0, 41, 45, 60}},
        {zcgp_Bottom, {10, 20, 35, 60}, {0, 0, 45, 19}},
        {zcgp_Left, {0, 10, 25, 50}, {26, 0, 45, 60}},
        {zcgp_Right, {18, 10, 43, 50}, {0, 0, 19, 60}},
    };
    for (const Case& c : cases) {
        s.SetGlyphAlign(c.align);
        EXPECT_EQ(s.LeverBox(), c.lever) << int(c.align);
        EXPECT_EQ(s.CaptionBox(), c.caption) << int(c.align);
        // The click regions follow the lever.
        const TRect lever = s.LeverBox();
        // Offsets from the lever's corner: with the lever at (10, 0) this is (22, 26), the point
        // used for the lower face. Row 6 lies above both faces.
        EXPECT_TRUE(s.OnRegion().Contains(lever.Left + 12, lever.Top + 26)) << int(c.align);
        EXPECT_TRUE(s.OffRegion().Contains(lever.Left + 12, lever.Top + 16)) << int(c.align);
        EXPECT_FALSE(s.OnRegion().Contains(lever.Left + 12, lever.Top + 6)) << int(c.align);
    }
}

TEST_F(OnOffTest, PixelsByState)
{
    TzcLightOnOff s;
    const QImage off = s.render();
    EXPECT_EQ(at(off, 21, 26), clGreen) << "off lamp";
    EXPECT_EQ(at(off, 20, 20), ColorToRGB(clBtnFace)) << "lever face";
    EXPECT_EQ(at(off, 2, 2), ColorToRGB(clBtnFace)) << "background";

    s.SetSwitchOn(true);
    const QImage on = s.render();
    // The lamp sits at another place in each state, (21, 26) when off and (23, 34) when on, so
    // both the new place and the old one are checked.
    EXPECT_EQ(at(on, 23, 34), clLime) << "on lamp";
    EXPECT_EQ(at(on, 21, 26), ColorToRGB(clBtnFace)) << "no lamp there when on";

    s.SetSteelLook(true);
    const QImage steel = s.render();
    // Two neighbouring pixels differ here, where the plain look has the single face colour.
    EXPECT_EQ(at(steel, 1, 1), clWhite);
    EXPECT_EQ(at(steel, 2, 1), clSilver);

    // The switch is still on and in steel look, yet the disabled picture shows neither lamp, only
    // a raised box at the lever's place, columns 10 to 35.
    s.setEnabled(false);
    const QImage disabled = s.render();
    EXPECT_EQ(at(disabled, 10, 5), ColorToRGB(clBtnHighlight)) << "raised box, left edge";
    EXPECT_EQ(at(disabled, 35, 5), ColorToRGB(clBtnShadow)) << "right edge";
    EXPECT_EQ(at(disabled, 20, 20), ColorToRGB(clBtnFace)) << "flat face";
    EXPECT_EQ(at(disabled, 23, 34), ColorToRGB(clBtnFace)) << "no lamp";
}

TEST_F(OnOffTest, FocusFrameWhenAsked)
{
    sw->SetUseFocusFrame(true);
    sw->setFocus();
    // The corner pixel belongs to the focus frame. The switch keeps the focus for the second
    // check, so only the property makes the difference.
    EXPECT_EQ(at(sw->render(), 0, 0), RGBColor(15, 15, 15));
    sw->SetUseFocusFrame(false);
    EXPECT_EQ(at(sw->render(), 0, 0), ColorToRGB(clBtnFace));
}
