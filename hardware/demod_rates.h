#pragma once
// Symbol rate (set-up of the search and the rate found), carrier offset and the transport-stream output
// rate and clock. The conversions themselves are in demod_conversions.h.
//
// One transaction per register, in the order given; a failed access ends the routine with false and
// leaves the outputs not yet written as they were.
#include "hardware/demod.h"

#include <array>
#include <cstdint>

namespace ondrel::hw {

// STV0903 / STV0913, path registers, DemodMasterClock: SFRINIT1/0, SFRUP1/0, SFRLOW1/0 for a rate in
// kS/s with a wide or narrow search (see SymbolRateSetupFor). `value` gets the initial register value
// once it is known. False, with nothing written, above 45,000 kS/s.
bool WriteSymbolRate(Demod& d, uint32_t rateKs, bool wide, uint32_t& value);
// STV0910 path 2 (absolute P2_ registers), Stv0910MasterClock, limits of +-`tolerancePercent`.
bool WriteSymbolRatePath2(Demod& d, uint32_t rateKs, uint32_t tolerancePercent, uint32_t& value);

// The rate found (S/s) and the timing offset: SFR3 ... SFR0 (returned as read), then TMGREG2 ... 0.
// ReadSymbolRate reads the path-1 registers with DemodMasterClock, ReadSymbolRatePath2 the STV0910's
// path-2 registers with Stv0910MasterClock.
bool ReadSymbolRate(Demod& d, std::array<uint8_t, 4>& sfr, uint32_t& rate, int32_t& timingOffset);
bool ReadSymbolRatePath2(Demod& d, std::array<uint8_t, 4>& sfr, uint32_t& rate, int32_t& timingOffset);

// CFR2, CFR1, CFR0: the carrier offset in kHz, with the STV0910's master clock for kinds 5 to 7.
bool ReadCarrierOffset(Demod& d, uint8_t nimKind, int32_t& offsetKhz);

// TSBITRATE1/0 with DemodMasterClock, in bit/s.
bool ReadTsBitrate(Demod& d, uint32_t& bitsPerSecond);
// TSSPEED (returned) and TSDIVN; `clock` as TsClock leaves or sets it. False when the speed field
// cannot give a clock.
bool ReadTsClock(Demod& d, uint8_t& speed, uint32_t& clock);

// TSGENERAL (0xF630) of the demodulator: 0x0A crosses the two stream outputs, 0x08 does not.
bool WriteTsCrossed(Demod& d, bool on);

} // namespace ondrel::hw
