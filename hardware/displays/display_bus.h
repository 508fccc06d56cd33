#pragma once
// How the display drivers reach their displays: one complete I2C write per call, true when every byte was
// acknowledged. The receiver passes device A's I2C master; the test bench can route a display elsewhere.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace ondrel::hw {

class MpsseI2c;

struct DisplayBus {
    // The address and one byte (the Digole display).
    std::function<bool(uint8_t device, uint8_t byte)> writeSingleByte;
    // The address, a control byte and a value (the OLED).
    std::function<bool(uint8_t device, uint8_t control, uint8_t value)> writeRegister8;
    // Runs of those writes, one per byte, as many per USB write as the master can put together; each
    // returns how many succeeded from the first on. Empty: the drivers write byte by byte.
    std::function<size_t(uint8_t device, std::span<const uint8_t> bytes)> writeSingleBytes;
    std::function<size_t(uint8_t device, uint8_t control, std::span<const uint8_t> values)> writeRegister8Run;
};

// The display writes of an I2C master (I2cWriteSingleByte, I2cWriteRegister8).
DisplayBus DisplayBusOn(MpsseI2c& i2c);

} // namespace ondrel::hw
