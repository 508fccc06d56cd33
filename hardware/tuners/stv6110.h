#pragma once
// Driver of the STV6110 tuner of the STV0903 module (16 MHz crystal). Reads open the repeater at 0xD0;
// writes go through the demodulator found at start. Every routine stops at the first register transfer
// or wait that fails.
#include "hardware/tuners/tuner_bus.h"

#include <array>
#include <cstdint>

namespace ondrel::hw {

// Writes the first five bytes of Stv6110Defaults to registers 0 to 4, 1 ms apart, then waits 10 ms.
bool InitStv6110(const TunerBus& bus, uint8_t address);
// Registers 0 to 7; the reading stops at the first failure.
bool ReadStv6110Registers(const TunerBus& bus, uint8_t address, std::array<uint8_t, 8>& registers);

// Tunes to `frequencyKhz` (clamped to 650000..2600000) and runs the VCO calibration. `setKhz` is 0 until
// the frequency set is known.
bool TuneStv6110(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz);
// The frequency registers 2 and 3 set; 99999 when they could not be read.
bool ReadStv6110Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz);

// Low-pass bandwidth (MHz): read, and set with the filter calibration.
bool ReadStv6110Bandwidth(const TunerBus& bus, uint8_t address, int& mhz);
bool WriteStv6110Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz);
// Baseband gain (dB): 0 to 16 in steps of 2.
bool ReadStv6110BasebandGain(const TunerBus& bus, uint8_t address, int& db);
bool WriteStv6110BasebandGain(const TunerBus& bus, uint8_t address, int db, int& setDb);

} // namespace ondrel::hw
