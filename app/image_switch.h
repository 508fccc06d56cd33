#pragma once
// Two-picture controls of the receiver window, whose state is their Tag (0 off, 1 on): a switch (the
// orange button pressed in or out, on the window's colour or on a cyan ground) and a lamp.
#include "stream/reader/stream_outputs.h"
#include "widgets/image_led.h"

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

// A two-picture lamp (widgets::ImageLed) that the stream area can drive.
class ImageLed final : public widgets::ImageLed, public stream::TagControl {
public:
    using widgets::ImageLed::ImageLed;
    int Tag() const override { return widgets::ImageLed::Tag(); }
    void SetTag(int tag) override { widgets::ImageLed::SetTag(tag); }
};

} // namespace ondrel::app
