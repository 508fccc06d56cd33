/*
 * Chooses divider settings for a requested frequency, packs them into two register bytes and turns
 * such bytes back into a frequency. Planning and read-back share SynthesisedKhz, so both give the
 * same result for the same settings.
 */
#include "stv6110_tuning.h"

#include "hardware/tuners/tuner_arithmetic.h"

#include <algorithm>

namespace ondrel::hw {

namespace {
constexpr uint64_t crystalKhz = 16000;

uint32_t SynthesisedKhz(uint64_t n, unsigned referenceDivider, unsigned divider)
{
    return static_cast<uint32_t>(RoundHalfEven(n * crystalKhz, (2u << referenceDivider) * (2u << divider)));
}
} // namespace

Stv6110Tuning PlanStv6110(uint32_t frequencyKhz)
{
    Stv6110Tuning t;
    t.frequencyKhz = std::clamp(frequencyKhz, Stv6110MinKhz, Stv6110MaxKhz);
    const uint64_t f = t.frequencyKhz;
    if (f <= 1023000) {
        t.divider = 1;
        t.prescaler = 0;
    } else if (f <= 1300000) {
        t.divider = 1;
        t.prescaler = 1;
    } else if (f <= 2046000) {
        t.divider = 0;
        t.prescaler = 0;
    } else {
        t.divider = 0;
        t.prescaler = 1;
    }
    // With r = 3 the step is half as wide, but N must fit 12 bits: for d = 1 the step is 250 kHz,
    // and 1023750 / 250 is already 4095. From there r = 2 gives 500 kHz steps, and 1300000 needs
    // only N = 2600.
    t.referenceDivider = (t.divider == 1 && f < 1023750) || (t.divider == 0 && f < 2047500) ? 3 : 2;
    // The frequency step in Hz; the request in Hz passes 32 bits.
    const uint64_t stepHz
        = crystalKhz * 1000 / ((uint64_t{1} << (t.referenceDivider + 1)) * (uint64_t{1} << (t.divider + 1)));
    // Adding half a step rounds to the nearest N: 1000100 kHz at 250 kHz steps gives N = 4000, so
    // 1000000 kHz is set.
    t.n = static_cast<uint32_t>((f * 1000 + stepHz / 2) / stepHz);
    t.setKhz = SynthesisedKhz(t.n, t.referenceDivider, t.divider);
    return t;
}

uint8_t Stv6110Reg3(const Stv6110Tuning& t)
{
    return static_cast<uint8_t>(
        (t.referenceDivider << 6) | (t.prescaler << 5) | (t.divider << 4) | ((t.n >> 8) & 0x0F));
}

uint8_t Stv6110Reg2(const Stv6110Tuning& t) { return static_cast<uint8_t>(t.n & 0xFF); }

uint32_t Stv6110FrequencyKhz(uint8_t reg2, uint8_t reg3)
{
    // The mask drops the divider fields of register 3 and keeps N bits 8 to 11: 0xDF and 0xA0 give
    // N = 4000.
    const uint64_t n = ((uint64_t{reg3} << 8) & 0xFFF) | reg2;
    return SynthesisedKhz(n, reg3 >> 6, (reg3 >> 4) & 1);
}

} // namespace ondrel::hw
