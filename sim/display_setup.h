#pragma once
// Which front-panel displays a simulated bridge carries on channel A's I2C bus, as a scenario gives them.
// Without one, nothing answers at its address: every byte sent there is refused. One device per address.
#include <cstdint>
#include <string>

namespace ondrel::sim {

struct DisplaySetup {
    int oledAddress = -1; // an SSD1306-type OLED at 0x78 or 0x7A; -1: none
    bool digole = false;  // a Digole serial display at 0x4E
    int lcdAddress = -1;  // a 20 x 4 LCD behind a PCF8574 (0x4E) or PCF8574A (0x7E) expander; -1: none
};

// Takes one scenario key of a [bridgeN] section ("oled_address", "digole", "lcd_address"); false when the
// key is not a display key. `error` is set when the key is one but its value is not acceptable, or would
// put a second display at an address already taken.
bool SetDisplayKey(DisplaySetup& setup, const std::string& name, int64_t value, std::string& error);

} // namespace ondrel::sim
