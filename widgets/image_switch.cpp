/*
 * Draws a two-state button and turns a left press and release on it into clicked(). The click does
 * not touch the Tag; the picture changes once SetTag is called with a different value. The press
 * is remembered between the two mouse events.
 */
#include "widgets/image_switch.h"

#include <QMouseEvent>
#include <QPainter>

namespace ondrel::widgets {

ImageSwitch::ImageSwitch(QWidget* parent, const char* name, QColor ground) : QWidget(parent), ground_(ground)
{
    setObjectName(name);
    resize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void ImageSwitch::SetTag(int tag)
{
    if (tag_ == tag)
        return;
    tag_ = tag;
    update();
}

void ImageSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (ground_.isValid())
        p.fillRect(rect(), ground_);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool in = tag_ != 0;
    // Pressed in: a darker face lit from below; out: a bright face lit from above.
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, in ? QColor(178, 84, 0) : QColor(255, 200, 120));
    face.setColorAt(1, in ? QColor(255, 150, 40) : QColor(214, 110, 0));
    p.setPen(QPen(in ? QColor(90, 40, 0) : QColor(140, 70, 0), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 4, 4);
    if (in) {
        p.setPen(QPen(QColor(60, 25, 0), 1));
        p.drawLine(r.topLeft() + QPointF(3, 1.5), r.topRight() + QPointF(-3, 1.5));
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void ImageSwitch::mousePressEvent(QMouseEvent* event)
{
    // A press of another button while the left one is held clears the flag, so that click is
    // dropped.
    pressed_ = event->button() == Qt::LeftButton;
}

void ImageSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the button cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal, so a handler already finds the switch at rest, and no member is
    // used after it.
    pressed_ = false;
    if (click)
        emit clicked();
}

} // namespace ondrel::widgets
