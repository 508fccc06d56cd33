#pragma once
// How the display drivers reach their displays: one complete I2C write per call, true when every byte was
// acknowledged. The receiver passes device A's I2C master; the test bench can route a display elsewhere.
#include <cstdint>
#include <functional>

namespace ondrel::hw {

class MpsseI2c;

struct DisplayBus {
    // The address and one byte (the Digole display).
    std::function<bool(uint8_t device, uint8_t byte)> writeSingleByte;
    // The address, a control byte and a value (the OLED).
    std::function<bool(uint8_t device, uint8_t control, uint8_t value)> writeRegister8;
};

// The display writes of an I2C master (I2cWriteSingleByte, I2cWriteRegister8).
DisplayBus DisplayBusOn(MpsseI2c& i2c);

} // namespace ondrel::hw
