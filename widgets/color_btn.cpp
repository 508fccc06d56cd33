/*
 * Runs a push button that paints its own face, bevel and caption and can close the dialog it
 * stands in. Mouse, keyboard and focus handlers share a few flags: fDown for the pressed look,
 * fDraging for a mouse press in progress, fMouseInCtrl for the hover of a flat button and fActive
 * for answering Enter. render() turns these flags into an image, so a handler changes them first
 * and then asks for a repaint. Space release, Enter, Escape and the accelerator all go through
 * Click(), which resets the press before it touches the dialog.
 */
#include "widgets/color_btn.h"

#include "widgets/caption.h"
#include "widgets/dialog_keys.h"

#include <QDialog>
#include <QKeyEvent>

namespace ondrel::widgets {

TzColorBtn::TzColorBtn(QWidget* parent) : DrawnControl(parent)
{
    setFocusPolicy(Qt::TabFocus);
    resize(89, 33);
    fActive = fDefault;
}

void TzColorBtn::SetShowFocus(bool on)
{
    fShowFocusRect = on;
    update();
}

void TzColorBtn::SetDefaultLook(TzcDefLook look)
{
    if (look == fDeflook)
        return;
    fDeflook = look;
    update();
}

void TzColorBtn::SetFlat(bool on)
{
    if (on == fFlat)
        return;
    fFlat = on;
    // Must follow the assignment, because ResyncHover() does nothing unless fFlat is set.
    ResyncHover();
    update();
}

void TzColorBtn::SetHorzAlign(zbHorzAlign align)
{
    fHorzAlign = align;
    update();
}

void TzColorBtn::SetMultipleLines(bool on)
{
    fMulti = on;
    update();
}

void TzColorBtn::SetWordWrap(bool on)
{
    fWordWrap = on;
    update();
}

void TzColorBtn::SetAlignment(TAlignment align)
{
    if (align == fAlign)
        return;
    fAlign = align;
    update();
}

void TzColorBtn::SetDefault(bool on)
{
    // Without a router for the window, fActive keeps its old value until the next FocusChanged().
    fDefault = on;
    // Every button of the window recomputes whether it answers Enter.
    if (auto* router = DialogKeyRouter::ForWindow(window()))
        router->BroadcastFocusChanged(window()->focusWidget());
}

void TzColorBtn::SetColor(TColor color)
{
    fColor = color;
    update();
}

void TzColorBtn::SetHighLightColor(TColor color)
{
    if (color == fHigh)
        return;
    fHigh = color;
    update();
}

void TzColorBtn::SetShadowColor(TColor color)
{
    if (color == fShadow)
        return;
    fShadow = color;
    update();
}

// Does nothing here; FocusChanged() calls it with the new fActive each time the focus moves.
void TzColorBtn::ApplyDefaultStyle(bool) {}

// The unnamed argument tells whether the button is down. This face looks the same either way;
// render() shows the press through the bevel and the shifted caption.
void TzColorBtn::PaintFace(TCanvas& canvas, int)
{
    canvas.Brush.Color = fColor;
    canvas.Pen.Width = 1;
    canvas.FillRect(TRect(0, 0, width(), height()));
}

QImage TzColorBtn::render()
{
    // At least 1 × 1, since a QImage with a zero side is null and cannot be painted on.
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas canvas(&image);
    const int W1 = width() - 1;
    const int H1 = height() - 1;
    const bool focused = hasFocus();
    // f is 1 when the black outer frame is due. It insets the bevel by a pixel to make room: at
    // the default width of 89 the bevel then runs from column 1 to 87 instead of 0 to 88.
    const int f = (fDeflook == dlFrame && (focused || fDefault)) ? 1 : 0;

    PaintFace(canvas, fDown ? 1 : 0);

    // A flat button shows its bevel only when hovered or pressed. The enabled test is needed
    // because fMouseInCtrl can stay set when the button is disabled under the pointer.
    if (!fFlat || (fMouseInCtrl && isEnabled()) || fDraging || fDown) {
        canvas.Pen = TPen{fShadow, 1};
        canvas.Polyline({{f, H1 - f}, {f, f}, {W1 - f, f}});
        canvas.Polyline({{W1 - 1 - f, f + 1}, {W1 - 1 - f, H1 - 1 - f}, {f, H1 - 1 - f}});
        // Pressing swaps the highlight and black edges, so the light seems to come from the other
        // side and the face looks sunken.
        canvas.Pen = TPen{fDown ? clBlack : fHigh, 1};
        canvas.Polyline({{f + 1, H1 - f}, {f + 1, f + 1}, {W1 - f, f + 1}});
        canvas.Pen = TPen{fDown ? fHigh : clBlack, 1};
        canvas.Polyline({{W1 - f, f}, {W1 - f, H1 - f}, {f, H1 - f}});
    }
    if (f == 1) {
        canvas.Pen = TPen{clBlack, 1};
        canvas.Polyline({{0, 0}, {W1, 0}, {W1, H1}, {0, H1}, {0, 0}});
    }

    TRect textRect(5, 5, W1 - 4, H1 - 4);
    canvas.Font = font();
    canvas.Font.setBold(fDeflook == dlBold && (focused || fDefault));
    canvas.FontColor = FontColor();
    if (isEnabled() && fDown)
        textRect.Offset(1, 1);
    DrawCaption(canvas, textRect, Caption(), CaptionFormat{fHorzAlign, fMulti, fWordWrap, fAlign, fShowAccelChar},
                isEnabled());

    if (focused && isEnabled() && fShowFocusRect) {
        TRect r(0, 0, width(), height());
        r.Inflate(-(f + 3), -(f + 3));
        canvas.Brush.Style = bsSolid;
        canvas.DrawFocusRect(r);
    }
    return image;
}

// Brings the hover state in line with the real pointer position by running the enter or leave
// handler. With fAutoFocus set this can also move the focus to the button.
void TzColorBtn::ResyncHover()
{
    if (!fFlat || !isEnabled())
        return;
    if (underMouse())
        MouseEnter();
    else
        MouseLeave();
}

void TzColorBtn::Click()
{
    // Cleared so that ResyncHover() handles a pointer still over the button as a fresh entry.
    fMouseInCtrl = false;
    ResyncHover();
    fDown = false;
    fDraging = false;
    // Painted at once, so the button is seen released before the dialog or a click handler takes
    // over.
    repaint();
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        dialog->setResult(fModalResult);
        // Only a modal dialog with a nonzero result is closed; a modeless one just receives the
        // result code. Closing comes before DrawnControl::Click(), so that call runs with the
        // dialog already hidden.
        if (fModalResult != 0 && dialog->isModal())
            dialog->done(fModalResult);
    }
    DrawnControl::Click();
}

void TzColorBtn::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    DrawnControl::MouseDown(button, shift, x, y);
    if (button != Qt::LeftButton || !isEnabled() || !insideClient(x, y))
        return;
    if (!fDown) {
        setFocus(Qt::MouseFocusReason);
        fDown = true;
        repaint();
    }
    fDraging = true;
}

void TzColorBtn::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!fMouseInCtrl)
        ResyncHover();
    if (fDraging) {
        const bool inside = insideClient(x, y);
        // During a drag the pressed look follows the pointer in and out of the button, with a
        // repaint only when it crosses the edge.
        if (inside != fDown) {
            fDown = inside;
            repaint();
        }
    }
    DrawnControl::MouseMove(buttons, shift, x, y);
}

void TzColorBtn::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    DrawnControl::MouseUp(button, shift, x, y);
    // Click() clears fDraging, so if the base call has run it, nothing is left to do. Otherwise
    // the press is dropped here, and resyncing afterwards applies a leave that was held back
    // during the drag.
    if (fDraging) {
        fDown = false;
        fDraging = false;
        repaint();
        ResyncHover();
    }
}

void TzColorBtn::MouseEnter()
{
    if (fFlat && !fMouseInCtrl && isEnabled()) {
        fMouseInCtrl = true;
        repaint();
    }
    if (fAutoFocus && !hasFocus() && CanFocus())
        setFocus(Qt::MouseFocusReason);
    DrawnControl::MouseEnter();
}

void TzColorBtn::MouseLeave()
{
    // The hover look is kept during a drag even when the pointer leaves.
    if (fFlat && fMouseInCtrl && !fDraging) {
        fMouseInCtrl = false;
        update();
    }
    DrawnControl::MouseLeave();
}

void TzColorBtn::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Auto-repeated presses find fDown already set and change nothing.
        if (!fDown) {
            setFocus(Qt::OtherFocusReason);
            ResyncHover();
            fDraging = false;
            fDown = true;
            repaint();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (hasFocus() && CanFocus()) {
            Click();
            return;
        }
        break;
    default:
        break;
    }
    DrawnControl::keyPressEvent(event);
}

void TzColorBtn::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        DrawnControl::keyReleaseEvent(event);
        return;
    }
    // Auto-repeat sends release and press pairs while the key stays down: not a release.
    if (event->isAutoRepeat())
        return;
    // fDown without fDraging means the space bar made the press. Releasing space during a mouse
    // drag does not click.
    if (fDown && !fDraging) {
        Click();
        fDown = false;
        ResyncHover();
        repaint();
    }
}

bool TzColorBtn::DialogKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && fActive;
    const bool escape = key == Qt::Key_Escape && fCancel;
    // Keypad Enter still works, because the keypad modifier is not among those tested.
    const bool shifted = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((enter || escape) && !shifted && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

void TzColorBtn::SetShowAccelChar(bool on)
{
    if (fShowAccelChar == on)
        return;
    fShowAccelChar = on;
    update();
}

bool TzColorBtn::DialogChar(QChar ch)
{
    // With fShowAccelChar off the '&' is drawn as plain text, so it must not act as an accelerator
    // either. Unlike the check box, the button clicks without taking the focus.
    if (fShowAccelChar && IsAccel(ch, Caption()) && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

void TzColorBtn::FocusChanged(QWidget* sender)
{
    // While a button of this kind has the focus, it alone answers Enter. With the focus on another
    // widget, or a null sender, the cast fails and the default button answers.
    if (auto* button = qobject_cast<TzColorBtn*>(sender))
        fActive = button == this;
    else
        fActive = fDefault;
    ApplyDefaultStyle(fActive);
    if (!hasFocus()) {
        fDown = false;
        fDraging = false;
    }
    ResyncHover();
    update();
}

void TzColorBtn::focusInEvent(QFocusEvent* event)
{
    DrawnControl::focusInEvent(event);
    update();
}

void TzColorBtn::focusOutEvent(QFocusEvent* event)
{
    DrawnControl::focusOutEvent(event);
    // Dropping the press here means that a space bar released after the focus has gone does not
    // click.
    fDown = false;
    fDraging = false;
    update();
}

void TzColorBtn::changeEvent(QEvent* event)
{
    DrawnControl::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        ResyncHover();
        update();
        break;
    case QEvent::FontChange:
        update();
        break;
    default:
        break;
    }
}

} // namespace ondrel::widgets
