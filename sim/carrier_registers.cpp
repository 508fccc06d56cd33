/*
 * Computes the demodulator's master clock in Hz and the tuner's low-pass width in kHz from stored
 * register bytes, reading bytes outside the stored range as 0.
 */
#include "carrier_registers.h"

namespace ondrel::sim {

namespace {

uint8_t at(const std::vector<uint8_t>& regs, uint16_t address)
{
    // An address below FirstRegister wraps to a huge index, so the one size check covers both
    // ends.
    const size_t i = address - Demodulator::FirstRegister;
    return i < regs.size() ? regs[i] : 0;
}

uint8_t tunerAt(const std::vector<uint8_t>& regs, size_t i) { return i < regs.size() ? regs[i] : 0; }

} // namespace

double MasterClockHz(DemodChip chip, int nimKind, const std::vector<uint8_t>& regs)
{
    using namespace carrier_reg;
    if (chip == DemodChip::Stv0903) {
        const double crystal = nimKind == 3 ? 27e6 : 16e6;
        return crystal * (at(regs, NCOARSE) + 1) / ((at(regs, SYNTCTRL) & 0x20) ? 4 : 6);
    }
    const double crystal = chip == DemodChip::Stv0910 ? 30e6 : 16e6;
    const int divider = at(regs, NCOARSE2) & 0x07;
    // A zero divider field yields 0 Hz, which callers must expect.
    return divider ? crystal * at(regs, NCOARSE1) / divider : 0.0;
}

double TunerLowPassKhz(int nimKind, const std::vector<uint8_t>& r)
{
    switch (nimKind) {
    case 1:
    case 4: return ((tunerAt(r, 4) & 0x1F) * 2 + 10) * 1000.0; // STV6110 register 4
    case 2:
    // The field is the top six bits: 0x28 gives 10 * 2 + 12 = 32 MHz, returned as 32000.
    case 7: return ((tunerAt(r, 8) >> 2) * 2 + 12) * 1000.0;   // STV6111 register 8
    case 3: return ((tunerAt(r, 6) & 0x1F) * 2 + 10) * 1000.0; // STB6100 register 6
    case 5:
    case 6: return ((tunerAt(r, 6) & 0x1F) * 2 + 10) * 1000.0; // STV6120 register 6
    default: return 0.0;
    }
}

} // namespace ondrel::sim
