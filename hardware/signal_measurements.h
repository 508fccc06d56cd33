#pragma once
// The signal measurements: the RF level from the AGC1 integrator, the AGC2 gain with the thresholds of
// its useful range, and the carrier-to-noise ratio from the averaged noise readings of the DVB-S and
// DVB-S2 decoders, on the STV0903/STV0913 and on the STV0910. None is a register value: each reading is
// converted through the calibration tables of the front-end module (signal_tables.h) and the AGC2
// reference in force. Registers are those of the path in use.
//
// A failed register read or wait ends a routine with false; the outputs already written keep their new
// values, the C/N is written last. A C/N reading takes 16 register pairs and about 21 ms of waits (5 ms
// to settle, then 1 ms after each pair), all through the program's clock. Main thread only.
#include "hardware/demod.h"
#include "hardware/signal_tables.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ondrel::hw {

// ---- Pure conversions -------------------------------------------------------------------------------

// The AGC1 table of a module kind; empty for kind 4, which has none.
std::span<const LevelPoint> Agc1TableOfKind(uint8_t nimKind);
// The level of the first row, from the top, whose threshold is at most `raw`, or of the last row.
int32_t Agc1LevelOfRaw(std::span<const LevelPoint> table, uint16_t raw);

// The AGC2 gain and the integrator range in which it is computed.
struct Agc2Gain {
    int32_t lower = 0;     // integrator at or below which the gain is 0
    int32_t upper = 0;     // integrator at or above which the gain is the kind's floor (at most 65535)
    int32_t gainTenths = 0; // -460 to 0
};
// The AGC2 gain of integrator `i` on module `nimKind` at `symbolRateKs` (raised to at least 75) with the
// AGC2 reference `reference`; `masterClock` is the clock of the module's demodulator in Hz. The
// conversion is calibrated for the references 56, 87 and 211; any other one is taken as 87. Nothing for
// kinds 0 and 4, which have no conversion, and nothing when a value is not finite (no master clock, or
// the logarithm of a value that is not positive).
std::optional<Agc2Gain> Agc2GainOf(uint8_t nimKind, uint32_t symbolRateKs, uint8_t reference, uint32_t masterClock,
                                   uint16_t i);

// The C/N tables' scans, from the last row down. The STV0903/STV0913 DVB-S reading stops at the first
// row whose threshold, scaled for the AGC2 reference (56: + 80; 87: x 1.35; 211: (t - 375) x 1.25 +
// 4650), exceeds the mean; nothing for another reference. The others stop at the first row whose
// threshold exceeds the mean. A mean below the smallest threshold gives the highest level, one at or
// above the largest the first row's level.
std::optional<int32_t> CnDvbSOfMean(uint16_t mean, uint8_t agc2Ref);
int32_t CnOfMean(std::span<const LevelPoint> table, uint16_t mean);

// ---- Register routines ------------------------------------------------------------------------------

// AGCIQIN1/0 into `raw`, and the level (tenths of dB, positive) the kind's table gives for it; kind 4
// leaves `level` as it was. True when both reads succeeded.
bool ReadAgc1Level(Demod& d, uint8_t nimKind, uint16_t& raw, int32_t& level);

// AGC2I1/0 into `integrator`, then the gain and thresholds of Agc2GainOf with the module's master clock
// (DemodMasterClock below kind 5, Stv0910MasterClock from kind 5 on). Kinds 0 and 4 leave the outputs
// as they were and give true; a conversion that is not finite gives false with only the integrator
// written.
bool ReadAgc2Gain(Demod& d, uint8_t nimKind, uint32_t symbolRateKs, uint8_t reference, int32_t& upper,
                  int32_t& lower, int32_t& gainTenths, uint16_t& integrator);

// C/N in tenths of dB and the averaged noise reading it comes from. STV0903/STV0913: DVB-S from
// NOSDATAT1/0, DVB-S2 from NNOSPLHT1/0 (the reference-87 table when AGC2REF reads 87), AGC2REF read after
// the readings; a DVB-S reading at an AGC2 reference other than 56, 87 and 211 gives true, the mean and
// no C/N. STV0910: DVB-S from NNOSDATAT1/0 with AGC2REF read first, DVB-S2 from NNOSPLHT1/0 with AGC2REF
// read after (the reference-87 table when it reads 57); with AGC2REF 211 both divide the C/N found by
// 1.7, rounded.
bool ReadCnDvbS(Demod& d, uint16_t& mean, int32_t& cnTenths);
bool ReadCnDvbS2(Demod& d, uint16_t& mean, int32_t& cnTenths);
bool ReadCnDvbSStv0910(Demod& d, uint16_t& mean, int32_t& cnTenths);
bool ReadCnDvbS2Stv0910(Demod& d, uint16_t& mean, int32_t& cnTenths);

} // namespace ondrel::hw
