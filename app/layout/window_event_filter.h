#pragma once
// The receiver window's application-level event filter: it sees every event the application delivers,
// before the receiver does. A press on the window's non-client area (its title bar, where the platform
// passes such presses on: the window manager draws it) and the keys typed into the window (seen by the
// window before its controls, whichever control has the focus) go to their hooks; the user's next input
// to the window (a mouse button, move or wheel in it or one of its controls, a key, or the release that
// ends a title-bar press) goes to `inputEvent`. Paint, timer, layout and other internal events are not
// input: they go nowhere. The window's own moves and resizes go to `framed` (the window system tells the
// frame it put around the window with them). Only while the window is showing. Nothing is consumed.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class QWidget;

namespace ondrel::app::layout {

class WindowEventFilter final : public QObject {
public:
    explicit WindowEventFilter(QWidget* window); // installs itself on the application
    ~WindowEventFilter() override;

    std::function<void()> titleBarPressed;
    std::function<void()> inputEvent;
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyDown;
    std::function<void()> framed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InWindow(const QObject* watched) const;

    QPointer<QWidget> window_;
};

// The title-bar pause of the window's timers: a press on the title bar stops them (dragging the window
// then costs no measurement); the user's next input starts again those that are stopped, never restarting
// one that runs (starting a timer resets its interval: a stream of events would starve it). Nothing is
// paused before the timers first run, and nothing resumes once the shut-down has begun.
class TitleBarPause {
public:
    void AddTimer(QTimer* timer);
    // The timers run (the window has shown): the pause applies from now on.
    void Arm() { armed_ = true; }
    void ShutDownBegun() { shutDown_ = true; }

    void TitleBarPressed();
    void InputEvent();
    bool Paused() const { return paused_; }

private:
    std::vector<QPointer<QTimer>> timers_;
    bool armed_ = false;
    bool shutDown_ = false;
    bool paused_ = false;
};

} // namespace ondrel::app::layout
