#pragma once
// How the display drivers reach their displays: one complete I2C write per call, true when every byte was
// acknowledged. The receiver passes device A's I2C master; the test bench can route a display elsewhere.
#include "hardware/mpsse_i2c.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace ondrel::hw {

struct DisplayBus {
    // The address and one byte (the Digole display).
    std::function<bool(uint8_t device, uint8_t byte)> writeSingleByte;
    // The address, a control byte and a value (the OLED).
    std::function<bool(uint8_t device, uint8_t control, uint8_t value)> writeRegister8;
    // Several of those in one USB write, as a unit the driver may send again from its start (see
    // MpsseI2c::I2cWriteRegister8Unit), at most register8UnitSize of them. Empty: the driver writes
    // transfer by transfer.
    std::function<MpsseI2c::Unit(uint8_t device, std::span<const MpsseI2c::Register8Write> writes)> writeRegister8Unit;
    size_t register8UnitSize = 0;
};

// The display writes of an I2C master (I2cWriteSingleByte, I2cWriteRegister8, I2cWriteRegister8Unit).
DisplayBus DisplayBusOn(MpsseI2c& i2c);

} // namespace ondrel::hw
