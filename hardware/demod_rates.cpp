/*
 * Moves symbol rate, carrier offset and transport-stream figures between callers and the
 * demodulator's registers, leaving the arithmetic to the conversion functions. Writing a rate
 * computes the complete set-up first and then sends six bytes; reading collects a run of bytes,
 * joins them high byte first and converts the word. The path-2 variants share the same helpers and
 * differ in base address and master clock. That clock must belong to the chip being accessed,
 * because the conversions scale by it.
 */
#include "demod_rates.h"

#include "hardware/demod_conversions.h"
#include "hardware/demod_registers.h"

#include <algorithm>
#include <array>

namespace ondrel::hw {

using namespace demodreg;

namespace {

// The six set-up registers from SFRINIT1 on: initial value, upper and lower limits.
bool WriteSetup(Demod& d, uint16_t sfrinit1, const SymbolRateSetup& setup)
{
    const RegisterPair init = SymbolRateRegisterBytes(setup.init);
    const RegisterPair upper = SymbolRateRegisterBytes(setup.upper);
    const RegisterPair lower = SymbolRateRegisterBytes(setup.lower);
    // The order must match the consecutive addresses from SFRINIT1 (0xF45E) to SFRLOW0 (0xF463),
    // high byte before low.
    const uint8_t bytes[6] = {init.high, init.low, upper.high, upper.low, lower.high, lower.low};
    // A failed write ends the loop without restoring the registers already written, so the chip
    // can be left with a mix of old and new limits.
    for (uint16_t i = 0; i < 6; ++i)
        if (!d.Write(static_cast<uint16_t>(sfrinit1 + i), bytes[i]))
            return false;
    return true;
}

bool ReadFound(Demod& d, uint16_t sfr3, uint32_t masterClock, std::array<uint8_t, 4>& sfr, uint32_t& rate,
               int32_t& timingOffset)
{
    // SFR3..SFR0 then TMGREG2..TMGREG0, as one run: the rate is given when its four bytes came.
    const uint16_t tmgreg2 = static_cast<uint16_t>(sfr3 + (TMGREG2 - SFR3));
    // TMGREG2 lies four addresses after SFR3, so the run covers seven consecutive registers on
    // either path.
    std::array<uint16_t, 7> regs{};
    for (uint16_t i = 0; i < 4; ++i)
        regs[i] = static_cast<uint16_t>(sfr3 + i);
    for (uint16_t i = 0; i < 3; ++i)
        regs[4 + i] = static_cast<uint16_t>(tmgreg2 + i);
    std::array<uint8_t, regs.size()> v{};
    const size_t read = d.ReadRun(regs, v.data());
    if (read < 4)
        return false;
    std::copy_n(v.begin(), 4, sfr.begin());
    const uint32_t word = uint32_t{v[0]} << 24 | uint32_t{v[1]} << 16 | uint32_t{v[2]} << 8 | v[3];
    const uint32_t found = FoundSymbolRate(word, masterClock);
    rate = found;
    // With four to six bytes the result is false although sfr and rate are already updated; only
    // timingOffset keeps its old value.
    if (read < regs.size())
        return false;
    timingOffset = TimingOffset(found, uint32_t{v[4]} << 16 | uint32_t{v[5]} << 8 | v[6]);
    return true;
}

} // namespace

bool WriteSymbolRate(Demod& d, uint32_t rateKs, bool wide, uint32_t& value)
{
    const auto setup = SymbolRateSetupFor(rateKs, wide, d.DemodMasterClock);
    // An excessive rate leaves both `value` and the registers untouched, whereas false from the
    // writes below comes with `value` already set.
    if (!setup)
        return false;
    // The initial value is known before the first write.
    value = setup->init;
    return WriteSetup(d, d.PathRegister(SFRINIT1), *setup);
}

bool WriteSymbolRatePath2(Demod& d, uint32_t rateKs, uint32_t tolerancePercent, uint32_t& value)
{
    const auto setup = SymbolRateSetupPath2(rateKs, tolerancePercent, d.Stv0910MasterClock);
    if (!setup)
        return false;
    value = setup->init;
    // The path-2 address is formed directly, not through PathRegister, so it does not depend on
    // the path that d maps to.
    return WriteSetup(d, SFRINIT1 - Stv0910Path2Offset, *setup);
}

bool ReadSymbolRate(Demod& d, std::array<uint8_t, 4>& sfr, uint32_t& rate, int32_t& timingOffset)
{
    // SFR3 is passed unmapped, unlike SFRINIT1 in WriteSymbolRate.
    return ReadFound(d, SFR3, d.DemodMasterClock, sfr, rate, timingOffset);
}

bool ReadSymbolRatePath2(Demod& d, std::array<uint8_t, 4>& sfr, uint32_t& rate, int32_t& timingOffset)
{
    return ReadFound(d, SFR3 - Stv0910Path2Offset, d.Stv0910MasterClock, sfr, rate, timingOffset);
}

bool ReadCarrierOffset(Demod& d, uint8_t nimKind, int32_t& offsetKhz)
{
    static constexpr std::array<uint16_t, 3> regs = {CFR2, CFR1, CFR0};
    std::array<uint8_t, regs.size()> c{};
    // A partial word would give a meaningless offset, so all three bytes are required.
    if (d.ReadPathRun(regs, c.data()) != regs.size())
        return false;
    // The offset is proportional to this clock, so a wrong kind scales the result wrongly without
    // any error.
    const uint32_t clock = nimKind >= 5 && nimKind <= 7 ? d.Stv0910MasterClock : d.DemodMasterClock;
    offsetKhz = CarrierOffsetKhz(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2], clock);
    return true;
}

bool ReadTsBitrate(Demod& d, uint32_t& bitsPerSecond)
{
    static constexpr std::array<uint16_t, 2> regs = {TSBITRATE1, TSBITRATE0};
    std::array<uint8_t, regs.size()> v{};
    if (d.ReadPathRun(regs, v.data()) != regs.size())
        return false;
    bitsPerSecond = TsBitrate(d.DemodMasterClock, static_cast<uint16_t>(v[0] << 8 | v[1]));
    return true;
}

bool ReadTsClock(Demod& d, uint8_t& speed, uint32_t& clock)
{
    uint8_t s = 0;
    if (!d.ReadPath(TSSPEED, s))
        return false;
    // Stored before TSDIVN is read, so the caller has the speed even when that read fails or
    // TsClock returns false.
    speed = s;
    uint8_t divn = 0;
    if (!d.ReadPath(TSDIVN, divn))
        return false;
    return TsClock(s, divn, clock);
}

// The whole byte is written without reading it first, so every bit of TSGENERAL takes the fixed
// pattern.
bool WriteTsCrossed(Demod& d, bool on) { return d.Write(TSGENERAL, on ? 0x0A : 0x08); }

} // namespace ondrel::hw
