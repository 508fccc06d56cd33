#pragma once
// The calibration tables of the signal measurements: each row pairs a level (tenths of dB) with the
// register reading at which the measurement reaches it. The readings fall as the level rises, except at
// the few rows the module makers stored out of order (rows 400 and 410 of the STV6110 table, 190 of the
// STV6120 table, 16 to 19 of the STV0910 DVB-S2 table); they are kept as stored and scanned as they
// stand, so a reading never stops on them where a neighbour comes first.
#include <cstdint>
#include <span>

namespace ondrel::hw {

struct LevelPoint {
    int32_t level = 0;      // tenths of dB
    uint32_t threshold = 0; // register reading
};

// RF level from the AGC1 integrator, by tuner: the STV6110 and STV6111 modules (kinds 0, 1, 2), the
// STB6100 module (kind 3), the STV6120 and two-STV6111 modules (kinds 5, 6, 7).
std::span<const LevelPoint> Agc1LevelTable();
std::span<const LevelPoint> Agc1LevelTableStb6100();
std::span<const LevelPoint> Agc1LevelTableStv6120();

// C/N from the averaged noise readings: the STV0903/STV0913 DVB-S reading (NOSDATAT), its DVB-S2 reading
// (NNOSPLHT) at AGC2 references other than 87 and at 87, and the STV0910's DVB-S (NNOSDATAT) and DVB-S2
// (NNOSPLHT) readings.
std::span<const LevelPoint> CnTableDvbS();
std::span<const LevelPoint> CnTableDvbS2();
std::span<const LevelPoint> CnTableDvbS2Ref87();
std::span<const LevelPoint> CnTableDvbSStv0910();
std::span<const LevelPoint> CnTableDvbS2Stv0910();

} // namespace ondrel::hw
