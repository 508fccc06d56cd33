#pragma once
// Driver of the STVVGLNA low-noise amplifiers of the STV6120 module (0xC8 and 0xCE), behind the
// repeater of the demodulator at 0xD2. The amplifier reports its gain as a 5-bit code in register 1
// once asked to (bit 5), to be read with the 2-bit range field of register 3.
#include "hardware/tuners/tuner_bus.h"

#include <array>
#include <cstdint>

namespace ondrel::hw {

// Registers 0 to 3, register 1 read again after asking for the gain code. False when any read, the
// write or the wait failed.
bool ReadStvvglnaRegisters(const TunerBus& bus, uint8_t address, std::array<uint8_t, 4>& registers);
// The amplifier's gain in dB from StvvglnaGainTable. False (and `db` unchanged) when any read, the write
// or the wait failed.
bool ReadStvvglnaGain(const TunerBus& bus, uint8_t address, double& db);
// Writes registers 0 to 3, 1 ms apart (5 ms on the test bench's channel), then waits 10 ms.
bool WriteStvvglnaRegisters(const TunerBus& bus, uint8_t address, const std::array<uint8_t, 4>& registers);

} // namespace ondrel::hw
