#include "display_bus.h"

#include "hardware/mpsse_i2c.h"

namespace ondrel::hw {

DisplayBus DisplayBusOn(MpsseI2c& i2c)
{
    DisplayBus bus;
    bus.writeSingleByte = [&i2c](uint8_t device, uint8_t byte) { return i2c.I2cWriteSingleByte(device, byte); };
    bus.writeRegister8 = [&i2c](uint8_t device, uint8_t control, uint8_t value) {
        return i2c.I2cWriteRegister8(device, control, value);
    };
    bus.writeSingleBytes = [&i2c](uint8_t device, std::span<const uint8_t> bytes) {
        return i2c.I2cWriteSingleBytes(device, bytes);
    };
    bus.writeRegister8Run = [&i2c](uint8_t device, uint8_t control, std::span<const uint8_t> values) {
        return i2c.I2cWriteRegister8Run(device, control, values);
    };
    return bus;
}

} // namespace ondrel::hw
