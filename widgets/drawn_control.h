#pragma once
// Base of the painted controls: the caption, the font colour, the mouse and notification events, and
// painting through render(), which draws the whole control into an image (tests call it directly;
// paintEvent only copies its result).
//
// Mouse order: a press fires OnMouseDown; a left-button release inside the control after a left press
// on it is a click (OnClick) and comes before OnMouseUp.
#include "widgets/color.h"
#include "widgets/control_types.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace ondrel::widgets {

class DrawnControl : public QWidget {
    Q_OBJECT
public:
    explicit DrawnControl(QWidget* parent = nullptr);

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnPaint;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    // The whole control as it looks now.
    virtual QImage render() = 0;

    // Enabled and visible, so that it could take the focus now.
    bool CanFocus() const;

    // Offered by the window's dialog-key router; true when the control took the key.
    virtual bool DialogKey(int key, Qt::KeyboardModifiers modifiers);
    virtual bool DialogChar(QChar ch);
    // The focus moved to sender inside the window.
    virtual void FocusChanged(QWidget* sender);

protected:
    // Whether a left release inside after a left press is a click (on by default).
    void SetClickEvents(bool on) { clickEvents_ = on; }
    // The left press under way ends without a click.
    void CancelClick() { clicked_ = false; }

    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void Click();
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Runs after each paint (fires OnPaint).
    virtual void Painted();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString caption_;
    TColor fontColor_ = clWindowText;
    bool clickEvents_ = true;
    bool clicked_ = false;
};

} // namespace ondrel::widgets
