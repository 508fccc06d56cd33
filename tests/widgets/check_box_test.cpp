// The flat check box: writing State/Checked fires OnClick only on a change, the grayed cycle, a disabled
// box letting the mouse through, box placement, marks and frames.
#define QTEST_QPA_MOUSE_HANDLING
#include "widgets/check_box.h"
#include "widgets/color_btn.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace ondrel::widgets;

namespace {

TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// The event goes straight to the target and is handled before sendEvent returns, so the result can
// be checked on the next line and the event can live on the stack. The repeat flag marks it as
// auto-repeat of a held key.
void sendKey(QWidget* target, QEvent::Type type, int key, const QString& text, bool repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(target, &event);
}

// Gives each test a box in a shown, active window, with the focus on a line edit elsewhere and no
// click recorded yet. The host owns both children and deletes them.
class CheckBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(300, 200);
        edit = new QLineEdit(&host);
        edit->setGeometry(200, 150, 90, 24);
        box = new TzcCheckBox(&host);
        box->move(10, 10);
        box->SetCaption("&Low SR");
        // The state is read while the handler runs, so the list gives both the number of clicks
        // and what the box already held at each of them.
        box->OnClick = [this](QWidget*) { states.push_back(box->State()); };
        host.show();
        host.activateWindow();
        // Without an active window setFocus does not give a widget the focus, and the focus checks
        // would fail for the wrong reason. A failure here skips the test's body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // The box must start unfocused, since its flat frame shows on focus as well as on hover.
        edit->setFocus();
    }

    void click() { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 10)); }

    QWidget host;
    QLineEdit* edit = nullptr;
    TzcCheckBox* box = nullptr;
    std::vector<TCheckBoxState> states;
};

} // namespace

TEST_F(CheckBoxTest, NewBoxHasTheDocumentedDefaults)
{
    // The fixture's own box will not do here, because SetUp has already given it a caption, a
    // handler and a position.
    TzcCheckBox fresh;
    EXPECT_EQ(fresh.width(), 97);
    EXPECT_EQ(fresh.height(), 20);
    EXPECT_TRUE(fresh.FocusFrame());
    EXPECT_FALSE(fresh.AllowGrayed());
    EXPECT_FALSE(fresh.Checked());
    EXPECT_EQ(fresh.State(), cbUnchecked);
    EXPECT_EQ(fresh.Color(), clBtnFace);
    EXPECT_EQ(fresh.GlyphType(), zcbgNormal);
    EXPECT_EQ(fresh.GlyphColor(), clBlack);
    EXPECT_EQ(fresh.GlyphBkColor(), clWindow);
    EXPECT_EQ(fresh.DefaultLook(), dlfNone);
    EXPECT_EQ(fresh.HorzAlign(), zbha_Center);
    EXPECT_EQ(fresh.Alignment(), taLeftJustify);
    EXPECT_EQ(fresh.FrameStyle(), zcbtFlat);
    EXPECT_EQ(fresh.FrameColor(), clBlack);
    EXPECT_EQ(fresh.ShadowColor(), clGray);
    EXPECT_EQ(fresh.NonShadowColor(), clBtnFace);
}

TEST_F(CheckBoxTest, WritingFiresOnClickOnlyWhenTheValueChanges)
{
    struct Step {
        const char* name;
        std::function<void()> write;
        // The running total since the start of the test, not the clicks of this step.
        size_t clicks;
        TCheckBoxState state;
    };
    // Grayed does not count as Checked. Writing Checked := False to a grayed box therefore leaves
    // Checked() as it was but still changes State, and that fires the third click. The repeated
    // writes leave the total alone.
    const Step steps[] = {
        {"Checked := True", [&] { box->SetChecked(true); }, 1, cbChecked},
        {"Checked := True again", [&] { box->SetChecked(true); }, 1, cbChecked},
        {"State := grayed", [&] { box->SetState(cbGrayed); }, 2, cbGrayed},
        {"Checked := False", [&] { box->SetChecked(false); }, 3, cbUnchecked},
        {"State := unchecked again", [&] { box->SetState(cbUnchecked); }, 3, cbUnchecked},
    };
    for (const Step& s : steps) {
        s.write();
        EXPECT_EQ(states.size(), s.clicks) << s.name;
        EXPECT_EQ(box->State(), s.state) << s.name;
        EXPECT_EQ(box->Checked(), s.state == cbChecked) << s.name;
    }
    // Had the handler run before the state was stored, the first entry would be cbUnchecked.
    EXPECT_EQ(states.front(), cbChecked) << "the handler sees the new state";
}

TEST_F(CheckBoxTest, HiddenOrDisabledBoxesStillFireWhenWrittenFromCode)
{
    box->hide();
    box->SetChecked(true);
    box->show();
    box->setEnabled(false);
    box->SetChecked(false);
    EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked}));
}

TEST_F(CheckBoxTest, ClicksFollowTheStateCycle)
{
    struct Case {
        bool allowGrayed;
        std::vector<TCheckBoxState> expected;
    };
    // From unchecked, four clicks are two full turns of the two-state cycle, or one turn of the
    // three-state cycle and its first step again. With grayed allowed, it comes before checked.
    const Case cases[] = {
        {false, {cbChecked, cbUnchecked, cbChecked, cbUnchecked}},
        {true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
    };
    for (const Case& c : cases) {
        box->SetAllowGrayed(c.allowGrayed);
        states.clear();
        for (int i = 0; i < 4; ++i)
            click();
        EXPECT_EQ(states, c.expected) << "AllowGrayed " << c.allowGrayed;
        // Every row starts from unchecked, wherever the one before it ended; the second row ends
        // on grayed. A click fired by this write is dropped when the next row clears the list.
        box->SetChecked(false);
    }
}

TEST_F(CheckBoxTest, MouseOrderAndReleaseOutside)
{
    std::vector<std::string> log;
    // This replaces the fixture's handler, so the test reads its own log and the states list stays
    // empty.
    box->OnClick = [&](QWidget*) { log.push_back("click"); };
    box->OnMouseDown = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("down"); };
    box->OnMouseUp = [&](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("up"); };
    click();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "click", "up"}));
    EXPECT_TRUE(box->hasFocus());
    log.clear();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 10));
    // The point lies outside the 97 × 20 box. The box still gets the release, as Qt keeps sending
    // the mouse to the widget that was pressed, so "up" is logged without "click". The box stays
    // checked from the first click; a second toggle would have cleared it.
    QTest::mouseMove(box, QPoint(150, 100));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(box->Checked());
}

TEST_F(CheckBoxTest, SpaceTogglesOnceOnReleaseWhateverTheAutoRepeat)
{
    box->setFocus();
    sendKey(box, QEvent::KeyPress, Qt::Key_Space, " ");
    // A held key can arrive as pairs of release and press flagged as auto-repeat. None of the
    // three flagged releases may toggle the box; only the unflagged one at the end does.
    for (int i = 0; i < 3; ++i) {
        sendKey(box, QEvent::KeyRelease, Qt::Key_Space, " ", true);
        sendKey(box, QEvent::KeyPress, Qt::Key_Space, " ", true);
    }
    EXPECT_TRUE(states.empty());
    sendKey(box, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbChecked}));
}

TEST_F(CheckBoxTest, AcceleratorFocusesAndToggles)
{
    auto* button = new TzColorBtn(&host);
    button->move(10, 100);
    button->show();
    // The L comes from the "&Low SR" caption and is sent without Alt. The focus is on a button
    // because a line edit would take the plain letter as text.
    button->setFocus();
    sendKey(button, QEvent::KeyPress, Qt::Key_L, "l");
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbChecked}));
}

TEST_F(CheckBoxTest, DisabledBoxLetsTheClickThroughToWhatLiesBeneath)
{
    auto* beneath = new TzColorBtn(&host);
    beneath->setGeometry(box->geometry());
    // A child created later is stacked above its older siblings, so without this the button would
    // cover the box and take every click.
    beneath->stackUnder(box);
    beneath->show();
    int beneathClicks = 0;
    beneath->OnClick = [&](QWidget*) { ++beneathClicks; };

    box->setEnabled(false);
    // The click is given to the host at the box's place, (15, 20), so that the position decides
    // which widget receives it. Sent to the box itself, it would not test the passing through.
    QTest::mouseClick(&host, Qt::LeftButton, {}, box->geometry().topLeft() + QPoint(5, 10));
    EXPECT_EQ(beneathClicks, 1);
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(box->Checked());

    // The same click on the enabled box is the counter-check: the box takes it and the count
    // beneath stays at 1.
    box->setEnabled(true);
    QTest::mouseClick(&host, Qt::LeftButton, {}, box->geometry().topLeft() + QPoint(5, 10));
    EXPECT_EQ(beneathClicks, 1);
    EXPECT_TRUE(box->Checked());
}

TEST_F(CheckBoxTest, BoxPlacementByHeightAndAlignment)
{
    TzcCheckBox b;
    // This style draws its frame without hover or focus, so the shadow colour marks the top left
    // corner of the box in a control that is never shown.
    b.SetFrameStyle(zcbtNormal);
    const TColor shadow = ColorToRGB(clBtnShadow);
    const TColor face = ColorToRGB(clBtnFace);
    struct Case {
        int height;
        zbHorzAlign align;
        int top;
    };
    // The box is 13 pixels high. Centred in 20 it starts at (20 − 13) / 2 = 3, rounded down, and
    // in 17 at 2; at the bottom of 20 it starts at 7. Its last row and column are 12 further on,
    // where the highlight is checked.
    const Case cases[] = {{20, zbha_Center, 3}, {17, zbha_Center, 2}, {20, zbha_Top, 0}, {20, zbha_Bottom, 7}};
    for (const Case& c : cases) {
        b.resize(97, c.height);
        b.SetHorzAlign(c.align);
        const QImage image = b.render();
        EXPECT_EQ(at(image, 0, c.top), shadow) << c.height << "/" << int(c.align);
        // With the box at the very top there is no row above it to read.
        if (c.top > 0) {
            EXPECT_EQ(at(image, 0, c.top - 1), face) << c.height << "/" << int(c.align);
        }
        EXPECT_EQ(at(image, 12, c.top + 12), ColorToRGB(clBtnHighlight)) << c.height << "/" << int(c.align);
    }
    b.resize(97, 20);
    b.SetHorzAlign(zbha_Center);
    b.SetAlignment(taRightJustify);
    const QImage right = b.render();
    // Right-justified, the box takes the last 13 columns, 84 to 96, and leaves the left edge in
    // the face colour.
    EXPECT_EQ(at(right, 97 - 13, 3), shadow);
    EXPECT_EQ(at(right, 0, 3), face);
}

TEST_F(CheckBoxTest, MarksByStateAndEnabledState)
{
    TzcCheckBox b;
    b.SetFrameStyle(zcbtAlwaysFlat);
    const int top = 3;
    // Column 6, row 0 of the normal mark is set; column 0, row 0 is not.
    EXPECT_EQ(at(b.render(), 9, top + 3), ColorToRGB(clWindow));
    // The mark's column 0, row 0 falls on (3, top + 3), so its column 6 is x = 9. The same pixel
    // is read before and after checking, which shows that the mark alone blackens it.
    b.SetChecked(true);
    EXPECT_EQ(at(b.render(), 9, top + 3), clBlack);
    EXPECT_EQ(at(b.render(), 3, top + 3), ColorToRGB(clWindow));
    // This mark does set column 0, row 0, the pixel that the normal mark left white just above.
    b.SetGlyphType(zcbgType1);
    EXPECT_EQ(at(b.render(), 3, top + 3), clBlack);
    b.setEnabled(false);
    const QImage disabled = b.render();
    EXPECT_EQ(at(disabled, 3, top + 3), clGray);
    EXPECT_EQ(at(disabled, 6, top + 1), ColorToRGB(clBtnFace)) << "box filled with Color when disabled";

    // Enabled again first, since a disabled box is filled with the face colour and the pattern's
    // gaps would not show the window colour.
    b.setEnabled(true);
    b.SetState(cbGrayed);
    const QImage grayed = b.render();
    EXPECT_EQ(at(grayed, 3, top + 2), clGray);
    EXPECT_EQ(at(grayed, 2, top + 2), ColorToRGB(clWindow)) << "white of the pattern is transparent";
}

TEST_F(CheckBoxTest, FlatFrameOnlyWhileHoveredOrFocused)
{
    const TColor shadow = ColorToRGB(clBtnShadow);
    const TColor glyphBk = ColorToRGB(clWindow);
    // The pointer is moved away first, as it might already be over the box when the window
    // appears. The focus is on the edit, so neither reason for a frame holds.
    QTest::mouseMove(&host, QPoint(250, 100));
    EXPECT_EQ(at(box->render(), 0, 3), glyphBk);
    QTest::mouseMove(box, QPoint(5, 10));
    EXPECT_TRUE(box->IsHovered());
    EXPECT_EQ(at(box->render(), 0, 3), shadow);
    QTest::mouseMove(&host, QPoint(250, 100));
    EXPECT_EQ(at(box->render(), 0, 3), glyphBk);
    box->setFocus();
    EXPECT_EQ(at(box->render(), 0, 3), shadow);
    box->SetFrameStyle(zcbtNormal);
    // With the focus on the edit and the pointer still away, a flat box would lose its frame here;
    // the normal style keeps it.
    edit->setFocus();
    EXPECT_EQ(at(box->render(), 0, 3), shadow);
}

TEST_F(CheckBoxTest, FrameStylesDrawTheirFrames)
{
    TzcCheckBox b;
    struct Case {
        TzcBtnType style;
        QPoint p;
        TColor expected;
    };
    // The box covers (0, 3) to (12, 15), so (1, 4) and (2, 5) are the second and third pixels in
    // from its corner: the focus frame is one pixel thick, the thick frame two. The control is
    // neither hovered nor focused, so the styles without "Always" must show no frame or shadow at
    // the points where their "Always" counterparts do.
    const Case cases[] = {
        {zcbtAlwaysFlatFocusFrame, {0, 3}, clBlack},
        {zcbtAlwaysFlatFocusFrame, {1, 4}, ColorToRGB(clWindow)},
        {zcbtAlwaysFlatThickFrame, {1, 4}, clBlack},
        {zcbtAlwaysFlatThickFrame, {2, 5}, ColorToRGB(clWindow)},
        {zcbtAlwaysFlatShadow, {12, 15}, clGray},
        {zcbtAlwaysFlatShadow, {0, 15}, ColorToRGB(clBtnFace)},
        {zcbtFlatShadow, {12, 15}, ColorToRGB(clBtnFace)},
        {zcbtAlwaysFlatRaised, {0, 3}, ColorToRGB(cl3DLight)},
        {zcbtAlwaysFlatRaised, {11, 14}, ColorToRGB(clBtnShadow)},
        {zcbtFlatRaised, {0, 3}, ColorToRGB(clWindow)},
        {zcbtAlwaysFlat, {0, 3}, ColorToRGB(clWindow)},
    };
    for (const Case& c : cases) {
        b.SetFrameStyle(c.style);
        EXPECT_EQ(at(b.render(), c.p.x(), c.p.y()), c.expected) << int(c.style) << " at " << c.p.x() << "," << c.p.y();
    }
}

TEST_F(CheckBoxTest, FocusFrameSurroundsTheCaption)
{
    box->setFocus();
    const QImage focused = box->render();
    // T = (17, 0, 97, 20); (18, 0) has x + y even and is inverted from the face colour.
    EXPECT_EQ(at(focused, 18, 0), RGBColor(15, 15, 15));
    // The box keeps the focus, so the pixel's return to the face colour is due to this switch
    // alone. The 15 above is 255 − 240, the face colour inverted.
    box->SetFocusFrame(false);
    EXPECT_EQ(at(box->render(), 18, 0), ColorToRGB(clBtnFace));
}
