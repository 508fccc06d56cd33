#pragma once
// The front-panel displays of a simulated bridge on channel A's I2C bus, built from the scenario's
// DisplaySetup (each nullptr when the bridge has none).
#include "channel_a.h"
#include "digole_display.h"
#include "display_setup.h"
#include "lcd_pcf8574.h"
#include "oled_ssd1306.h"
#include "sim_time.h"

#include <memory>

namespace ondrel::sim {

struct Displays {
    static constexpr uint8_t DigoleAddress = 0x4E;
    std::shared_ptr<OledSsd1306> oled;
    std::shared_ptr<DigoleDisplay> digole;
    std::shared_ptr<Pcf8574Lcd> lcd;
};

Displays AttachDisplays(ChannelA& channel, Time& time, const DisplaySetup& setup);

} // namespace ondrel::sim
