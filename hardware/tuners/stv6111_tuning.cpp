/*
 * Turns a frequency and a PLL reference into an output divider, an 18-bit fractional divider and a
 * charge-pump code, and maps these to and from register bytes. SynthesisedKhz serves both the plan
 * and the read-back, so the frequency reported after tuning matches the one decoded from the same
 * bits.
 */
#include "stv6111_tuning.h"

#include "hardware/tuners/tuner_arithmetic.h"

#include <algorithm>

namespace ondrel::hw {

namespace {
constexpr uint64_t fractionOne = 1u << 18;

uint32_t SynthesisedKhz(uint64_t referenceKhz, uint64_t n, uint64_t fraction, uint64_t divider)
{
    // Scaling N by 2^18 keeps the sum in integers, so rounding happens once, in the final
    // division.
    return static_cast<uint32_t>(RoundHalfEven(referenceKhz * (n * fractionOne + fraction), divider * fractionOne));
}
} // namespace

uint8_t Stv6111ChargePump(uint32_t vcoMhz)
{
    struct Step {
        uint32_t below;
        uint8_t code;
    };
    // Limits are exclusive and must stay in ascending order, since the first match wins: 2700
    // gives code 1. Code 4 is not produced.
    static constexpr Step steps[] = {{2700, 0}, {2950, 1}, {3300, 2}, {3700, 3}, {4200, 5}, {4800, 6}};
    for (const Step& s : steps)
        if (vcoMhz < s.below)
            return s.code;
    return 7;
}

Stv6111Tuning PlanStv6111(uint32_t frequencyKhz, uint32_t referenceKhz)
{
    Stv6111Tuning t;
    t.frequencyKhz = std::clamp(frequencyKhz, Stv6111MinKhz, Stv6111MaxKhz);
    const uint64_t f = t.frequencyKhz;
    // The switch at 1300000 keeps the VCO between 2600000 and 5200000 kHz, so N stays at or below
    // 346 even with the 15 MHz reference and fits 9 bits.
    t.divideBy4 = f <= 1300000;
    const uint64_t vcoKhz = f * t.divider();
    t.n = static_cast<uint32_t>(vcoKhz / referenceKhz);
    // For 1550000 kHz at 16 MHz the VCO runs at 3100000: N = 193, remainder 12000, fraction 196608
    // (0.75).
    t.fraction = static_cast<uint32_t>(RoundHalfEven((vcoKhz % referenceKhz) * fractionOne, referenceKhz));
    t.chargePump = Stv6111ChargePump(static_cast<uint32_t>(vcoKhz / 1000));
    t.setKhz = SynthesisedKhz(referenceKhz, t.n, t.fraction, t.divider());
    return t;
}

uint8_t Stv6111Reg3(uint8_t reg3, const Stv6111Tuning& t)
{
    return static_cast<uint8_t>((reg3 & 0x7F) | (t.divideBy4 ? 0x80 : 0x00));
}

uint8_t Stv6111Reg4(const Stv6111Tuning& t) { return static_cast<uint8_t>(t.n & 0xFF); }

// The cast cuts F down to its low 7 bits, above N bit 8 in bit 0. Registers 6 and 7 take the next
// 8 and the top 3 bits.
uint8_t Stv6111Reg5(const Stv6111Tuning& t) { return static_cast<uint8_t>((t.fraction << 1) | ((t.n >> 8) & 1)); }

uint8_t Stv6111Reg6(const Stv6111Tuning& t) { return static_cast<uint8_t>((t.fraction >> 7) & 0xFF); }

uint8_t Stv6111Reg7(uint8_t reg7, const Stv6111Tuning& t)
{
    return static_cast<uint8_t>((reg7 & 0x18) | ((t.fraction >> 15) & 7) | (t.chargePump << 5));
}

uint32_t Stv6111FrequencyKhz(std::span<const uint8_t, 5> regs, uint32_t referenceKhz)
{
    // regs[0..4] are registers 3 to 7.
    const uint64_t divider = 2u << (regs[0] >> 7);
    const uint64_t n = regs[1] | ((regs[2] & 1u) << 8);
    // Reassembles F from its 7, 8 and 3 bit parts; the mask on register 7 keeps the charge-pump
    // code out.
    const uint64_t fraction = (regs[2] >> 1) | (uint64_t{regs[3]} << 7) | (uint64_t{regs[4] & 7u} << 15);
    return SynthesisedKhz(referenceKhz, n, fraction, divider);
}

} // namespace ondrel::hw
