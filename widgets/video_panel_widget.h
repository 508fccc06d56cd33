#pragma once
// The video panel of a window (the receiver's pnlVideo, the checker's video window): a playback graph
// presents its pictures here. A picture is copied on the graph's streaming thread and painted on the main
// thread; the streaming thread never waits for the main thread. Without a picture the panel shows its caption on its ground.
// A movable one is dragged like any movable panel (a click without moving is still its click); it keeps
// its place among its siblings when dropped, so the panels that lie over the video stay over it.
#include "stream/playback/video_panel.h"
#include "widgets/move_panel.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ondrel::widgets {

class VideoPanelWidget final : public TzMovePanel, public stream::VideoPanel {
    Q_OBJECT
public:
    enum class Drag : uint8_t { Fixed, Movable };
    VideoPanelWidget(QWidget* parent, const char* name, QColor ground, Drag drag = Drag::Fixed);

    // Main thread.
    stream::VideoSize ClientSize() const override;
    // A graph's streaming thread.
    void PresentFrame(const stream::VideoFrameView& frame, const stream::VideoRect& destination) override;

    // Drops the picture shown and fills the whole panel with `colour` until the next picture.
    void PaintWhole(QColor colour);

    // The panel shows a picture the graph handed in (not its ground), and that picture's size.
    bool HasPicture() const;
    // The colour shown at a point of the panel: the picture's pixel there when a picture covers it, else
    // the panel's ground.
    QColor ColourAt(int x, int y) const;
    QSize PictureSize() const;
    // Pictures handed in by the graph, and pictures painted.
    uint64_t FramesPresented() const { return presented_.load(std::memory_order_relaxed); }
    uint64_t FramesPainted() const { return painted_; }

    // The panel as it shows now.
    QImage render() override;
    // Keeps its place among its siblings (the panels over the video stay over it).
    void ApplyStick() override {}

signals:
    // A click on the panel (press and release on it with the left button).
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void Click() override;

private:
    void paintOn(QPainter& painter, bool& pictureShown);

    mutable std::mutex mutex_; // guards picture_, destination_ and hasPicture_
    QImage picture_;
    stream::VideoRect destination_;
    bool hasPicture_ = false;
    std::atomic<bool> repaintAsked_{false};
    std::atomic<uint64_t> presented_{0};
    uint64_t painted_ = 0;
    QColor ground_;
    Drag drag_;
};

} // namespace ondrel::widgets
