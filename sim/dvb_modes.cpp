/*
 * Looks up DVB-S2 and DVB-S modes in two constant tables and computes constellations and useful
 * bit rates from their rows. Rate text is split into two numbers that must equal a row's exactly,
 * so an unreduced "4/6" finds nothing. Results are table positions: MODCOD numbers count from 1,
 * DVB-S indices from 0. No state is kept between calls.
 */
#include "dvb_modes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace ondrel::sim {

namespace {

using M = Modulation;

// EN 302 307: MODCODs 1 to 28 in order, with the Es/N0 of its table of performance requirements and the
// BCH payloads of its coding tables.
constexpr std::array<Modcod, 28> modcods = {{
    {M::Qpsk, 1, 4, -2.35, 16008, 3072},
    {M::Qpsk, 1, 3, -1.24, 21408, 5232},
    {M::Qpsk, 2, 5, -0.30, 25728, 6312},
    {M::Qpsk, 1, 2, 1.00, 32208, 7032},
    {M::Qpsk, 3, 5, 2.23, 38688, 9552},
    {M::Qpsk, 2, 3, 3.10, 43040, 10632},
    {M::Qpsk, 3, 4, 4.03, 48408, 11712},
    {M::Qpsk, 4, 5, 4.68, 51648, 12432},
    {M::Qpsk, 5, 6, 5.18, 53840, 13152},
    {M::Qpsk, 8, 9, 6.20, 57472, 14232},
    {M::Qpsk, 9, 10, 6.42, 58192, 0},
    {M::Psk8, 3, 5, 5.50, 38688, 9552},
    {M::Psk8, 2, 3, 6.62, 43040, 10632},
    {M::Psk8, 3, 4, 7.91, 48408, 11712},
    {M::Psk8, 5, 6, 9.35, 53840, 13152},
    {M::Psk8, 8, 9, 10.69, 57472, 14232},
    {M::Psk8, 9, 10, 10.98, 58192, 0},
    {M::Apsk16, 2, 3, 8.97, 43040, 10632},
    {M::Apsk16, 3, 4, 10.21, 48408, 11712},
    {M::Apsk16, 4, 5, 11.03, 51648, 12432},
    {M::Apsk16, 5, 6, 11.61, 53840, 13152},
    {M::Apsk16, 8, 9, 12.89, 57472, 14232},
    {M::Apsk16, 9, 10, 13.13, 58192, 0},
    {M::Apsk32, 3, 4, 12.73, 48408, 11712},
    {M::Apsk32, 4, 5, 13.64, 51648, 12432},
    {M::Apsk32, 5, 6, 14.28, 53840, 13152},
    {M::Apsk32, 8, 9, 15.69, 57472, 14232},
    {M::Apsk32, 9, 10, 16.05, 58192, 0},
}};

// A row's position is the index that DvbSRateIndex returns and DvbSRateAt takes, so reordering
// rows changes what a stored index means.
constexpr std::array<DvbSRate, DvbSRateCount> dvbsRates = {{
    {1, 2, 1.7, 13},
    {2, 3, 3.3, 18},
    {3, 4, 4.2, 21},
    {5, 6, 5.1, 24},
    {6, 7, 5.5, 25},
    {7, 8, 5.8, 26},
}};

// "n/d" with small positive numbers.
bool parseRate(std::string_view text, int& numerator, int& denominator)
{
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return false;
    const char* end = text.data() + slash;
    // Both numbers must use up their whole side of the slash: "3/4" gives 3 and 4, while "/4" and
    // "3/4 " fail. On failure one output may already be written, so callers use them only after
    // true.
    auto [p1, e1] = std::from_chars(text.data(), end, numerator);
    auto [p2, e2] = std::from_chars(end + 1, text.data() + text.size(), denominator);
    return e1 == std::errc() && p1 == end && e2 == std::errc() && p2 == text.data() + text.size();
}

} // namespace

std::optional<Modcod> ModcodOf(int number)
{
    if (number < 1 || number > static_cast<int>(modcods.size()))
        return std::nullopt;
    return modcods[static_cast<size_t>(number - 1)];
}

std::optional<int> ModcodNumber(Modulation modulation, std::string_view rate)
{
    int n = 0, d = 0;
    if (!parseRate(rate, n, d))
        return std::nullopt;
    // The modulation has to match as well, since a rate recurs: 3/4 is row 7 under QPSK and row 14
    // under 8PSK.
    for (size_t i = 0; i < modcods.size(); ++i)
        if (modcods[i].modulation == modulation && modcods[i].numerator == n && modcods[i].denominator == d)
            return static_cast<int>(i + 1);
    return std::nullopt;
}

uint8_t BitsPerSymbol(Modulation modulation)
{
    switch (modulation) {
    case M::Qpsk: return 2;
    case M::Psk8: return 3;
    case M::Apsk16: return 4;
    case M::Apsk32: return 5;
    }
    // Reached only by a value outside the enumerators; it also keeps the division in
    // DvbS2UsefulBitRate away from zero.
    return 2;
}

// Throws std::out_of_range for a bad index; a negative one turns into a huge size_t and is caught
// the same way.
const DvbSRate& DvbSRateAt(int index) { return dvbsRates.at(static_cast<size_t>(index)); }

std::optional<int> DvbSRateIndex(std::string_view rate)
{
    int n = 0, d = 0;
    if (!parseRate(rate, n, d))
        return std::nullopt;
    for (size_t i = 0; i < dvbsRates.size(); ++i)
        if (dvbsRates[i].numerator == n && dvbsRates[i].denominator == d)
            return static_cast<int>(i);
    return std::nullopt;
}

std::vector<std::complex<double>> ConstellationOf(const Modcod& modcod)
{
    // Rings: (points, radius, phase of the first point); the APSK radius ratios of EN 302 307 by rate.
    struct Ring {
        int points;
        double radius;
        double phase;
    };
    const double pi = std::numbers::pi;
    // Packs the rate into one number to compare against: 3/4 becomes 304, 9/10 becomes 910.
    const int rate = modcod.numerator * 100 + modcod.denominator;
    std::vector<Ring> rings;
    switch (modcod.modulation) {
    case M::Qpsk: rings = {{4, 1, pi / 4}}; break;
    case M::Psk8: rings = {{8, 1, 0}}; break;
    case M::Apsk16: {
        // The last value serves 9/10 and would also be used for a rate that is not listed.
        const double g = rate == 203 ? 3.15 : rate == 304 ? 2.85 : rate == 405 ? 2.75 : rate == 506 ? 2.70
                       : rate == 809 ? 2.60 : 2.57;
        rings = {{4, 1, pi / 4}, {12, g, pi / 12}};
        break;
    }
    case M::Apsk32: {
        const auto [g1, g2] = rate == 304 ? std::pair{2.84, 5.27} : rate == 405 ? std::pair{2.72, 4.87}
                            : rate == 506 ? std::pair{2.64, 4.64} : rate == 809 ? std::pair{2.54, 4.33}
                                                                   : std::pair{2.53, 4.30};
        rings = {{4, 1, pi / 4}, {12, g1, pi / 12}, {16, g2, 0}};
        break;
    }
    }
    std::vector<std::complex<double>> points;
    double energy = 0;
    for (const Ring& r : rings)
        for (int k = 0; k < r.points; ++k) {
            points.push_back(std::polar(r.radius, r.phase + 2 * pi * k / r.points));
            energy += r.radius * r.radius;
        }
    // Brings the mean energy to 1. For 16APSK 3/4 the sum is 4 + 12 x 2.85² = 101.47, or 6.34 per
    // point, so the scale is about 0.397 and the rings end up at radii 0.397 and 1.132.
    const double scale = 1 / std::sqrt(energy / static_cast<double>(points.size()));
    for (auto& p : points)
        p *= scale;
    return points;
}

double DvbS2UsefulBitRate(uint32_t symbolRate, const Modcod& modcod, bool shortFrames, bool pilots)
{
    const uint32_t codedBits = shortFrames ? 16200 : 64800;
    const uint32_t kbch = shortFrames ? modcod.kbchShort : modcod.kbchLong;
    // Rate 9/10 has no short frame. Without this exit the unsigned `kbch - 80` below would wrap to
    // a huge number.
    if (kbch == 0)
        return 0;
    // A physical-layer frame: one 90-symbol header slot, the data slots, and a 36-symbol pilot block
    // after every 16 data slots but the last group.
    const uint32_t slots = codedBits / (BitsPerSymbol(modcod.modulation) * 90u);
    // A long QPSK frame has 64800 / 180 = 360 slots: 90 x 361 = 32490 symbols, plus 36 x 22 = 792
    // with pilots, 33282 in all. Taking 1 off before dividing leaves out the block after the final
    // group even when that group is full: 240 slots give 14 blocks, not 15.
    const uint32_t symbols = 90u * (slots + 1) + (pilots ? 36u * ((slots - 1) / 16) : 0u);
    // QPSK 3/4 in long frames with pilots, at 1000000 symbols/s: 48328 / 33282 of that, about
    // 1.452 Mbit/s.
    return static_cast<double>(symbolRate) * (kbch - 80) / symbols;
}

double DvbSUsefulBitRate(uint32_t symbolRate, const DvbSRate& rate)
{
    // Converting to double first keeps the code rate from being cut to an integer. 27500000
    // symbols/s at 3/4 gives about 38.01 Mbit/s.
    return static_cast<double>(symbolRate) * 2.0 * rate.numerator / rate.denominator * 188.0 / 204.0;
}

} // namespace ondrel::sim
