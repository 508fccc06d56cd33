/*
 * Moves a demodulator between its normal and low-symbol-rate master clocks by rewriting
 * synthesiser registers over I2C. The module kind picks the chip address, crystal and divider
 * values, and the recorded clock must match what those dividers produce. Nothing is rolled back:
 * after a failure, registers already written keep their new values and the crystal field has
 * already changed.
 */
#include "demod_clock_plan.h"

#include "hardware/demod_conversions.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_status.h"

#include <initializer_list>
#include <utility>

namespace ondrel::hw {

using namespace demodreg;

namespace {

using Writes = std::initializer_list<std::pair<uint16_t, uint8_t>>;

bool WriteAll(Demod& d, uint8_t address, Writes writes)
{
    for (const auto& [reg, value] : writes)
        if (!d.WriteDemodRegister(address, reg, value))
            return false;
    return true;
}

// Sets or clears bit 3 of a DEMOD register by read-modify-write.
bool SetDemodLowRateBit(Demod& d, uint8_t address, uint16_t reg, bool set)
{
    // A failed read stops before the write, so this initial 0 never reaches the chip.
    uint8_t v = 0;
    return d.ReadDemodRegister(address, reg, v) &&
           d.WriteDemodRegister(address, reg, ReplaceBits(v, 0x08, set ? 0x08 : 0x00));
}

} // namespace

bool SwitchLowSrClockStv0903(Demod& d, uint8_t nimKind, bool low)
{
    uint8_t address = 0;
    bool written = false;
    uint32_t clock = 0;
    switch (nimKind) {
    case 1:
    case 4:
        // (NCOARSE + 1) x 16 MHz / 4.
        address = 0xD0;
        d.DemodCrystal = 16'000'000;
        // NCOARSE 14 gives 15 x 16 / 4 = 60 MHz; 29 gives 30 x 16 / 4 = 120 MHz.
        written = WriteAll(d, address, {{SYNTCTRL, 0x22}, {NCOARSE, low ? uint8_t{14} : uint8_t{29}}});
        clock = low ? 60'000'000 : 120'000'000;
        break;
    case 2:
        address = 0xD0;
        d.DemodCrystal = 16'000'000;
        // Only NCOARSE1 differs between the two rates: 0x1E (30) is twice 0x0F (15), as 120 MHz is
        // twice 60 MHz.
        written = WriteAll(d, address,
                           {{SYNTCTRL, 0x02}, {NCOARSE, 0x39}, {NCOARSE1, low ? uint8_t{0x0F} : uint8_t{0x1E}}, {NCOARSE2, 4}});
        clock = low ? 60'000'000 : 120'000'000;
        break;
    case 3:
        // 12 x 27 MHz / 6 low, 20 x 27 MHz / 4 normal.
        address = 0xD4;
        d.DemodCrystal = 27'000'000;
        // The divisor changes as well as the multiplier, so SYNTCTRL differs too; NCOARSE holds
        // the multiplier less one, 11 for 12 and 19 for 20.
        written = low ? WriteAll(d, address, {{SYNTCTRL, 0x02}, {NCOARSE, 11}})
                      : WriteAll(d, address, {{SYNTCTRL, 0x22}, {NCOARSE, 19}});
        clock = low ? 54'000'000 : 135'000'000;
        break;
    default:
        return false;
    }
    if (!written)
        return false;
    d.DemodMasterClock = clock;
    // The clock is already recorded here, so a false from this step does not mean the old clock is
    // still running.
    return SetDemodLowRateBit(d, address, DEMOD, !low);
}

bool SwitchLowSrClockStv0910(Demod& d, uint8_t nimKind, bool low)
{
    if (nimKind < 5 || nimKind > 7)
        return false;
    const uint8_t address = nimKind == 7 ? 0xD6 : 0xD2;
    // Computed directly because the writes below take absolute addresses and bypass
    // PathRegister().
    const uint16_t p2Demod = DEMOD - Stv0910Path2Offset;
    d.Stv0910Crystal = 30'000'000;

    if (!d.WriteDemodRegister(address, SYNTCTRL, 0xC2))
        return false;
    // Both paths stop searching while the clock changes; these two results are not waited for.
    (void)WriteDemodSearchModePath1(d, 0x1C);
    (void)WriteDemodSearchModePath2(d, 0x1C);
    // 2 x 30 MHz x NCOARSE1 / 8: 9 gives 67.5 MHz, 18 gives 135 MHz.
    if (!WriteAll(d, address, {{NCOARSE, 0x39}, {NCOARSE1, low ? uint8_t{9} : uint8_t{18}}, {NCOARSE2, 4}}))
        return false;
    // Bit 3 is set for low here, whereas the STV0903 plan clears it for low.
    if (low && !(SetDemodLowRateBit(d, address, DEMOD, true) && SetDemodLowRateBit(d, address, p2Demod, true)))
        return false;
    if (!WriteAll(d, address, {{SYNTCTRL, 0x42}, {SYNTCTRL, 0x02}}))
        return false;
    d.Stv0910MasterClock = low ? 67'500'000 : 135'000'000;
    if (low)
        return WriteDemodSearchModePath1(d, 0x15) && WriteDemodSearchModePath2(d, 0x15);
    // Path 1 keeps mode 0x1C: the receiver works on path 2.
    return WriteDemodSearchModePath2(d, 0x15);
}

} // namespace ondrel::hw
