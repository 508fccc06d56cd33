#include "widgets/video_panel_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace ondrel::widgets {

VideoPanelWidget::VideoPanelWidget(QWidget* parent, const char* name, QColor ground) : QWidget(parent), ground_(ground)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

stream::VideoSize VideoPanelWidget::ClientSize() const { return {width(), height()}; }

void VideoPanelWidget::PresentFrame(const stream::VideoFrameView& frame, const stream::VideoRect& destination)
{
    if (frame.width <= 0 || frame.height <= 0 || !frame.pixels || frame.stride < frame.width * 4)
        return;
    {
        std::lock_guard lock(mutex_);
        // The painted copy may still be shared with the main thread: write into a picture of our own.
        if (picture_.width() != frame.width || picture_.height() != frame.height || !picture_.isDetached())
            picture_ = QImage(frame.width, frame.height, QImage::Format_RGB32);
        if (picture_.isNull())
            return;
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(picture_.scanLine(y), frame.pixels + size_t(y) * size_t(frame.stride), size_t(frame.width) * 4);
        destination_ = destination;
        // Counted before it can be seen: whoever finds a picture finds it counted.
        presented_.fetch_add(1, std::memory_order_relaxed);
        hasPicture_ = true;
    }
    // One repaint asked at a time; the main thread paints the latest picture.
    if (!repaintAsked_.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                repaintAsked_ = false;
                update();
            },
            Qt::QueuedConnection);
}

void VideoPanelWidget::SetCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

bool VideoPanelWidget::HasPicture() const
{
    std::lock_guard lock(mutex_);
    return hasPicture_;
}

QSize VideoPanelWidget::PictureSize() const
{
    std::lock_guard lock(mutex_);
    return hasPicture_ ? picture_.size() : QSize();
}

QColor VideoPanelWidget::ColourAt(int x, int y) const
{
    std::lock_guard lock(mutex_);
    if (hasPicture_ && !picture_.isNull()) {
        const QRect target = destination_.Width() > 0 && destination_.Height() > 0
                                 ? QRect(destination_.left, destination_.top, destination_.Width(), destination_.Height())
                                 : rect();
        if (target.contains(x, y)) {
            // The picture is stretched over the target: the pixel drawn at (x, y).
            const int px = (x - target.left()) * picture_.width() / target.width();
            const int py = (y - target.top()) * picture_.height() / target.height();
            return picture_.pixelColor(px, py);
        }
    }
    return ground_;
}

void VideoPanelWidget::PaintWhole(QColor colour)
{
    {
        std::lock_guard lock(mutex_);
        hasPicture_ = false;
    }
    ground_ = colour;
    update();
}

void VideoPanelWidget::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void VideoPanelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void VideoPanelWidget::paintEvent(QPaintEvent*)
{
    QImage picture;
    stream::VideoRect destination;
    bool shown = false;
    {
        std::lock_guard lock(mutex_);
        shown = hasPicture_;
        if (shown) {
            picture = picture_;
            destination = destination_;
        }
    }
    QPainter p(this);
    p.fillRect(rect(), ground_);
    if (shown) {
        const QRect target = destination.Width() > 0 && destination.Height() > 0
                                 ? QRect(destination.left, destination.top, destination.Width(), destination.Height())
                                 : rect();
        p.drawImage(target, picture);
        ++painted_;
    } else if (!caption_.isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
    }
}

} // namespace ondrel::widgets
