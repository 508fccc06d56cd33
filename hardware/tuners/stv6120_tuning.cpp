/*
 * Computes every PLL setting for a requested frequency and converts between those settings and
 * register bytes. PlanStv6120 clamps the request, picks the output divider, splits the VCO
 * frequency into N and F, and derives the charge pump and VCO band. The register functions then
 * merge these fields into bytes read earlier, and the decoder reverses the divider part through
 * the same SynthesisedKhz.
 */
#include "stv6120_tuning.h"

#include "hardware/tuners/tuner_arithmetic.h"
#include "hardware/tuners/tuner_tables.h"

#include <algorithm>

namespace ondrel::hw {

namespace {
constexpr uint64_t crystalKhz = 30000;
constexpr uint64_t fractionOne = 1u << 18;

// Frequency of N + F / 2^18 times the 15 MHz reference, divided by P.
uint32_t SynthesisedKhz(uint64_t n, uint64_t fraction, uint64_t divider)
{
    return static_cast<uint32_t>(RoundHalfEven(crystalKhz * (n * fractionOne + fraction), 2 * divider * fractionOne));
}
} // namespace

uint8_t Stv6120VcoBand(uint32_t frequencyKhz)
{
    // The kHz part is dropped before multiplying: 1550500 gives 4650, not 4651.
    const uint32_t v = (frequencyKhz / 1000) * 3;
    // The index is checked before the table is read.
    size_t index = 1;
    // Entry 0 is skipped and the loop stops at the first threshold that v exceeds, so lower
    // frequencies end in higher bands. If v exceeds entry 1, the band is 0.
    while (index < Stv6120VcoBandTable.size() && v <= Stv6120VcoBandTable[index])
        ++index;
    return static_cast<uint8_t>(index - 1);
}

uint8_t Stv6120ChargePump(uint32_t vcoMhz)
{
    struct Step {
        uint32_t below;
        uint8_t code;
    };
    // Limits are exclusive and checked in ascending order: 2473 gives code 1, and 4395 or more
    // falls through to 7.
    static constexpr Step steps[] = {{2473, 0}, {2701, 1}, {3022, 2}, {3389, 3}, {3846, 5}, {4395, 6}};
    for (const Step& s : steps)
        if (vcoMhz < s.below)
            return s.code;
    return 7;
}

Stv6120Tuning PlanStv6120(uint32_t frequencyKhz)
{
    Stv6120Tuning t;
    t.frequencyKhz = std::clamp(frequencyKhz, Stv6120MinKhz, Stv6120MaxKhz);
    const uint32_t f = t.frequencyKhz;
    // Each limit is half the next, which keeps the VCO between 2300000 and 4900000 kHz and N at or
    // below 326. At 1150000 P is 4; just above it P is 2.
    t.dividerCode = f <= 287500 ? 3 : f <= 575000 ? 2 : f <= 1150000 ? 1 : 0;
    const uint64_t p = t.divider();
    const uint64_t scaled = 2 * p * f; // the VCO frequency in units of 1/2 kHz over the 15 MHz reference
    t.n = static_cast<uint32_t>(scaled / crystalKhz);
    // For 1550000 kHz, `scaled` is 6200000: N = 206, remainder 20000, fraction 174763. The rounded
    // result is again 1550000.
    t.fraction = static_cast<uint32_t>(RoundHalfEven((scaled % crystalKhz) * fractionOne, crystalKhz));
    if (t.fraction > 0x3FFFF)
        t.fraction = 0;
    t.chargePump = Stv6120ChargePump(static_cast<uint32_t>(p * f / 1000));
    t.vcoBand = Stv6120VcoBand(f);
    t.setKhz = SynthesisedKhz(t.n, t.fraction, p);
    return t;
}

uint8_t Stv6120Reg6(uint8_t reg6, const Stv6120Tuning& t)
{
    return static_cast<uint8_t>((reg6 & 0x9F) | (t.dividerCode << 5));
}

std::array<uint8_t, 4> Stv6120DividerRegisters(const Stv6120Tuning& t, uint8_t reg5)
{
    // F is split into 7, 8 and 3 bits. It must stay within 18 bits, or its top part would spill
    // into the kept bit 3 of register 5. N = 206, F = 174763 and charge pump 3 give 0xCE, 0x56,
    // 0x55 and 0x35 when the kept bits are 0.
    return {static_cast<uint8_t>(t.n & 0xFF), static_cast<uint8_t>(((t.fraction & 0x7F) << 1) | ((t.n >> 8) & 1)),
        static_cast<uint8_t>((t.fraction >> 7) & 0xFF),
        static_cast<uint8_t>((reg5 & 0x88) | (t.chargePump << 4) | (t.fraction >> 15))};
}

// The band is merged without a mask, so it must stay below 32 to leave bit 6 as read.
uint8_t Stv6120Reg7(uint8_t reg7, const Stv6120Tuning& t) { return static_cast<uint8_t>(t.vcoBand | (reg7 & 0x40)); }

uint32_t Stv6120FrequencyKhz(std::span<const uint8_t, 5> regs)
{
    // regs[0..4] are registers 2 to 6 of the tuner.
    const uint64_t divider = 2u << ((regs[4] >> 5) & 3);
    const uint64_t n = regs[0] | ((regs[1] & 1u) << 8);
    const uint64_t fraction = (regs[1] >> 1) | (uint64_t{regs[2]} << 7) | (uint64_t{regs[3] & 7u} << 15);
    return SynthesisedKhz(n, fraction, divider);
}

} // namespace ondrel::hw
