/*
 * Keeps one image-backed child over a target widget and in step with its size. Callers get the
 * layer from Of, draw into its image and then call Present, which schedules the paintEvent that
 * copies the image to the screen. An event filter on the target reruns fitTarget on each resize.
 */
#include "widgets/paint_layer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ondrel::widgets {

PaintLayer* PaintLayer::Of(QWidget* target)
{
    if (!target)
        return nullptr;
    if (auto* existing = target->findChild<PaintLayer*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new PaintLayer(target);
}

PaintLayer::PaintLayer(QWidget* target) : QWidget(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    fitTarget();
    raise();
    show();
}

void PaintLayer::fitTarget()
{
    const QSize size = parentWidget()->size().expandedTo(QSize(1, 1));
    setGeometry(QRect(QPoint(0, 0), size));
    if (image_.size() == size)
        return;
    // A resized target keeps what was drawn at the same place.
    QImage resized(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so the area beyond the old image has to be
    // cleared.
    resized.fill(Qt::transparent);
    if (!image_.isNull()) {
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
}

void PaintLayer::Present()
{
    raise();
    update();
}

void PaintLayer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, image_);
}

bool PaintLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        fitTarget();
    // Returning false lets the target still receive its own resize event.
    return false;
}

} // namespace ondrel::widgets
