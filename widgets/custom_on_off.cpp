/*
 * Turns mouse, keyboard and accelerator input into toggles of one Boolean, and paints the
 * background and focus frame around glyph hooks that are empty here. A mouse press arms the
 * control through fDown and fDraging, and the base class calls Click() on release, before
 * MouseUp(), so Click() still finds fDown set. The keyboard paths set fKeyBoard instead and call
 * Click() themselves. Each toggle ends in SetSwitchOn(), the one place where fOn changes and OnOn
 * or OnOff fires.
 */
#include "widgets/custom_on_off.h"

#include "widgets/caption.h"
#include "widgets/dither.h"
#include "widgets/set_if_changed.h"

#include <QKeyEvent>

namespace ondrel::widgets {

TzcCustomOnOff::TzcCustomOnOff(QWidget* parent) : DrawnControl(parent)
{
    setFocusPolicy(Qt::TabFocus);
    resize(89, 33);
    // The size must be set first, because the regions are computed from width() and height(). In a
    // constructor the virtual calls reach only this class's region makers, so a descendant with
    // its own shapes needs a later rebuild through Loaded(), a resize or a changed glyph
    // placement.
    BuildClickRegions();
}

void TzcCustomOnOff::SetSwitchOn(bool on)
{
    // Setting the current value again fires nothing. On a real change fOn is stored before the
    // event, so a handler already reads the new state.
    if (!SetIfChanged(fOn, on))
        return;
    update();
    if (fOn) {
        if (OnOn)
            OnOn(this);
    } else if (OnOff) {
        OnOff(this);
    }
}

void TzcCustomOnOff::SetGlyphAlign(TzcOnOffGraphPlacement placement)
{
    if (!SetIfChanged(fGlyphAlign, placement))
        return;
    BuildClickRegions();
    update();
}

void TzcCustomOnOff::SetBackColor(TColor color)
{
    if (SetIfChanged(fBackColor, color))
        update();
}

void TzcCustomOnOff::SetColor(TColor color)
{
    fColor = color;
    update();
}

void TzcCustomOnOff::SetAlignment(TAlignment align)
{
    if (SetIfChanged(fAlign, align))
        update();
}

void TzcCustomOnOff::SetHighLightColor(TColor color)
{
    if (SetIfChanged(fHigh, color))
        update();
}

void TzcCustomOnOff::SetShadowColor(TColor color)
{
    if (SetIfChanged(fShadow, color))
        update();
}

void TzcCustomOnOff::SetMultipleLines(bool on)
{
    fMulti = on;
    update();
}

void TzcCustomOnOff::SetWordWrap(bool on)
{
    fWordWrap = on;
    update();
}

void TzcCustomOnOff::SetShowTextPress(bool on)
{
    if (SetIfChanged(fShowPress, on))
        update();
}

void TzcCustomOnOff::SetHorzAlign(zbHorzAlign align)
{
    fHorzAlign = align;
    update();
}

void TzcCustomOnOff::SetSteelLook(bool on)
{
    fSteel = on;
    update();
}

void TzcCustomOnOff::SetUseFocusFrame(bool on)
{
    if (SetIfChanged(fFrame, on))
        update();
}

void TzcCustomOnOff::SetUseFocusBold(bool on)
{
    if (SetIfChanged(fBold, on))
        update();
}

void TzcCustomOnOff::BuildClickRegions()
{
    fOnReg = {};
    fOffReg = {};
    MakeOnRegion(fOnReg);
    MakeOffRegion(fOffReg);
}

void TzcCustomOnOff::MakeOnRegion(TPolygonRegion& region)
{
    // At the initial height of 33 the split lies at y = 33 / 2 = 16, the same value
    // MakeOffRegion() starts from, so the halves meet without a gap and the lower one gets the odd
    // row.
    region = TPolygonRegion::FromRect(TRect(0, 0, width(), height() / 2));
}

void TzcCustomOnOff::MakeOffRegion(TPolygonRegion& region)
{
    region = TPolygonRegion::FromRect(TRect(0, height() / 2, width(), height()));
}

// A descendant that overrides none of these shows just the background and the focus frame.
void TzcCustomOnOff::PaintDisabledGlyph(TCanvas&) {}
void TzcCustomOnOff::PaintOnGlyph(TCanvas&) {}
void TzcCustomOnOff::PaintOffGlyph(TCanvas&) {}

// render() does not call this; a glyph painter that wants a caption has to. The pressed shift of
// one pixel right and down is made on a copy of r.
void TzcCustomOnOff::PaintCaption(const TRect& r, TCanvas& canvas)
{
    canvas.Font = font();
    canvas.Font.setBold(hasFocus() && fBold);
    canvas.FontColor = FontColor();
    TRect box = r;
    if (isEnabled() && fDown && fShowPress)
        box.Offset(1, 1);
    DrawCaption(canvas, box, Caption(), CaptionFormat{fHorzAlign, fMulti, fWordWrap, fAlign}, isEnabled());
}

QImage TzcCustomOnOff::render()
{
    // A QImage with a zero side is null and cannot be painted on, hence the minimum of one pixel.
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.Brush = TBrush{fBackColor, bsSolid, fSteel ? DitherPattern() : QImage()};
    canvas.Pen.Width = 1;
    canvas.FillRect(TRect(0, 0, width(), height()));
    // The dither belongs to the background alone; left in the brush, it would also fill whatever
    // the glyph painters draw.
    canvas.Brush.Bitmap = QImage();
    if (!isEnabled())
        PaintDisabledGlyph(canvas);
    else if (fOn)
        PaintOnGlyph(canvas);
    else
        PaintOffGlyph(canvas);
    if (hasFocus() && isEnabled() && fFrame)
        canvas.DrawFocusRect(TRect(0, 0, width(), height()));
    return image;
}

void TzcCustomOnOff::Click()
{
    // Neither flag is set when the press fell in the region of the current state, or when the
    // mouse was dragged outside, so such a release changes nothing and OnClick stays silent.
    if (!fDown && !fKeyBoard)
        return;
    // All three flags are cleared before any handler runs, so OnOn, OnOff and OnClick see a
    // released control, and a stale fKeyBoard cannot let a later click through.
    fKeyBoard = false;
    fDown = false;
    fDraging = false;
    SetSwitchOn(!fOn);
    DrawnControl::Click();
}

void TzcCustomOnOff::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    DrawnControl::MouseDown(button, shift, x, y);
    if (button != Qt::LeftButton || !isEnabled() || !insideClient(x, y))
        return;
    // Only the half that would change the state reacts: while the switch is on, a press in the on
    // region neither arms the control nor takes the focus.
    const TPolygonRegion& opposite = fOn ? fOffReg : fOnReg;
    if (!opposite.Contains(x, y))
        return;
    if (!fDown) {
        // The focus policy is Tab only, so Qt does not move the focus on a press and it has to be
        // done here.
        setFocus(Qt::MouseFocusReason);
        fDown = true;
        repaint();
    }
    fDraging = true;
}

void TzcCustomOnOff::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    if (fDraging) {
        // While fDraging is set, fDown follows the pointer: leaving the control disarms the click,
        // coming back before the release arms it again.
        const bool inside = insideClient(x, y);
        if (inside != fDown) {
            fDown = inside;
            repaint();
        }
    }
    DrawnControl::MouseMove(buttons, shift, x, y);
}

void TzcCustomOnOff::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    DrawnControl::MouseUp(button, shift, x, y);
    // After a completed click, Click() has already cleared fDraging; this handles a drag that
    // ended without one.
    if (fDraging) {
        fDown = false;
        fDraging = false;
        repaint();
    }
}

void TzcCustomOnOff::MouseEnter()
{
    if (fAutoFocus && !hasFocus() && CanFocus())
        setFocus(Qt::MouseFocusReason);
    DrawnControl::MouseEnter();
}

void TzcCustomOnOff::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Space only arms the control and the toggle waits for the key release. The test on fDown
        // also swallows auto-repeated presses. Clearing fDraging marks the press as coming from
        // the keyboard.
        if (!fDown) {
            setFocus(Qt::OtherFocusReason);
            fDraging = false;
            fDown = true;
            repaint();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (hasFocus() && CanFocus()) {
            fKeyBoard = true;
            Click();
            return;
        }
        break;
    default:
        break;
    }
    DrawnControl::keyPressEvent(event);
}

void TzcCustomOnOff::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        DrawnControl::keyReleaseEvent(event);
        return;
    }
    // Auto-repeat sends release and press pairs while the key stays down: not a release.
    if (event->isAutoRepeat())
        return;
    // A space release during a mouse drag must not toggle, hence the test on fDraging. If the
    // focus left while the key was down, fDown is already false and nothing happens. fKeyBoard
    // then carries the toggle past the guard in Click().
    if (fDown && !fDraging) {
        fDown = false;
        fKeyBoard = true;
        Click();
    }
}

bool TzcCustomOnOff::DialogChar(QChar ch)
{
    if (!IsAccel(ch, Caption()) || !CanFocus())
        return false;
    // The accelerator toggles at once and leaves the focus where it is.
    fKeyBoard = true;
    Click();
    return true;
}

void TzcCustomOnOff::focusInEvent(QFocusEvent* event)
{
    DrawnControl::focusInEvent(event);
    update();
}

void TzcCustomOnOff::focusOutEvent(QFocusEvent* event)
{
    // The matching key release would go to another widget, so the press is dropped here rather
    // than left armed.
    fDown = false;
    fDraging = false;
    DrawnControl::focusOutEvent(event);
    update();
}

void TzcCustomOnOff::changeEvent(QEvent* event)
{
    DrawnControl::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::FontChange:
        update();
        break;
    default:
        break;
    }
}

void TzcCustomOnOff::resizeEvent(QResizeEvent* event)
{
    DrawnControl::resizeEvent(event);
    BuildClickRegions();
}

} // namespace ondrel::widgets
