#pragma once
// Driver of the STV6120 dual tuner of the STV0910 module, behind the repeater of the demodulator at
// 0xD2. Only its first tuner is tuned; the frequency of either can be read back. Every routine returns
// true when each of its register transfers and waits succeeded, and stops at the first that fails
// (a tuning can stop with some of its registers written).
#include "hardware/tuners/tuner_bus.h"

#include <array>
#include <cstdint>

namespace ondrel::hw {

inline constexpr uint8_t Stv6120Address = 0xC0;

// Writes Stv6120Defaults to registers 0 to 24, 1 ms apart, then waits 10 ms.
bool InitStv6120(const TunerBus& bus, uint8_t address);
// Registers 0 to 24 of the tuner at 0xC0, 10 ms apart. After a failed read the rest is not read (and
// the function returns false once its waits are done).
bool ReadStv6120Registers(const TunerBus& bus, std::array<uint8_t, 25>& registers);

// Tunes the first tuner of the STV6120 at 0xC0 to `frequencyKhz` (clamped to 143750..2450000) and
// runs its VCO calibration; `setKhz` is the frequency set.
bool TuneStv6120(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz);

// The frequency the registers of tuner 1 (tuner 2) set; 99999 when they could not be read. The result
// is that of the calibration register's read that follows.
bool ReadStv6120Tuner1Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz);
bool ReadStv6120Tuner2Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz);

// Low-pass bandwidth (MHz) of tuner 1: read, and set with the filter calibration.
bool ReadStv6120Bandwidth(const TunerBus& bus, uint8_t address, int& mhz);
bool WriteStv6120Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz);
// Baseband gain (dB) of tuner 1: 0 to 16 in steps of 2.
bool ReadStv6120BasebandGain(const TunerBus& bus, uint8_t address, int& db);
bool WriteStv6120BasebandGain(const TunerBus& bus, uint8_t address, int db, int& setDb);
// The LNA and path switches: bits 5 (a) and 6 (b) of register 1, bits 6 (c) and 5 (d) of register 11.
// Reads the tuner at 0xC0, writes the one at `address`.
bool WriteStv6120LnaAndPath(const TunerBus& bus, uint8_t address, bool a, bool b, bool c, bool d);

} // namespace ondrel::hw
