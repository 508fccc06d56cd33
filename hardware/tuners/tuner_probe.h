#pragma once
// Finding the tuner and the LNA of a front-end module: a register value of the chip, read the way the
// module's kind reaches it, or 0xFF when nothing answered.
#include "hardware/tuners/tuner_bus.h"

#include <cstdint>

namespace ondrel::hw {

// Reads registers 0, 1, 2 and 3 in turn until one reads successfully as something other than 0xFF, and
// returns that value. Kinds 0, 1, 2 and 4 read with the repeater opened at 0xD0, kinds 5 and 6 through
// the demodulator at 0xD2, kind 7 through the demodulator found at start; kind 3 reads the STB6100's
// block once and looks at its first four bytes. Other kinds have no tuner: 0xFF.
uint8_t ProbeTuner(const TunerBus& bus, uint8_t nimKind, uint8_t address);
// The same for an STVVGLNA, which only the kinds 5 and 6 can carry (0xFF at once for the others).
uint8_t ProbeLna(const TunerBus& bus, uint8_t nimKind, uint8_t address);

} // namespace ondrel::hw
