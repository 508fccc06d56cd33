/*
 * Turns a wanted frequency into divider settings, and register contents back into a frequency.
 * PlanStb6100 fills the whole plan; the register helpers only pack its fields into bytes read from
 * the chip. Planning and decoding share SynthesisedKhz, so both give the same frequency for the
 * same fields.
 */
#include "stb6100_tuning.h"

#include "hardware/tuners/tuner_arithmetic.h"

#include <algorithm>

namespace ondrel::hw {

namespace {
constexpr uint64_t crystalKhz = 27000;
constexpr uint64_t fractionOne = 512;

uint32_t SynthesisedKhz(uint64_t n, uint64_t fraction, unsigned prescaler, unsigned outputShift)
{
    const uint64_t reference = RoundHalfEven((n * fractionOne + fraction) * crystalKhz, fractionOne);
    return static_cast<uint32_t>((reference << prescaler) >> outputShift);
}
} // namespace

uint8_t Stb6100OscillatorBand(uint32_t frequencyKhz)
{
    struct Band {
        uint32_t from;
        uint8_t band;
    };
    static constexpr Band bands[] = {{1950000, 0x0C}, {1800000, 0x0A}, {1650000, 0x08}, {1530000, 0x06},
        {1470000, 0x05}, {1370000, 0x04}, {1300000, 0x02}, {1200000, 0x01}, {1075000, 0x00}, {1000000, 0x0C}};
    // The bounds fall, so the first one not above the frequency wins: 1600000 fails at 1650000 and
    // takes 0x06 at 1530000.
    for (const Band& b : bands)
        if (frequencyKhz >= b.from)
            return b.band;
    return 0x0A;
}

Stb6100Tuning PlanStb6100(uint32_t frequencyKhz)
{
    Stb6100Tuning t;
    t.frequencyKhz = std::clamp(frequencyKhz, Stb6100MinKhz, Stb6100MaxKhz);
    const uint64_t f = t.frequencyKhz;
    t.outputDivider = f <= 1075000 ? 1 : 0;
    t.prescaler = f <= 1075000 || f > 1325000 ? 1 : 0;
    t.band = Stb6100OscillatorBand(t.frequencyKhz);
    // For 1200000 both divider fields are 0: the VCO is at 2400000, N is 88 with 24000 left over,
    // the fraction is 455 and the frequency set is 1199997. Over the clamped range N stays between
    // 49 and 98, so its mask drops nothing.
    const uint64_t vco = f << (t.outputDivider + 1);
    const uint64_t reference = crystalKhz << t.prescaler;
    t.n = static_cast<uint32_t>((vco / reference) & 0xFF);
    // The fraction may round up to a whole step (512): its 10-bit field holds that, with N kept.
    t.fraction = static_cast<uint32_t>(RoundHalfEven((vco % reference) * fractionOne, reference));
    t.setKhz = SynthesisedKhz(t.n, t.fraction, t.prescaler, t.outputDivider + 1);
    return t;
}

uint8_t Stb6100Reg1(uint8_t reg1, const Stb6100Tuning& t)
{
    return static_cast<uint8_t>((reg1 & 0xE0) | (t.outputDivider << 4) | t.band);
}

uint8_t Stb6100Reg4(uint8_t reg4, const Stb6100Tuning& t)
{
    // A fraction of 455 with prescaler 0 makes the low four bits 0x09, leaving 0xC7 for register
    // 3.
    return static_cast<uint8_t>((reg4 & 0xF8) | 0x08 | (t.prescaler << 2) | (t.fraction >> 8));
}

uint32_t Stb6100FrequencyKhz(const std::array<uint8_t, 12>& block)
{
    const uint64_t n = block[2];
    const uint64_t fraction = ((block[4] & 3u) << 8) | block[3];
    const unsigned prescaler = (block[4] >> 2) & 1;
    // One more than the divider bit, matching the shift PlanStb6100 uses.
    const unsigned outputShift = (block[1] & 0x10) ? 2 : 1;
    return SynthesisedKhz(n, fraction, prescaler, outputShift);
}

} // namespace ondrel::hw
