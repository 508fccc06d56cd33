#pragma once
// The two-picture switches and lamps of the receiver window as the stream area sees them: the painted
// controls of widgets/, whose Tag the stream outputs read and set through stream::TagControl.
#include "stream/reader/stream_outputs.h"
#include "widgets/image_led.h"
#include "widgets/image_switch.h"

namespace ondrel::app {

class ImageSwitch final : public widgets::ImageSwitch, public stream::TagControl {
public:
    using widgets::ImageSwitch::ImageSwitch;
    int Tag() const override { return widgets::ImageSwitch::Tag(); }
    void SetTag(int tag) override { widgets::ImageSwitch::SetTag(tag); }
};

class ImageLed final : public widgets::ImageLed, public stream::TagControl {
public:
    using widgets::ImageLed::ImageLed;
    int Tag() const override { return widgets::ImageLed::Tag(); }
    void SetTag(int tag) override { widgets::ImageLed::SetTag(tag); }
};

} // namespace ondrel::app
