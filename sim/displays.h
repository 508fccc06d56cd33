#pragma once
// The front-panel displays of a simulated bridge on channel A's I2C bus, built from the scenario's
// DisplaySetup (each nullptr when the bridge has none).
#include "channel_a.h"
#include "digole_display.h"
#include "display_setup.h"
#include "oled_ssd1306.h"

#include <memory>

namespace ondrel::sim {

struct Displays {
    static constexpr uint8_t DigoleAddress = 0x4E;
    std::shared_ptr<OledSsd1306> oled;
    std::shared_ptr<DigoleDisplay> digole;
};

Displays AttachDisplays(ChannelA& channel, const DisplaySetup& setup);

} // namespace ondrel::sim
