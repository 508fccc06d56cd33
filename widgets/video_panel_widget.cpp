/*
 * Carries pictures from a streaming thread to the main thread. PresentFrame copies the pixels
 * under the mutex and queues a repaint; paintOn takes a shared handle under the same mutex and
 * draws after releasing it, for the screen and for render alike. The ground colour and the painted
 * count have no lock and belong to the main thread.
 */
#include "widgets/video_panel_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace ondrel::widgets {

VideoPanelWidget::VideoPanelWidget(QWidget* parent, const char* name, QColor ground, Drag drag)
    : TzMovePanel(parent), ground_(ground), drag_(drag)
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBevelOuter(bvNone);
}

stream::VideoSize VideoPanelWidget::ClientSize() const { return {width(), height()}; }

void VideoPanelWidget::PresentFrame(const stream::VideoFrameView& frame, const stream::VideoRect& destination)
{
    // A row must hold four bytes per pixel, so a negative stride is refused as well.
    if (frame.width <= 0 || frame.height <= 0 || !frame.pixels || frame.stride < frame.width * 4)
        return;
    {
        std::lock_guard lock(mutex_);
        // The painted copy may still be shared with the main thread: write into a picture of our own.
        if (picture_.width() != frame.width || picture_.height() != frame.height || !picture_.isDetached())
            picture_ = QImage(frame.width, frame.height, QImage::Format_RGB32);
        if (picture_.isNull())
            return;
        // Rows are copied singly because the stride may include padding: 100 pixels with a stride
        // of 448 copy 400 bytes and skip 48.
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
                // Lowered before the paint that update() schedules, so a picture arriving after
                // that paint has taken its copy can ask for another. Left up, it would stop all
                // later requests.
                repaintAsked_ = false;
                update();
            },
            Qt::QueuedConnection);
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
    // Both tests are needed: a failed allocation in PresentFrame leaves picture_ null while
    // hasPicture_ may still be set from an earlier picture.
    if (hasPicture_ && !picture_.isNull()) {
        // An empty destination stands for the whole panel; paintOn makes the same choice, and the
        // two must agree.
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
        // Only the flag falls; picture_ keeps its buffer, which the next picture of the same size
        // can reuse.
        hasPicture_ = false;
    }
    ground_ = colour;
    update();
}

void VideoPanelWidget::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // A fixed panel goes past TzMovePanel straight to DrawnControl, so the dragging code does not
    // see the event. Move and release must choose the same way as the press.
    if (drag_ == Drag::Movable)
        TzMovePanel::MouseDown(button, shift, x, y);
    else
        DrawnControl::MouseDown(button, shift, x, y);
}

void VideoPanelWidget::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    if (drag_ == Drag::Movable)
        TzMovePanel::MouseMove(buttons, shift, x, y);
    else
        DrawnControl::MouseMove(buttons, shift, x, y);
}

void VideoPanelWidget::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (drag_ == Drag::Movable)
        TzMovePanel::MouseUp(button, shift, x, y);
    else
        DrawnControl::MouseUp(button, shift, x, y);
}

void VideoPanelWidget::Click()
{
    TzMovePanel::Click();
    emit clicked();
}

void VideoPanelWidget::paintOn(QPainter& p, bool& pictureShown)
{
    QImage picture;
    stream::VideoRect destination;
    {
        std::lock_guard lock(mutex_);
        pictureShown = hasPicture_;
        if (pictureShown) {
            // This shares the pixels instead of copying them, so the lock is brief. PresentFrame
            // then finds its picture not detached and takes a new one, leaving this one unchanged
            // while it is drawn.
            picture = picture_;
            destination = destination_;
        }
    }
    // The ground comes first because the destination may cover only part of the panel and Qt
    // erases nothing here.
    p.fillRect(rect(), ground_);
    if (pictureShown) {
        const QRect target = destination.Width() > 0 && destination.Height() > 0
                                 ? QRect(destination.left, destination.top, destination.Width(), destination.Height())
                                 : rect();
        p.drawImage(target, picture);
    } else if (!Caption().isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, Caption());
    }
}

QImage VideoPanelWidget::render()
{
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    QPainter p(&image);
    bool shown = false;
    paintOn(p, shown);
    return image;
}

void VideoPanelWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    bool shown = false;
    paintOn(p, shown);
    // Caption paints and render() calls are not counted.
    if (shown)
        ++painted_;
}

} // namespace ondrel::widgets
