#pragma once
// A device on the simulated I2C bus, seen at byte level: the bus does the bit timing, the START and
// STOP detection and the acknowledge bits, and calls these when a byte is complete.
#include <cstdint>

namespace ondrel::sim {

class I2cDevice {
public:
    virtual ~I2cDevice() = default;
    // Whether the device acknowledges its address now; `read` when the master means to read.
    virtual bool answers(bool read) { (void)read; return true; }
    // The device was addressed (after a START or a repeated START); `read` when the master reads.
    virtual void start(bool read) { (void)read; }
    // Told right before write(): the board time in nanoseconds from the clock's fall that ended the
    // acknowledge before this byte to the byte's first rising clock (how long the master held the lines
    // between them).
    virtual void heldBefore(int64_t nanos) { (void)nanos; }
    // A byte from the master; true to acknowledge it.
    virtual bool write(uint8_t byte) = 0;
    // The next byte the master reads.
    virtual uint8_t read() = 0;
    // A STOP ended the transaction.
    virtual void stop() {}
};

} // namespace ondrel::sim
