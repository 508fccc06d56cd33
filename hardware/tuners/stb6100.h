#pragma once
// Driver of the STB6100 tuner of the STV0903 module at 0xD4 (27 MHz crystal). The chip is read as one
// block of its 12 registers from register 0; writes go through the demodulator at 0xD4. Every routine
// stops at the first register transfer or wait that fails.
#include "hardware/tuners/tuner_bus.h"

#include <array>
#include <cstdint>

namespace ondrel::hw {

// Writes Stb6100Defaults to registers 1 to 11, without waits.
bool InitStb6100(const TunerBus& bus, uint8_t address);
// The 12 registers in one read.
bool ReadStb6100Registers(const TunerBus& bus, uint8_t address, std::array<uint8_t, 12>& registers);

// Tunes to `frequencyKhz` (clamped to 950000..2150000); `setKhz` is the frequency set.
bool TuneStb6100(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz);
// The frequency the registers set; 99999 when they could not be read.
bool ReadStb6100Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz);

// Low-pass bandwidth (MHz): read, and set.
bool ReadStb6100Bandwidth(const TunerBus& bus, uint8_t address, int& mhz);
bool WriteStb6100Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz);
// Baseband gain (dB, -10 to 14 in steps of 2). `highBitsSet` is true when register 5 is 32 or more.
bool ReadStb6100BasebandGain(const TunerBus& bus, uint8_t address, int& db, bool& highBitsSet);
bool WriteStb6100BasebandGain(const TunerBus& bus, uint8_t address, int db, int& setDb);

} // namespace ondrel::hw
