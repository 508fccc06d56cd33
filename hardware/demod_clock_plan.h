#pragma once
// The demodulators' clock plans for low symbol rates: the master clock is lowered (and the
// demodulator's low-rate mode set) so that rates down to 32 kS/s can be tracked, or raised back for
// normal reception. Each plan writes the chip's clock synthesiser in a fixed order, every write chained:
// the first failure ends the plan with false. A master clock variable changes only once the writes
// that change the chip's clock have all succeeded.
#include "hardware/demod.h"

#include <cstdint>

namespace ondrel::hw {

// STV0903 / STV0913 modules (kinds 1 to 4): SYNTCTRL and the PLL divider(s) of the kind's demodulator,
// then its DEMOD register's bit 3 cleared (low) or set (normal) by read-modify-write. Sets DemodCrystal
// first and DemodMasterClock after the divider writes. Other kinds: nothing, false.
bool SwitchLowSrClockStv0903(Demod& d, uint8_t nimKind, bool low);

// STV0910 modules (kinds 5 to 7; the demodulator at 0xD6 for kind 7, else 0xD2): both paths' search
// stopped, the synthesiser re-programmed (67.5 MHz low, 135 MHz normal), both paths' search mode set
// again. Sets Stv0910Crystal first and Stv0910MasterClock after the synthesiser writes. The search-mode
// writes go to DemodI2cAddress. Other kinds: nothing, false.
bool SwitchLowSrClockStv0910(Demod& d, uint8_t nimKind, bool low);

} // namespace ondrel::hw
