#pragma once
// The test bench's OLED: the SSD1306 driver sending through the aux channel when OledOnAux is set and
// through the master channel otherwise, at the driver's OledI2cAddress (0x78 or 0x7A). The bench sets
// both before each OLED test. Main thread only.
#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/displays/oled.h"

namespace ondrel::hw {

class Ssd1306 {
public:
    static constexpr uint8_t SecondAddress = 0x7A;

    explicit Ssd1306(D2xx4I2C& i2c);
    Ssd1306(const Ssd1306&) = delete;
    Ssd1306& operator=(const Ssd1306&) = delete;

    bool OledOnAux = false;
    Oled oled;
};

} // namespace ondrel::hw
