#pragma once
// Which demodulator registers do more when written than store the value: they act at once on the chip (a
// reset, a command, a clock, the I2C interface or repeater, a transmitter). A run of writes may share one
// USB write, and so have its writes after a refused one take effect before it and be written again after
// it, only where every register of the run just stores its value; each of these goes on its own.
#include "hardware/regmaps/register_tables.h"

#include <span>
#include <vector>

namespace ondrel::hw {

// By name (path prefix P1_/P2_ or none) and address:
// - the I2C interface and the tuner repeater: I2CCFG, CLKI2CFG, I2CRPT;
// - clocks, PLL, power and standby: NCOARSE, NCOARSE1, NCOARSE2, SYNTCTRL, FILTCTRL, STOPCLK1, STOPCLK2,
//   PREGCTL, STDBYCFG;
// - the demodulator's state-machine command DMDISTATE; the packet delineator's reset PDELCTRL1; the
//   stream output's FIFO reset TSCFGH;
// - the test registers (0xFF00 on, the resets TSTRES0 among them);
// - the transmitters: the DiSEqC transmitter (DISTX..., F22TX) and the FSK transmitter's control FSKTCTRL;
// - the STV0903's tuner controller (TNR...: a write of its frequency makes it program the tuner);
// - the counters a write clears or starts: the error counters' controls ERRCTRL1, ERRCTRL2 (and the
//   STV0910's short-frame counter's SFERRCTRL), the LDPC error counter LDPCERR1/0, the FEC spy's control
//   FECSPY and its frame counter FBERCPT4..0.
bool ActsWhenWritten(const RegisterMapEntry& entry);

// The addresses of the registers of `map` that act when written, sorted.
std::vector<uint16_t> RegistersActingWhenWritten(std::span<const RegisterMapEntry> map);

// Whether `address` is the address of a register that acts when written on any of the three
// demodulators (the STV0903's, STV0913's or STV0910's map), for writers that do not know the chip.
bool ActsWhenWrittenOnAnyDemodulator(uint16_t address);

} // namespace ondrel::hw
