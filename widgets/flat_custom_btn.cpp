/*
 * Keeps the settings and the hover state of a flat button and asks for a repaint when they change.
 * Setters store a value and call update(); painting goes through render(), which hands a fresh
 * image to PaintButton(). Hover lives in fMouseIn, which follows the enter and leave events and is
 * dropped when the control is disabled.
 */
#include "widgets/flat_custom_btn.h"

#include "widgets/set_if_changed.h"

#include <QEvent>

namespace ondrel::widgets {

TzcFlatCustomBtn::TzcFlatCustomBtn(QWidget* parent) : DrawnControl(parent)
{
    resize(97, 20);
    // Sets the mouse attribute for the initial state, since changeEvent() only hears of later
    // changes.
    followEnabled();
}

void TzcFlatCustomBtn::SetAlignment(TAlignment align)
{
    if (SetIfChanged(fAlign, align))
        update();
}

void TzcFlatCustomBtn::SetMultipleLines(bool on)
{
    // Unlike the setters built on SetIfChanged, this one and the next two ask for a repaint even
    // when the value stays the same.
    fMulti = on;
    update();
}

void TzcFlatCustomBtn::SetWordWrap(bool on)
{
    fWordWrap = on;
    update();
}

void TzcFlatCustomBtn::SetHorzAlign(zbHorzAlign align)
{
    fHorzAlign = align;
    update();
}

void TzcFlatCustomBtn::SetDefaultLook(TzcFanceDefLook look)
{
    if (SetIfChanged(fDeflook, look))
        update();
}

void TzcFlatCustomBtn::SetColor(TColor color)
{
    if (SetIfChanged(fColor, color))
        update();
}

void TzcFlatCustomBtn::SetGlyphBkColor(TColor color)
{
    if (SetIfChanged(fGlyphBkColor, color))
        update();
}

void TzcFlatCustomBtn::SetGlyphColor(TColor color)
{
    if (SetIfChanged(fGlyphColor, color))
        update();
}

void TzcFlatCustomBtn::SetFrameStyle(TzcBtnType style)
{
    if (SetIfChanged(fLook, style))
        update();
}

void TzcFlatCustomBtn::SetFrameColor(TColor color)
{
    if (SetIfChanged(fFrameColor, color))
        update();
}

void TzcFlatCustomBtn::SetShadowColor(TColor color)
{
    if (SetIfChanged(fShadowColor, color))
        update();
}

void TzcFlatCustomBtn::SetNonShadowColor(TColor color)
{
    if (SetIfChanged(fNonShadowColor, color))
        update();
}

void TzcFlatCustomBtn::SetFocusFrame(bool on)
{
    if (SetIfChanged(fFocusFrame, on))
        update();
}

void TzcFlatCustomBtn::SetGlyphType(TzcBtnGlyphType type)
{
    if (SetIfChanged(fGlyphType, type))
        update();
}

QImage TzcFlatCustomBtn::render()
{
    // At least 1 × 1, because a QImage with a zero side is null and cannot be painted on.
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    TCanvas canvas(&image);
    PaintButton(canvas);
    return image;
}

// Paints nothing, so render() with this body returns a plain black image.
void TzcFlatCustomBtn::PaintButton(TCanvas&) {}

void TzcFlatCustomBtn::MouseEnter()
{
    // Only a control that could take the focus counts as hovered. The flag is set before the base
    // call, so whatever that runs finds it up to date.
    fMouseIn = CanFocus();
    if (fLook != zcbtNormal)
        update();
    DrawnControl::MouseEnter();
}

void TzcFlatCustomBtn::MouseLeave()
{
    fMouseIn = false;
    if (fLook != zcbtNormal)
        update();
    DrawnControl::MouseLeave();
}

void TzcFlatCustomBtn::followEnabled()
{
    // A control that cannot take the focus answers the mouse as transparent.
    setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
}

void TzcFlatCustomBtn::changeEvent(QEvent* event)
{
    DrawnControl::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        followEnabled();
        // Cleared without waiting for a leave event, so that a control disabled under the pointer
        // does not come back hovered when it is enabled again.
        if (!isEnabled())
            fMouseIn = false;
        update();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
}

void TzcFlatCustomBtn::focusInEvent(QFocusEvent* event)
{
    DrawnControl::focusInEvent(event);
    // Requests the repaint explicitly, so that anything drawn from the focus state follows it.
    update();
}

void TzcFlatCustomBtn::focusOutEvent(QFocusEvent* event)
{
    DrawnControl::focusOutEvent(event);
    update();
}

void TzcFlatCustomBtn::resizeEvent(QResizeEvent* event)
{
    DrawnControl::resizeEvent(event);
    update();
}

} // namespace ondrel::widgets
