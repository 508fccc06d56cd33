/*
 * Translates Qt's events into virtual hooks with plain coordinates, whose versions here just fire
 * the matching callback if one is set. A descendant overrides a hook and calls the base version at
 * the point where the callback should run. Painting goes through render(), which supplies the
 * whole image. Each control also makes sure that its window has a key router.
 */
#include "widgets/drawn_control.h"

#include "widgets/dialog_keys.h"

#include <QMouseEvent>
#include <QPainter>

namespace ondrel::widgets {

DrawnControl::DrawnControl(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    // Qt does not clear an opaque widget first, so render() has to cover the full area unless a
    // descendant turns this off.
    setAttribute(Qt::WA_OpaquePaintEvent);
    DialogKeyRouter::ForWindow(window());
}

void DrawnControl::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void DrawnControl::SetFontColor(TColor color)
{
    fontColor_ = color;
    update();
}

bool DrawnControl::CanFocus() const
{
    return isEnabled() && isVisible();
}

bool DrawnControl::DialogKey(int, Qt::KeyboardModifiers)
{
    return false;
}

bool DrawnControl::DialogChar(QChar)
{
    return false;
}

void DrawnControl::FocusChanged(QWidget*) {}

void DrawnControl::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void DrawnControl::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, buttons, shift, x, y);
}

void DrawnControl::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void DrawnControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void DrawnControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void DrawnControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void DrawnControl::Painted()
{
    if (OnPaint)
        OnPaint(this);
}

// ForWindow() returns an existing router, so repeated shows do not add another.
bool DrawnControl::event(QEvent* event)
{
    // The window a control belongs to is final once it is shown; parent changes may move it earlier.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        DialogKeyRouter::ForWindow(window());
    return QWidget::event(event);
}

void DrawnControl::paintEvent(QPaintEvent*)
{
    const QImage image = render();
    {
        // The painter is closed before Painted(), because a widget takes one active painter at a
        // time and an OnPaint handler may want its own.
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }
    Painted();
}

void DrawnControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && clickEvents_)
        clicked_ = true;
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void DrawnControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void DrawnControl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void DrawnControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A click needs a left press on this control and a release within its rectangle. The flag is
    // cleared before Click() runs handlers, and Click() precedes MouseUp(), because descendants
    // such as TzcCustomOnOff drop their pressed state in MouseUp().
    if (event->button() == Qt::LeftButton && clicked_) {
        clicked_ = false;
        if (rect().contains(p))
            Click();
    }
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void DrawnControl::enterEvent(QEnterEvent*)
{
    MouseEnter();
}

void DrawnControl::leaveEvent(QEvent*)
{
    MouseLeave();
}

} // namespace ondrel::widgets
