#pragma once
// The simulated demodulator's measurement registers, worked back from what the receiver should show:
// the AGC1 integrator for an input level, the AGC2 integrator for the gain below the AGC1 range, and the
// averaged noise readings for a C/N. The receiver turns these registers into dBm and dB through its own
// calibration tables; the board keeps its own copies of those tables' points (the AGC1 tables in full,
// the C/N tables at one point per dB) and inverts the receiver's scalings, so a carrier of -50 dBm and
// 12 dB reads back as such.
#include <cstdint>
#include <optional>

namespace ondrel::sim {

// The correction K (dB) the receiver's RF display adds for a module kind: shown level = -L / 10 - K.
int RfDisplayCorrection(int nimKind);

// The AGC1 integrator (AGCIQIN1/0) at which the receiver's table scan for the kind stops at the level L
// (tenths of dB, a multiple of 10 as the tables step); levels above the table's first give its first
// threshold. Nothing when L lies beyond the table's last level (the signal is weaker than the AGC1 range:
// the integrator reads 0 and the AGC2 gain makes up the rest).
std::optional<uint16_t> Agc1IntegratorForLevel(int nimKind, int levelTenths);
// The last (weakest) level of the kind's AGC1 table, tenths of dB.
int Agc1LastLevel(int nimKind);

// The AGC2 integrator (AGC2I1/0) for which the receiver's AGC2 gain conversion gives `gainTenths` (a
// negative gain, tenths of dB) at the symbol rate (kS/s), the AGC2 reference register and the master
// clock. Clamped to the integrator range in which the conversion is defined; 0xFFFF where the kind reads
// a fixed gain at the top of its range.
uint16_t Agc2IntegratorForGain(int nimKind, double symbolRateKs, uint8_t agc2Reference, double masterClockHz,
                               int gainTenths);

// The noise readings' schemes: which register the receiver averages and which of its tables it scans.
enum class NoiseTable : uint8_t {
    DvbS,           // STV0903/STV0913, DVB-S (NOSDATAT), scaled by the AGC2 reference
    DvbS2,          // STV0903/STV0913, DVB-S2 (NNOSPLHT), AGC2 reference other than 87
    DvbS2Ref87,     // DVB-S2 with the reference-87 table (AGC2REF 87 on the STV0903/STV0913, 57 on the STV0910)
    DvbSStv0910,    // STV0910, DVB-S (NNOSDATAT)
    DvbS2Stv0910,   // STV0910, DVB-S2 (NNOSPLHT)
};

// The mean noise reading the receiver's scan of `table` turns into `cnTenths` (taken down to the
// table's step): the point halfway between that step and the next, so that a reading a percent off
// still gives the same C/N. DvbS applies the receiver's scaling for the AGC2 reference (56, 87, 211).
uint16_t NoiseMeanForCn(NoiseTable table, int cnTenths, uint8_t agc2Reference);

} // namespace ondrel::sim
