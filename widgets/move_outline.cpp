/*
 * Covers the window with a child widget that follows its size through an event filter, and
 * repaints just the areas of the old and the new outline when the outline moves.
 */
#include "widgets/move_outline.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>

namespace ondrel::widgets {

MoveOutline::MoveOutline(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
    show();
}

void MoveOutline::SetOutline(const QRect& outline)
{
    if (outline == outline_)
        return;
    // The old place needs repainting too, or its dots would stay behind.
    update(outline_.adjusted(0, 0, 1, 1));
    outline_ = outline;
    update(outline_.adjusted(0, 0, 1, 1));
}

void MoveOutline::paintEvent(QPaintEvent*)
{
    if (outline_.isEmpty())
        return;
    QPolygon dots;
    auto dot = [&dots](int x, int y) {
        if ((x + y) % 2 == 0)
            dots << QPoint(x, y);
    };
    const int l = outline_.left();
    const int t = outline_.top();
    const int r = l + outline_.width() - 1;
    const int b = t + outline_.height() - 1;
    for (int x = l; x <= r; ++x) {
        dot(x, t);
        // Inverting a pixel twice restores it, so each may be added just once. The tests here and
        // below keep outlines one pixel high or wide from doubling their dots.
        if (b > t)
            dot(x, b);
    }
    for (int y = t + 1; y < b; ++y) {
        dot(l, y);
        if (r > l)
            dot(r, y);
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawPoints(dots);
}

bool MoveOutline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The window still has to handle its own resize.
    return false;
}

} // namespace ondrel::widgets
