// The lamp: the drawing unit, the colours per state, style and owner, the background, and the events of
// the lit state, blinking and pulses (handlers called directly, or short timers waited for).
#include "widgets/led.h"
#include "widgets/move_panel.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace ondrel::widgets;

namespace {

TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// Exposes the timer handlers, as a tick would call them.
class TickedLed : public TzLed {
public:
    using TzLed::DoBlink;
    using TzLed::EndPulse;
    using TzLed::TzLed;
};

// Gives each event test a lamp of its own with a counter on OnChange. The tests call the tick
// handlers themselves where they can, so most of them do not depend on timing.
class LedEvents : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler is set before the test body runs, so changes counts from the first call. It
        // also checks that the lamp passes itself as the sender.
        led.OnChange = [this](QWidget* sender) {
            EXPECT_EQ(sender, &led);
            ++changes;
        };
    }

    TickedLed led;
    int changes = 0;
};

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so only a failing
// test takes this long.
constexpr int kWaitMs = 5000;

} // namespace

TEST(Led, NewLampHasTheDocumentedDefaults)
{
    TzLed led;
    EXPECT_EQ(led.size(), QSize(17, 17));
    EXPECT_FALSE(led.SteelLook());
    EXPECT_EQ(led.LedStyle(), lstRound);
    EXPECT_EQ(led.LEDColor(), lctRed);
    EXPECT_FALSE(led.isLit());
    EXPECT_FALSE(led.Blink());
    EXPECT_EQ(led.BlinkInterval(), 500);
    EXPECT_FALSE(led.TimerActive());
    EXPECT_TRUE(led.isEnabled()) << "the lit state leaves the widget's enabled state alone";
}

TEST(Led, UnitFollowsTheWidthUpToSix)
{
    // The outline is drawn with a pen of the unit's width, centred on the lamp's edge, so half of it
    // shows on the middle row of a simple lamp.
    struct Case {
        int width, unit, outlinePixels;
    };
    // The unit is the width divided by 17, whole, kept within 1 to 6: 33 / 17 gives 1, 34 / 17
    // gives 2, and 120 / 17 = 7 is held at 6. The pairs 33 and 34, 102 and 120 sit at the steps.
    const Case cases[] = {{10, 1, 1}, {17, 1, 1}, {33, 1, 1}, {34, 2, 1}, {102, 6, 3}, {120, 6, 3}, {240, 6, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(TzLed::Unit(c.width), c.unit) << c.width;
        TzLed led;
        led.resize(c.width, c.width);
        led.SetLedStyle(lstSimpleRound);
        led.SetLEDColor(lctGreen);
        const QImage image = led.render();
        const int row = c.width / 2;
        int black = 0;
        // Counts black pixels inwards from the left edge. The dark green of an unlit lamp ends the
        // loop, so the lamp colour chosen here must not itself be black.
        while (at(image, black, row) == clBlack)
            ++black;
        EXPECT_EQ(black, c.outlinePixels) << c.width;
        // The lamp colour has to follow the outline directly: the simple style has no bezel in
        // between.
        EXPECT_EQ(at(image, black, row), RGBColor(0, 128, 0)) << c.width;
    }
    // Drawing measures are multiples of the unit, so it must stay at 1 or more even without any
    // width.
    EXPECT_EQ(TzLed::Unit(0), 1);
}

TEST(Led, CentreShowsTheLampColourOfEveryStyleAndState)
{
    struct Case {
        LedColorType color;
        TColor lit, dark;
    };
    // The dark shade is about half the lit one, except for grey, which goes to black. lctUser has
    // no handlers here and falls back to the red pair.
    const Case cases[] = {
        {lctRed, RGBColor(255, 0, 0), RGBColor(128, 0, 0)},
        {lctBlue, RGBColor(0, 0, 255), RGBColor(0, 0, 128)},
        {lctGreen, RGBColor(0, 255, 0), RGBColor(0, 128, 0)},
        {lctyellow, RGBColor(255, 255, 0), RGBColor(128, 128, 0)},
        {lctMangenta, RGBColor(255, 0, 255), RGBColor(128, 0, 128)},
        {lctGrey, RGBColor(192, 192, 192), RGBColor(0, 0, 0)},
        {lctCyan, RGBColor(0, 255, 255), RGBColor(0, 128, 128)},
        {lctWhite, RGBColor(255, 255, 255), RGBColor(128, 128, 128)},
        {lctUser, RGBColor(255, 0, 0), RGBColor(128, 0, 0)},
    };
    // One lamp runs through all styles and colours, so this also shows that nothing is left over
    // from the previous setting. Pixel (8, 8) is the middle of the default 17 × 17.
    TzLed led;
    for (LedStyleType style : {lstRound, lstSquare, lstSimpleRound}) {
        led.SetLedStyle(style);
        for (const Case& c : cases) {
            led.SetLEDColor(c.color);
            led.setLit(true);
            EXPECT_EQ(at(led.render(), 8, 8), c.lit) << "style " << int(style) << " colour " << int(c.color);
            led.setLit(false);
            EXPECT_EQ(at(led.render(), 8, 8), c.dark) << "style " << int(style) << " colour " << int(c.color);
        }
    }
}

TEST(Led, UserColourComesFromTheOwnersEvents)
{
    TzLed led;
    led.SetLEDColor(lctUser);
    int onAsked = 0;
    int offAsked = 0;
    led.OnGetOnColor = [&](QWidget*, TColor& color) {
        ++onAsked;
        // The colour arrives holding the default, and the handler may overwrite it; a handler that
        // leaves it alone keeps the red.
        EXPECT_EQ(color, RGBColor(255, 0, 0));
        color = clNavy;
    };
    led.OnGetOffColor = [&](QWidget*, TColor& color) {
        ++offAsked;
        EXPECT_EQ(color, RGBColor(128, 0, 0));
        color = clOlive;
    };
    EXPECT_EQ(at(led.render(), 8, 8), clOlive);
    led.setLit(true);
    EXPECT_EQ(at(led.render(), 8, 8), clNavy);
    // One request per rendering, and only for the state being drawn: the dark picture asked for
    // the off colour, the lit one for the on colour.
    EXPECT_EQ(onAsked, 1);
    EXPECT_EQ(offAsked, 1);

    // Other colours never ask.
    led.SetLEDColor(lctCyan);
    EXPECT_EQ(at(led.render(), 8, 8), RGBColor(0, 255, 255));
    EXPECT_EQ(onAsked, 1);
}

TEST(Led, RoundLampHasBezelShadowMarksAndReflections)
{
    TzLed led;
    led.SetLEDColor(lctGreen);
    led.setLit(true);
    const QImage image = led.render();
    struct Case {
        int x, y;
        TColor expected;
        const char* what;
    };
    // At 17 pixels the unit is 1, so these positions are pixels and units at once. Light comes
    // from the upper left: (3, 3) is silver, while the opposite point (13, 13) is grey.
    const Case cases[] = {
        {8, 8, clLime, "lamp"},
        {8, 0, clBlack, "outer rim"},
        {3, 3, clSilver, "lit bezel, upper left"},
        {13, 13, clGray, "bezel in shadow, lower right"},
        {8, 1, clBlack, "bezel mark at the top"},
        {1, 8, clBlack, "bezel mark on the left"},
        {4, 8, clWhite, "white reflection on the left"},
        {5, 5, clSilver, "silver reflection, upper left"},
        {12, 10, clGray, "grey reflection, lower right"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(image, c.x, c.y), c.expected) << c.what;
}

TEST(Led, SquareLampFramesAreEvenOnEverySideForEveryUnit)
{
    // Across a square lamp 17 units wide, clear of its reflections (the middle row, the column 6 units
    // in): the outer frame, the silver (upper left) or grey (lower right) bevel and the inner frame are
    // one unit each, on both sides alike.
    for (int V = 1; V <= 6; ++V) {
        const int W = 17 * V;
        TzLed led;
        led.resize(W, W);
        led.SetLedStyle(lstSquare);
        led.setLit(true);
        const QImage image = led.render();
        // The order of the tests matters, as each range includes the ones outside it. For V = 1
        // the 17 pixels are black, silver, black, eleven of red, black, grey, black.
        auto expected = [&](int i) -> TColor {
            if (i < V || i >= W - V)
                return clBlack;
            if (i < 2 * V)
                return clSilver;
            if (i >= W - 2 * V)
                return clGray;
            if (i < 3 * V || i >= W - 3 * V)
                return clBlack;
            return RGBColor(255, 0, 0);
        };
        const int row = W / 2;
        const int column = 6 * V;
        for (int i = 0; i < W; ++i) {
            // The same function serves both directions, so the frame must be symmetrical about the
            // diagonal as well as even in width.
            ASSERT_EQ(at(image, i, row), expected(i)) << "V " << V << " column " << i;
            ASSERT_EQ(at(image, column, i), expected(i)) << "V " << V << " row " << i;
        }
    }
}

TEST(Led, BackgroundIsSteelOrTheParentsColour)
{
    TzMovePanel panel;
    panel.SetColor(clNavy);
    // The panel owns the lamp and deletes it at the end of the test, which is why there is no
    // delete here. Pixel (0, 0) lies outside the round lamp and so shows the background.
    auto* onPanel = new TzLed(&panel);
    EXPECT_EQ(at(onPanel->render(), 0, 0), clNavy);
    onPanel->SetSteelLook(true);
    const QImage steel = onPanel->render();
    // The steel look replaces the panel's colour altogether. Silver and white are checked near
    // both upper corners, so the texture has to reach the right edge too.
    EXPECT_EQ(at(steel, 0, 0), clSilver);
    EXPECT_EQ(at(steel, 1, 1), clWhite);
    EXPECT_EQ(at(steel, 16, 0), clSilver);
    EXPECT_EQ(at(steel, 15, 1), clWhite);

    QWidget plain;
    QPalette palette = plain.palette();
    // A parent that is no panel gives its colour through the Window role of its palette.
    palette.setColor(QPalette::Window, QColor(10, 20, 30));
    plain.setPalette(palette);
    auto* onPlain = new TzLed(&plain);
    EXPECT_EQ(at(onPlain->render(), 0, 0), RGBColor(10, 20, 30));

    TzLed alone;
    // Without a parent the system button face is used, resolved to an actual colour before
    // comparing.
    EXPECT_EQ(at(alone.render(), 16, 16), ColorToRGB(clBtnFace));
}

TEST_F(LedEvents, OnChangeOnlyWhenTheLitStateChanges)
{
    led.setLit(false);
    EXPECT_EQ(changes, 0);
    led.setLit(true);
    led.setLit(true);
    EXPECT_EQ(changes, 1);
    // Neither a new colour nor a new look counts as a change of the lit state, even though the
    // lamp is drawn differently.
    led.SetLEDColor(lctBlue);
    led.SetLEDColor(lctBlue);
    led.SetSteelLook(true);
    led.SetLedStyle(lstSquare);
    EXPECT_EQ(changes, 1);
    led.setLit(false);
    EXPECT_EQ(changes, 2);
}

TEST_F(LedEvents, FlashLightsThenTheEndOfThePulseDarkens)
{
    led.Flash();
    EXPECT_TRUE(led.isLit());
    EXPECT_TRUE(led.TimerActive());
    EXPECT_EQ(changes, 1);
    // Called directly in place of the timer. It has to stop the timer as well as darken the lamp,
    // or the pulse would end again later.
    led.EndPulse();
    EXPECT_FALSE(led.isLit());
    EXPECT_FALSE(led.TimerActive());
    EXPECT_EQ(changes, 2);
}

TEST_F(LedEvents, PulseEndsOnItsOwnTimer)
{
    led.Pulse(1);
    EXPECT_TRUE(led.isLit());
    // Here the timer has to do the work: the wait runs the event loop until the 1 ms pulse is
    // over. Two changes mean lit once and dark once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !led.isLit(); }, kWaitMs));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(led.TimerActive());
}

TEST_F(LedEvents, FlashWhileBlinkingDoesNothing)
{
    led.SetBlink(true);
    led.Flash();
    // Blinking owns the lit state, so Flash neither lights the lamp nor takes over the running
    // timer.
    EXPECT_FALSE(led.isLit());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(led.TimerActive());
}

TEST_F(LedEvents, BlinkTogglesOnEveryTick)
{
    led.SetBlink(true);
    EXPECT_TRUE(led.TimerActive());
    led.DoBlink();
    EXPECT_TRUE(led.isLit());
    led.DoBlink();
    EXPECT_FALSE(led.isLit());
    EXPECT_EQ(changes, 2);

    led.SetBlinkInterval(5);
    // Two changes came from the direct calls, so reaching six needs at least four real ticks.
    EXPECT_TRUE(QTest::qWaitFor([this] { return changes >= 6; }, kWaitMs));
    led.SetBlink(false);
    EXPECT_FALSE(led.TimerActive());
    const int after = changes;
    // Six intervals of 5 ms, long enough for a timer still running to show itself.
    QTest::qWait(30);
    EXPECT_EQ(changes, after) << "no toggles once blinking stopped";
}

TEST_F(LedEvents, BlinkWithoutIntervalDoesNotToggle)
{
    led.SetBlinkInterval(0);
    led.SetBlink(true);
    // An interval of 0 would mean a timer firing without pause, so none is started. Blinking stays
    // switched on, though: the later interval of 20 starts the timer without another SetBlink.
    EXPECT_FALSE(led.TimerActive());
    led.SetBlinkInterval(20);
    EXPECT_TRUE(led.TimerActive());
}

TEST_F(LedEvents, StartingBlinkingTakesOverAPulse)
{
    led.Flash();
    led.SetBlink(true);
    // Switching to blinking keeps the lamp as the pulse left it. The next tick toggles it dark,
    // and the timer goes on, where the end of a pulse would have stopped it.
    EXPECT_TRUE(led.isLit());
    led.DoBlink();
    EXPECT_FALSE(led.isLit());
    EXPECT_TRUE(led.TimerActive());
}

TEST_F(LedEvents, ChangingTheBlinkIntervalLeavesAPulseToEnd)
{
    led.Pulse(1);
    // The new interval is for blinking only; it must neither cancel the pulse under way nor leave
    // the lamp lit for good.
    led.SetBlinkInterval(100);
    EXPECT_TRUE(led.TimerActive());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !led.isLit(); }, kWaitMs));
}

TEST_F(LedEvents, APulseStartedWhenThePulseEndsRunsItsCourse)
{
    bool again = true;
    // Replaces the fixture's handler, so it has to count for itself. The flag allows one restart
    // only; without it every end of a pulse would begin another.
    led.OnChange = [&](QWidget*) {
        ++changes;
        if (!led.isLit() && again) {
            again = false;
            led.Flash();
        }
    };
    led.Flash();
    // Darkening calls the handler, which starts a new pulse before EndPulse returns. The old timer
    // must therefore be stopped before the lamp goes dark; stopping it afterwards would end the
    // new pulse's timer. The four changes are lit, dark, lit, dark.
    led.EndPulse();
    EXPECT_TRUE(led.isLit());
    EXPECT_TRUE(led.TimerActive());
    led.EndPulse();
    EXPECT_FALSE(led.isLit());
    EXPECT_EQ(changes, 4);
}

TEST(Led, LampFreedInsideItsOwnPulseTick)
{
    auto* led = new TzLed;
    QPointer<TzLed> alive(led);
    // Pulse first reports the lamp as lit, which the handler lets pass. It deletes the lamp on the
    // second report, from inside the tick, so the lamp may not touch its members once OnChange
    // returns.
    led->OnChange = [led](QWidget*) {
        if (!led->isLit())
            delete led;
    };
    led->Pulse(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kWaitMs));
    // Lets the event loop run on after the deletion, so that anything still queued for the lamp
    // would arrive now.
    QTest::qWait(10);
}

TEST(Led, LampFreedInsideItsOwnBlinkTick)
{
    auto* led = new TzLed;
    QPointer<TzLed> alive(led);
    // Deletes at the very first change. SetBlink must therefore not toggle the lamp itself, only
    // the first tick may; otherwise the lamp would be gone while SetBlink is still running.
    led->OnChange = [led](QWidget*) { delete led; };
    led->SetBlinkInterval(1);
    led->SetBlink(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kWaitMs));
    QTest::qWait(10);
}
