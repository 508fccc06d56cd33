#pragma once
// How the tuner and LNA drivers reach their chips: registers behind the I2C repeater of a demodulator.
// Reads come in three forms that differ in which demodulator opens and closes the repeater (the module
// decides which one its tuner answers behind); writes always go through a named demodulator. Every
// helper here is one complete, retried transfer, or one wait on the program clock.
#include "hardware/mpsse_i2c.h"

#include <cstdint>

namespace ondrel::hw {

// The I2C master and the demodulator found at start (DemodI2cAddress), whose repeater the drivers use
// unless a routine names another demodulator.
struct TunerBus {
    MpsseI2c& i2c;
    uint8_t demodAddress = 0;
};

enum class TunerRead : uint8_t {
    ViaD2, // through the demodulator at 0xD2 (the STV6120 module)
    ViaDemod, // through the demodulator found at start
    OpenAtD0, // repeater opened at 0xD0, closed at the demodulator found at start (STV0903/STV0913 modules)
};

bool ReadTuner(const TunerBus& bus, TunerRead form, uint8_t device, uint8_t reg, uint8_t& value);
// A register write through the repeater of `demod`.
bool WriteTuner(const TunerBus& bus, uint8_t demod, uint8_t device, uint8_t reg, uint8_t value);
// A register write through the repeater of the demodulator found at start.
inline bool WriteTuner(const TunerBus& bus, uint8_t device, uint8_t reg, uint8_t value)
{
    return WriteTuner(bus, bus.demodAddress, device, reg, value);
}

// Waits on the program clock; false when the wait was not precise (the routine then ends).
bool WaitMs(uint32_t milliseconds);

// A calibration poll: reads `reg` up to `polls` times, each read followed by a wait, until the bits of
// `mask` read clear. Bits that never clear are not a failure; a failed read or wait is.
bool PollUntilClear(
    const TunerBus& bus, TunerRead form, uint8_t device, uint8_t reg, uint8_t mask, int polls, uint32_t waitMs);

} // namespace ondrel::hw
