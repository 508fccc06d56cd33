/*
 * Creates a model for each display the setup asks for, attaches it to the channel at its address
 * and returns the same pointers, so that the caller can inspect the models the bus talks to.
 */
#include "displays.h"

namespace ondrel::sim {

Displays AttachDisplays(ChannelA& channel, Time& time, const DisplaySetup& setup)
{
    Displays d;
    if (setup.oledAddress >= 0) {
        d.oled = std::make_shared<OledSsd1306>();
        channel.attach(static_cast<uint8_t>(setup.oledAddress), d.oled);
    }
    if (setup.digole) {
        d.digole = std::make_shared<DigoleDisplay>();
        channel.attach(Displays::DigoleAddress, d.digole);
    }
    if (setup.lcdAddress >= 0) {
        d.lcd = std::make_shared<Pcf8574Lcd>(time);
        channel.attach(static_cast<uint8_t>(setup.lcdAddress), d.lcd);
    }
    return d;
}

} // namespace ondrel::sim
