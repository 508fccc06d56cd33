#include "ssd1306.h"

namespace ondrel::hw {

namespace {
// Every write goes to the channel the flag names when it is made.
DisplayBus Routed(D2xx4I2C& i2c, const bool& onAux)
{
    DisplayBus bus;
    bus.writeSingleByte = [&i2c, &onAux](uint8_t device, uint8_t byte) {
        return (onAux ? i2c.aux.i2c : i2c.master.i2c).I2cWriteSingleByte(device, byte);
    };
    bus.writeRegister8 = [&i2c, &onAux](uint8_t device, uint8_t control, uint8_t value) {
        return (onAux ? i2c.aux.i2c : i2c.master.i2c).I2cWriteRegister8(device, control, value);
    };
    return bus;
}
} // namespace

Ssd1306::Ssd1306(D2xx4I2C& i2c) : oled(Routed(i2c, OledOnAux)) {}

} // namespace ondrel::hw
