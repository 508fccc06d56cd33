#pragma once
// Driver of the STV6111: the single tuner of the STV0913 module (behind the demodulator at 0xD0, 16 MHz
// reference) and the two tuners of the dual STV0910 module (0xC0 and 0xC6 behind the demodulator at
// 0xD6, 15 MHz reference). Every routine stops at the first register transfer or wait that fails.
#include "hardware/tuners/tuner_bus.h"

#include <array>
#include <cstdint>

namespace ondrel::hw {

// Writes Stv6111Defaults to registers 0 to 10, 1 ms apart, then waits 10 ms.
bool InitStv6111(const TunerBus& bus, uint8_t address);
// Registers 0 to 10; the reading stops at the first failure.
bool ReadStv6111Registers(const TunerBus& bus, uint8_t address, std::array<uint8_t, 11>& registers);

// Tunes to `frequencyKhz` (clamped to 650000..2600000) and runs the VCO calibration; `setKhz` is the
// frequency set. The single form reads with the repeater opened at 0xD0 and uses the 16 MHz reference;
// the dual form reads through the demodulator found at start and uses 15 MHz.
bool TuneStv6111(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz);
bool TuneDualStv6111(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz);

// The frequency registers 3 to 7 set (15 MHz reference behind the demodulator at 0xD6, else 16 MHz);
// 99999 when they could not be read.
bool ReadStv6111Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz);

// Low-pass bandwidth in MHz: read, and set (clamped to 12..100, in steps of 2) with its calibration.
bool ReadStv6111Bandwidth(const TunerBus& bus, uint8_t address, int& mhz);
bool WriteStv6111Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz);

} // namespace ondrel::hw
