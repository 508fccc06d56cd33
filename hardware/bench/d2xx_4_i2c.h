#pragma once
// The test bench's two I2C channels: the master on device A (front-end module, displays, GPIO) and the
// aux on device C (displays and GPIO of the second bridge chip). Each is a complete I2C master with its
// own engine state, clock divisor and lock (the master's I2cLock, the aux's I2cLockAux), driven by its
// profile (BenchMasterProfile, BenchAuxProfile). The routines below are the bench's names for what it
// does on them; the front-end register routines exist on the master only.
#include "hardware/bench/d2xx_unit_4devices.h"
#include "hardware/i2c_master.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ondrel::hw {

class D2xx4I2C {
public:
    // `showMessage` puts up a message box ("set latency failed", "pb scanoutA", ...).
    D2xx4I2C(D2XXUnit4devices& devices, std::function<void(const std::string&)> showMessage);
    D2xx4I2C(const D2xx4I2C&) = delete;
    D2xx4I2C& operator=(const D2xx4I2C&) = delete;

    I2cMaster master;
    I2cMaster aux;

    // Master channel, bench forms.
    // The low GPIO byte read from the pins; false when the engine did not answer.
    bool ReadLowGpio(uint8_t& value);
    // The second LNB supply: the low byte becomes the pins' lower four bits with the upper four of
    // `value`, which gets the byte written back. Nothing is written when the pins could not be read.
    bool SetLowGpioHighNibble(uint8_t& value);

    // Aux channel. The queue, bus and byte routines expect the caller to hold I2cLockAux, as their
    // master counterparts do; the transfers and GPIO routines take it themselves.
    bool QueueMpsseByteAux(uint8_t byte) { return aux.engine.QueueMpsseByte(byte); }
    bool FlushMpsseQueueAux() { return aux.engine.FlushMpsseQueue(); }
    bool ReadMpsseResponseAux(uint8_t* destination, uint32_t bitCount)
    {
        return aux.engine.ReadMpsseResponse(destination, bitCount);
    }
    bool SyncMpsseAux() { return aux.engine.SyncMpsse(); }
    bool InitMpsseI2cAux() { return aux.engine.InitMpsseI2c(); }
    bool I2cStartAux() { return aux.i2c.I2cStart(); }
    bool I2cStopAux() { return aux.i2c.I2cStop(); }
    bool QueueClockBitsOutAux(uint32_t bitCount, const uint8_t* data)
    {
        return aux.engine.QueueClockBitsOut(bitCount, data);
    }
    bool QueueClockBitsInAux(uint32_t bitCount) { return aux.engine.QueueClockBitsIn(bitCount); }
    bool I2cWriteByteAckAux(uint8_t byte) { return aux.i2c.I2cWriteByteAck(byte); }
    bool I2cWriteSingleByteAux(uint8_t device, uint8_t byte) { return aux.i2c.I2cWriteSingleByte(device, byte); }
    bool I2cWriteRegister8Aux(uint8_t device, uint8_t control, uint8_t value)
    {
        return aux.i2c.I2cWriteRegister8(device, control, value);
    }
    // All eight high lines outputs, driven low.
    bool SetHighGpioAux() { return aux.gpio.SetHighGpio(0x00, 0xFF); }
    // The high GPIO byte read from the pins; false when the engine did not answer.
    bool ReadHighGpioAux(uint8_t& value);
    // The low GPIO byte, read with line 4 raised in the command (the image keeps it as it was) and only
    // SCL and SDA driven; false when the engine did not answer.
    bool ReadLowGpioAux(uint8_t& value);
};

} // namespace ondrel::hw
