/*
 * Shows a lamp that is lit, dark, blinking or pulsing. Blink ticks, pulses and outside calls
 * change the state through setLit, which repaints and then notifies the owner. One timer serves
 * blinking and pulses, and fTimerUse tells its tick which of the two is running. Owner handlers
 * may destroy the lamp during a tick, so code that runs after a notification must not touch
 * members unchecked. render draws the picture in layers, with sizes counted in a unit derived from
 * the width.
 */
#include "widgets/led.h"

#include "widgets/dither.h"
#include "widgets/parent_color.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <limits>

namespace ondrel::widgets {

namespace {

struct LampColors {
    TColor lit;
    TColor dark;
};

// By LedColorType; lctUser starts from red and asks its owner.
constexpr std::array<LampColors, 9> kLampColors = {{
    {RGBColor(255, 0, 0), RGBColor(128, 0, 0)},
    {RGBColor(0, 0, 255), RGBColor(0, 0, 128)},
    {RGBColor(0, 255, 0), RGBColor(0, 128, 0)},
    {RGBColor(255, 255, 0), RGBColor(128, 128, 0)},
    {RGBColor(255, 0, 255), RGBColor(128, 0, 128)},
    {RGBColor(192, 192, 192), RGBColor(0, 0, 0)},
    {RGBColor(0, 255, 255), RGBColor(0, 128, 128)},
    {RGBColor(255, 255, 255), RGBColor(128, 128, 128)},
    {RGBColor(255, 0, 0), RGBColor(128, 0, 0)},
}};

const LampColors& lampColors(LedColorType color)
{
    // A value beyond the table falls back to its last entry, the one for lctUser.
    return kLampColors[std::min<size_t>(color, kLampColors.size() - 1)];
}

} // namespace

TzLed::TzLed(QWidget* parent) : DrawnControl(parent)
{
    resize(17, 17);
}

TzLed::~TzLed()
{
    if (!fTimer)
        return;
    fTimer->stop();
    if (fInTick) {
        // Freed by a handler inside the timer's own tick: the timer goes once its tick has returned.
        fTimer->setParent(nullptr);
        // It was detached from the lamp first, because QObject's destructor deletes remaining
        // children and would destroy the timer in the middle of its own signal.
        fTimer->deleteLater();
    } else {
        delete fTimer;
    }
}

void TzLed::SetSteelLook(bool on)
{
    fSteel = on;
    update();
}

void TzLed::SetLedStyle(LedStyleType style)
{
    if (style == fStyle)
        return;
    fStyle = style;
    update();
}

void TzLed::SetLEDColor(LedColorType color)
{
    fLEDColor = color;
    repaint();
}

void TzLed::setLit(bool lit)
{
    // Setting the present state again neither repaints nor fires OnChange.
    if (lit == fLEDON)
        return;
    fLEDON = lit;
    repaint();
    // Last, so that a handler may free the lamp.
    if (OnChange)
        OnChange(this);
}

void TzLed::SetBlink(bool on)
{
    if (on == fIsBlink)
        return;
    // This also cuts short a pulse under way. The lit state is not changed here, so the lamp keeps
    // whatever state the pulse or the last toggle left.
    stopTimer();
    fIsBlink = on;
    if (on)
        armTimer(fInterval, TimerUse::Blink);
    repaint();
}

void TzLed::SetBlinkInterval(int interval)
{
    if (interval == fInterval)
        return;
    fInterval = interval;
    // Only the blinking is restarted: a pulse under way keeps its own time and still ends.
    if (fIsBlink) {
        stopTimer();
        armTimer(fInterval, TimerUse::Blink);
    }
    repaint();
}

void TzLed::Pulse(uint32_t Duration)
{
    if (fIsBlink)
        return;
    // The product is formed in 64 bits and limited to what the timer's int can hold: 30,000,000
    // tenths would be 3,000,000,000 ms and become 2,147,483,647.
    const uint64_t ms = uint64_t(Duration) * 100;
    armTimer(int(std::min<uint64_t>(ms, uint64_t(std::numeric_limits<int>::max()))), TimerUse::Pulse);
    // Lighting comes after arming, because OnChange may free the lamp. If the lamp is already lit,
    // just the timer restarts and no event fires.
    setLit(true);
}

void TzLed::Flash()
{
    Pulse(5);
}

bool TzLed::TimerActive() const
{
    return fTimer && fTimer->isActive();
}

void TzLed::DoBlink()
{
    setLit(!fLEDON);
}

// A QTimer repeats by default, so the pulse has to stop it explicitly or it would tick again after
// the same duration.
void TzLed::EndPulse()
{
    // The timer stops before the lamp goes dark, so a handler of that change may start a new pulse.
    stopTimer();
    setLit(false);
}

void TzLed::armTimer(int interval, TimerUse use)
{
    if (!fTimer) {
        fTimer = new QTimer(this);
        // Connected once, when the timer is created; the use is looked up at each tick, so
        // switching between blinking and pulses needs no new connection.
        connect(fTimer, &QTimer::timeout, this, [this] {
            // Becomes null if a handler destroys the lamp during the tick; fInTick may then no
            // longer be written.
            const QPointer<TzLed> self(this);
            fInTick = true;
            if (fTimerUse == TimerUse::Blink)
                DoBlink();
            else
                EndPulse();
            if (self)
                fInTick = false;
        });
    }
    // Stopping comes before the early return below, so an interval of 0 also halts blinking that
    // was already running.
    fTimer->stop();
    fTimerUse = use;
    // Blinking with no interval does not toggle; a pulse of no duration ends at the next pass of the
    // event loop.
    if (use == TimerUse::Blink && interval <= 0)
        return;
    fTimer->setInterval(std::max(interval, 0));
    fTimer->start();
}

void TzLed::stopTimer()
{
    if (fTimer)
        fTimer->stop();
}

int TzLed::Unit(int width)
{
    // A width of 17 gives 1, 40 gives 2, and 102 or more gives 6; narrower lamps still get 1, so
    // pens and insets never shrink to nothing.
    return std::clamp(width / 17, 1, 6);
}

TColor TzLed::LitColor(LedColorType color)
{
    return lampColors(color).lit;
}

TColor TzLed::DarkColor(LedColorType color)
{
    return lampColors(color).dark;
}

TColor TzLed::LampColor()
{
    TColor color = fLEDON ? LitColor(fLEDColor) : DarkColor(fLEDColor);
    if (fLEDColor == lctUser) {
        // The event is chosen by the present state, and color already holds the table value, which
        // stands if no handler is set or the handler leaves it alone.
        const zcGetColor& ask = fLEDON ? OnGetOnColor : OnGetOffColor;
        if (ask)
            ask(this, color);
    }
    return color;
}

QImage TzLed::render()
{
    const int W = width();
    const int H = height();
    // At least one pixel each way, since a QImage of size 0 is null and could not be drawn on.
    QImage image(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    TCanvas canvas(&image);
    const int V = Unit(W);

    if (fSteel)
        canvas.Brush = TBrush{clSilver, bsSolid, DitherPattern()};
    else
        canvas.Brush = TBrush{ParentColor(this), bsSolid, {}};
    // The ground covers the whole image first, because the round styles leave the corners
    // uncovered.
    canvas.FillRect(TRect(0, 0, W, H));

    const TColor lamp = LampColor();
    canvas.Brush = TBrush{lamp, bsSolid, {}};
    canvas.Pen = TPen{clBlack, V};
    switch (fStyle) {
    case lstRound:
        paintRound(canvas, V);
        paintReflections(canvas, V);
        break;
    case lstSimpleRound:
        canvas.Ellipse(TRect(0, 0, W, H));
        paintReflections(canvas, V);
        break;
    case lstSquare:
        paintSquare(canvas, lamp, V);
        break;
    }
    return image;
}

// The rings are nested ellipses, each V further in: at a width of 34 the unit is 2 and they start
// at 0, 2 and 4. The order matters, as later ones are drawn over earlier ones.
void TzLed::paintRound(TCanvas& canvas, int V) const
{
    const int W = width();
    const int H = height();
    canvas.Ellipse(TRect(0, 0, W, H));
    const TRect bezel(V, V, W - V, H - V);
    canvas.Pen.Color = clSilver;
    canvas.Ellipse(bezel);
    // The lower right half of the bezel lies in shadow.
    canvas.Pen.Color = clGray;
    canvas.Arc(bezel, QPoint(V, H - V), QPoint(W - V, V));
    canvas.Pen.Color = clBlack;
    canvas.Ellipse(TRect(2 * V, 2 * V, W - 2 * V, H - 2 * V));
    // Four marks on the bezel: top, bottom, left, right.
    const int cx = W / 2;
    const int cy = H / 2;
    // The order of the two points picks the short way round, from right to left at the top;
    // swapped, the arc would take the rest of the circle.
    canvas.Arc(bezel, QPoint(cx + 3 * V, V), QPoint(cx - 3 * V, V));
    canvas.Arc(bezel, QPoint(cx - 3 * V, H - V), QPoint(cx + 3 * V, H - V));
    canvas.Arc(bezel, QPoint(V, cy - 3 * V), QPoint(V, cy + 3 * V));
    canvas.Arc(bezel, QPoint(W - V, cy + 3 * V), QPoint(W - V, cy - 3 * V));
}

void TzLed::paintReflections(TCanvas& canvas, int V) const
{
    const int W = width();
    const int H = height();
    const TRect glass(4 * V, 4 * V, W - 4 * V, H - 4 * V);
    // Half a unit wide, but never 0: a unit of 1 would otherwise give V / 2 = 0.
    canvas.Pen = TPen{clGray, std::max(V / 2, 1)};
    canvas.Arc(glass, QPoint(W - 4 * V, H - 2 * V), QPoint(W - 4 * V, H - 9 * V));
    canvas.Pen.Color = clWhite;
    canvas.Arc(glass, QPoint(8 * V, 0), QPoint(7 * V, 9 * V));
    canvas.Pen.Color = clSilver;
    // Drawn over the white arc from the same starting point but ending sooner, which leaves the
    // last stretch white.
    canvas.Arc(glass, QPoint(8 * V, 0), QPoint(7 * V, 8 * V));
}

void TzLed::paintSquare(TCanvas& canvas, TColor lamp, int V) const
{
    const int W = width();
    const int H = height();
    canvas.Brush = TBrush{lamp, bsSolid, {}};
    canvas.FillRect(TRect(0, 0, W, H));
    // Two black frames enclose a bevel, light at the upper left and dark at the lower right. At 17
    // × 17 the outer frame runs from 0 to 16 and the inner from 2 to 14, with the silver line at 1
    // and the grey one at 15 between them.
    canvas.Polyline({{V - 1, V - 1}, {W - 1, V - 1}, {W - 1, H - 1}, {V - 1, H - 1}, {V - 1, V - 1}});
    canvas.Polyline({{3 * V - 1, 3 * V - 1},
                     {W - 1 - 2 * V, 3 * V - 1},
                     {W - 1 - 2 * V, H - 1 - 2 * V},
                     {3 * V - 1, H - 1 - 2 * V},
                     {3 * V - 1, 3 * V - 1}});
    canvas.Pen.Color = clSilver;
    canvas.Polyline({{2 * V - 1, H - V - 1}, {2 * V - 1, 2 * V - 1}, {W - 2 * V + 1, 2 * V - 1}});
    canvas.Pen.Color = clGray;
    canvas.Polyline({{W - V - 1, 3 * V - 1}, {W - V - 1, H - V - 1}, {2 * V - 1, H - V - 1}});
    // Small blocks inside the inner frame stand for the reflections: two grey ones at the lower
    // right, then a white and a silver one at the upper left.
    canvas.Brush.Color = clGray;
    canvas.FillRect(TRect(W - 6 * V, H - 5 * V, W - 4 * V, H - 4 * V));
    canvas.FillRect(TRect(W - 9 * V, H - 5 * V, W - 7 * V, H - 4 * V));
    canvas.Brush.Color = clWhite;
    canvas.FillRect(TRect(4 * V, 4 * V, 6 * V, 5 * V));
    canvas.Brush.Color = clSilver;
    canvas.FillRect(TRect(7 * V, 4 * V, 9 * V, 5 * V));
}

} // namespace ondrel::widgets
