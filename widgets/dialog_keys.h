#pragma once
// Dialog keys and accelerators of a window. Enter, Escape and the caption accelerators act on buttons
// other than the focused control: a key that the focused control leaves unhandled travels up to the
// window, where this router offers it to every painted control of the window in turn until one takes
// it. The router also tells the controls whenever the focus moves inside the window, so that buttons
// can track which one answers Enter.
#include <QObject>
#include <QPointer>

class QWidget;

namespace ondrel::widgets {

class DialogKeyRouter final : public QObject {
    Q_OBJECT
public:
    // The window's router, created on first use (a child of the window).
    static DialogKeyRouter* ForWindow(QWidget* window);

    // Tells every painted control of the window that sender now has the focus (sender may be null).
    void BroadcastFocusChanged(QWidget* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogKeyRouter(QWidget* window);

    QPointer<QWidget> window_;
};

} // namespace ondrel::widgets
