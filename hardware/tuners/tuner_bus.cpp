/*
 * Passes each tuner register access to the matching repeater call of the I2C master, and builds
 * waits and calibration polls on top.
 */
#include "tuner_bus.h"

#include "hardware/clock.h"

namespace ondrel::hw {

bool ReadTuner(const TunerBus& bus, TunerRead form, uint8_t device, uint8_t reg, uint8_t& value)
{
    switch (form) {
    case TunerRead::ViaD2:
        return bus.i2c.ReadTunerRegisterAtD2(device, reg, value);
    case TunerRead::ViaDemod:
        return bus.i2c.ReadTunerRegister(bus.demodAddress, device, reg, value);
    case TunerRead::OpenAtD0:
        return bus.i2c.ReadTunerRegisterOpenAtD0(bus.demodAddress, device, reg, value);
    }
    return false;
}

bool WriteTuner(const TunerBus& bus, uint8_t demod, uint8_t device, uint8_t reg, uint8_t value)
{
    return bus.i2c.WriteTunerRegister(demod, device, reg, value);
}

bool WaitMs(uint32_t milliseconds) { return WaitMicroseconds(milliseconds * 1000); }

bool PollUntilClear(
    const TunerBus& bus, TunerRead form, uint8_t device, uint8_t reg, uint8_t mask, int polls, uint32_t waitMs)
{
    for (int i = 0; i < polls; ++i) {
        uint8_t value = 0;
        // The wait follows the read even when the bits are already clear, so success too is
        // reported only after it.
        if (!ReadTuner(bus, form, device, reg, value) || !WaitMs(waitMs))
            return false;
        if ((value & mask) == 0)
            return true;
    }
    // Running out of polls counts as success; the caller cannot tell it from bits that cleared.
    return true;
}

} // namespace ondrel::hw
