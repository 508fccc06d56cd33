/*
 * Draws a round lamp whose colour follows its Tag: any value other than 0 shows the lit colour.
 * SetTag schedules the repaint, and paintEvent builds the picture from the current state.
 */
#include "widgets/image_led.h"

#include <QPainter>

namespace ondrel::widgets {

ImageLed::ImageLed(QWidget* parent, const char* name, QColor lit, QColor unlit, QColor ground)
    : QWidget(parent), lit_(lit), unlit_(unlit), ground_(ground)
{
    setObjectName(name);
    resize(sizeHint());
}

void ImageLed::SetTag(int tag)
{
    if (tag_ == tag)
        return;
    tag_ = tag;
    update();
}

void ImageLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (ground_.isValid())
        p.fillRect(rect(), ground_);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor colour = tag_ ? lit_ : unlit_;
    // The bright spot sits up and left of the centre: at 14 × 14 the circle is 12 wide, the shift
    // 2.4 and the radius 7.5.
    QRadialGradient glow(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.6);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(1, colour.darker(140));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(glow);
    p.drawEllipse(r);
}

} // namespace ondrel::widgets
