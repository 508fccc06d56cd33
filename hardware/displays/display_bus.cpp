/*
 * Binds the display write functions to one I2C master.
 */
#include "display_bus.h"

namespace ondrel::hw {

DisplayBus DisplayBusOn(MpsseI2c& i2c)
{
    DisplayBus bus;
    // The lambdas hold i2c by reference, so it must outlive the bus and its copies.
    bus.writeSingleByte = [&i2c](uint8_t device, uint8_t byte) { return i2c.I2cWriteSingleByte(device, byte); };
    bus.writeRegister8 = [&i2c](uint8_t device, uint8_t control, uint8_t value) {
        return i2c.I2cWriteRegister8(device, control, value);
    };
    bus.writeRegister8Unit = [&i2c](uint8_t device, std::span<const MpsseI2c::Register8Write> writes) {
        return i2c.I2cWriteRegister8Unit(device, writes);
    };
    // Set together with writeRegister8Unit, whose callers must split longer runs.
    bus.register8UnitSize = MpsseI2c::MaxRegister8Unit;
    return bus;
}

} // namespace ondrel::hw
