#pragma once
// Two-picture controls of the receiver window, whose state is their Tag (0 off, 1 on): a switch (the
// orange button pressed in or out, on the window's colour or on a cyan ground) and a lamp.
#include "stream/reader/stream_outputs.h"

#include <QColor>
#include <QWidget>

namespace ondrel::app {

// A two-picture switch: the orange button pressed in (Tag 1, the picture of BoutonOrangeIn, or of
// BoutonOrangeInCyan on a cyan ground) or out (Tag 0). A click emits clicked(); the owner decides the
// new state.
class ImageSwitch final : public QWidget, public stream::TagControl {
    Q_OBJECT
public:
    // `ground`: the colour around the button; invalid leaves the parent's.
    ImageSwitch(QWidget* parent, const char* name, QColor ground = QColor());
    int Tag() const override { return tag_; }
    void SetTag(int tag) override;
    QSize sizeHint() const override { return {36, 20}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tag_ = 0;
    bool pressed_ = false;
    QColor ground_;
};

// A two-picture lamp: lit (Tag 1) or not (Tag 0); green and red unless other colours are given.
class ImageLed final : public QWidget, public stream::TagControl {
    Q_OBJECT
public:
    ImageLed(QWidget* parent, const char* name, QColor lit = QColor(0, 220, 0), QColor unlit = QColor(220, 0, 0));
    int Tag() const override { return tag_; }
    void SetTag(int tag) override;
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int tag_ = 0;
    QColor lit_;
    QColor unlit_;
};

} // namespace ondrel::app
