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

bool WindowEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* window = window_.data();
    if (!window || !window->isVisible())
        return false;
    // A key reaches the window's native window once, before any control.
    const QWindow* handle = window->windowHandle();
    switch (event->type()) {
    case QEvent::NonClientAreaMouseButtonPress:
        if (watched == window || (handle && watched == handle)) {
            if (titleBarPressed)
                titleBarPressed();
            return false;
        }
        break;
    case QEvent::KeyPress:
        if (handle && watched == handle && keyDown) {
            const auto* key = static_cast<QKeyEvent*>(event);
            keyDown(key->key(), key->modifiers());
        }
        break;
    default:
        break;
    }
    if (otherEvent)
        otherEvent();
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

void TitleBarPause::OtherEvent()
{
    if (!paused_ || shutDown_)
        return;
    paused_ = false;
    for (const QPointer<QTimer>& timer : timers_)
        if (timer && !timer->isActive())
            timer->start();
}

} // namespace ondrel::app::layout
