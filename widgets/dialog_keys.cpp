/*
 * Offers keys that nobody handled to the painted controls of a window, and passes focus moves on
 * to them. An event filter on the window catches the key; Enter and Escape go to DialogKey(), a
 * single printable character to DialogChar(). The first control that returns true consumes the key
 * and ends the search.
 */
#include "widgets/dialog_keys.h"

#include "widgets/drawn_control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ondrel::widgets {

namespace {

QList<DrawnControl*> controlsOf(QWidget* window)
{
    QList<DrawnControl*> controls;
    // findChildren() does not return the object it is called on, and a parentless control is its
    // own window.
    if (auto* self = qobject_cast<DrawnControl*>(window))
        controls.append(self);
    controls.append(window->findChildren<DrawnControl*>());
    return controls;
}

} // namespace

DialogKeyRouter* DialogKeyRouter::ForWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    // Direct children only, so a router owned by a nested widget is not mistaken for this
    // window's.
    if (auto* existing = window->findChild<DialogKeyRouter*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new DialogKeyRouter(window);
}

DialogKeyRouter::DialogKeyRouter(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A control built without a parent gets a router of its own; once it is placed in another
        // window, the isWindow() test silences that router.
        if (now && window_ && window_->isWindow() && now->window() == window_)
            BroadcastFocusChanged(now);
    });
}

void DialogKeyRouter::BroadcastFocusChanged(QWidget* sender)
{
    if (!window_)
        return;
    for (DrawnControl* control : controlsOf(window_))
        control->FocusChanged(sender);
}

bool DialogKeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys that reached the window unhandled; a window that is itself focused handles its own.
    if (watched != window_ || event->type() != QEvent::KeyPress || !window_->isWindow()
        || QApplication::focusWidget() == window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto controls = controlsOf(window_);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        for (DrawnControl* control : controls) {
            if (control->DialogKey(key->key(), key->modifiers())) {
                key->accept();
                return true;
            }
        }
        return false;
    default:
        break;
    }
    const QString text = key->text();
    // Alt is not excluded, so a letter works with or without it.
    if (text.size() != 1 || !text[0].isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    for (DrawnControl* control : controls) {
        if (control->DialogChar(text[0])) {
            key->accept();
            return true;
        }
    }
    return false;
}

} // namespace ondrel::widgets
