/*
 * Sorts the application's events by type first and by receiver second, and calls the matching hook
 * on the spot, before the receiver gets the event. TitleBarPause is the other half: its owner
 * passes the press and input hooks on to it, and it stops and starts its timers. Both hold
 * QPointers, so a window or timer deleted earlier is passed over.
 */
#include "app/layout/window_event_filter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ondrel::app::layout {

WindowEventFilter::WindowEventFilter(QWidget* window) : window_(window)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

WindowEventFilter::~WindowEventFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool WindowEventFilter::InWindow(const QObject* watched) const
{
    // Called only after eventFilter has found the window alive, so the pointer is not tested here.
    QWidget* window = window_.data();
    if (watched == window || (window->windowHandle() && watched == window->windowHandle()))
        return true;
    // A dialog or popup that is its own top-level window answers window() with itself, so input to
    // it does not count.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && widget->window() == window;
}

bool WindowEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* window = window_.data();
    if (!window || !window->isVisible())
        return false;
    // A key reaches the window's native window once, before any control.
    const QWindow* handle = window->windowHandle();
    switch (event->type()) {
    case QEvent::NonClientAreaMouseButtonPress:
        if ((watched == window || (handle && watched == handle)) && titleBarPressed)
            titleBarPressed();
        // Leaves before the input hook: the press that pauses the timers must not start them
        // again.
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == window && framed)
            framed();
        return false;
    case QEvent::KeyPress:
        if (handle && watched == handle && keyDown) {
            const auto* key = static_cast<QKeyEvent*>(event);
            keyDown(key->key(), key->modifiers());
        }
        break;
    // The user's input. A move over the non-client area (dragging the window) is not among them.
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        break;
    default:
        return false;
    }
    if (inputEvent && InWindow(watched))
        inputEvent();
    return false;
}

void TitleBarPause::AddTimer(QTimer* timer) { timers_.emplace_back(timer); }

void TitleBarPause::TitleBarPressed()
{
    if (!armed_ || shutDown_)
        return;
    for (const QPointer<QTimer>& timer : timers_)
        if (timer)
            timer->stop();
    paused_ = true;
}

void TitleBarPause::InputEvent()
{
    if (!paused_ || shutDown_)
        return;
    // Cleared first, so the mouse moves that follow cost one test and touch no timer.
    paused_ = false;
    for (const QPointer<QTimer>& timer : timers_)
        if (timer && !timer->isActive())
            timer->start();
}

} // namespace ondrel::app::layout
