/*
 * Turns raw demodulator readings into an RF level, an AGC2 gain and a carrier-to-noise ratio. A
 * register routine reads its pair through ReadPair, directly or averaged by AverageNoise, then
 * hands the number to a pure conversion that scans a calibration table or applies a formula. The
 * AGC2 reference selects or scales these conversions: the caller passes it in for the gain, while
 * the C/N routines read it themselves. Nothing is kept between calls; results go into the caller's
 * references, some of which can stay unwritten even when true is returned.
 */
#include "hardware/signal_measurements.h"

#include "hardware/clock.h"
#include "hardware/demod_registers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ondrel::hw {

namespace {

namespace reg = demodreg;

// Round: the nearest integer, halves to even (the floating-point default).
double Round(double v) { return std::nearbyint(v); }

// The AGC2 reference factors: h for the thresholds and the gain, h' for the STB6100 module's upper
// threshold and gain. Calibrated for 56, 87 and 211; any other reference counts as 87.
double ReferenceFactor(uint8_t reference)
{
    switch (reference) {
    case 56: return 0.643;
    case 211: return 1.2424;
    default: return 1.0;
    }
}
double Stb6100ReferenceFactor(uint8_t reference)
{
    switch (reference) {
    case 56: return 0.65;
    case 211: return 1.3;
    default: return 1.0;
    }
}

// The gain formula of the middle of the range: -Round(A x ln(X) - B); nothing when X is not positive.
std::optional<double> LogGain(double x, double a, double b)
{
    if (!(x > 0) || !std::isfinite(x))
        return std::nullopt;
    return -Round(a * std::log(x) - b);
}

// A register pair, high byte first, read as one run.
bool ReadPair(Demod& d, uint16_t path1High, uint16_t& value)
{
    const std::array<uint16_t, 2> regs = {path1High, static_cast<uint16_t>(path1High + 1)};
    std::array<uint8_t, 2> v{};
    // A short run counts as a failure and leaves `value` untouched, so a pair with only one fresh
    // byte is never used.
    if (d.ReadPathRun(regs, v.data()) != regs.size())
        return false;
    value = static_cast<uint16_t>(v[0] << 8 | v[1]);
    return true;
}

// The averaged noise reading: 5 ms to settle, then 16 pairs 1 ms apart, summed and shifted down by 4.
bool AverageNoise(Demod& d, uint16_t path1High, uint16_t& mean)
{
    if (!WaitMicroseconds(5'000))
        return false;
    uint32_t sum = 0;
    for (int n = 0; n < 16; ++n) {
        uint16_t value = 0;
        if (!ReadPair(d, path1High, value))
            return false;
        sum += value;
        if (!WaitMicroseconds(1'000))
            return false;
    }
    // Sixteen readings of 65535 sum to 1048560, well inside 32 bits. The shift drops the
    // remainder: a sum of 16007 gives 1000.
    mean = static_cast<uint16_t>(sum >> 4);
    return true;
}

// The AGC2 reference as read; a failed read counts as 0, a reference no table is made for.
uint8_t ReadReference(Demod& d)
{
    // The failure is not passed on. With 0, the STV0903/STV0913 DVB-S conversion finds no scaling
    // and gives no C/N, while the other three C/N routines use their ordinary table, undivided.
    uint8_t reference = 0;
    if (!d.ReadPath(reg::AGC2REF, reference))
        reference = 0;
    return reference;
}

// The STV0910's reading at the reference 211 shows 1.7 times the C/N.
int32_t Stv0910Reference211(int32_t cn, uint8_t reference)
{
    return reference == 211 ? static_cast<int32_t>(Round(cn / 1.7)) : cn;
}

} // namespace

std::span<const LevelPoint> Agc1TableOfKind(uint8_t nimKind)
{
    switch (nimKind) {
    case 0:
    case 1:
    case 2: return Agc1LevelTable();
    case 3: return Agc1LevelTableStb6100();
    case 5:
    case 6:
    case 7: return Agc1LevelTableStv6120();
    default: return {};
    }
}

int32_t Agc1LevelOfRaw(std::span<const LevelPoint> table, uint16_t raw)
{
    // With thresholds 900, 500 and 200, a raw value of 600 stops at the second row; 100 passes
    // them all and takes the last row's level.
    for (const LevelPoint& p : table)
        if (p.threshold <= raw)
            return p.level;
    return table.empty() ? 0 : table.back().level;
}

std::optional<Agc2Gain> Agc2GainOf(uint8_t nimKind, uint32_t symbolRateKs, uint8_t reference, uint32_t masterClock,
                                   uint16_t i)
{
    if (nimKind == 0 || nimKind == 4 || nimKind > 7)
        return std::nullopt;
    const double b = std::max<uint32_t>(symbolRateKs, 75);
    // The clock relative to 120 or 135 MHz. Only kinds 1 to 3 use it below, so a zero clock makes
    // their upper threshold infinite and gives nothing, while kinds 5 to 7 still convert.
    const double r = nimKind < 5 ? masterClock / 120'000'000.0 : masterClock / 135'000'000.0;
    const double s = std::sqrt(b / 2000);
    const double rootB = std::sqrt(b);
    const double h = ReferenceFactor(reference);
    const double h2 = Stb6100ReferenceFactor(reference);

    double lo = 0, hi = 0, top = 0; // top: the gain at or above hi
    switch (nimKind) {
    case 1:
        // The fixed 175 replaces a formula that would give 19 at this rate with r and h at 1; kind
        // 3 has a similar fixed value below 147.
        lo = b == 125 ? 175 : Round(150 / r * b / 1000 * h);
        hi = Round(20000 / r * h);
        top = -460;
        break;
    case 2:
        lo = Round(150 / r * b / 1000 * h);
        hi = Round(s * 20000 / r * h);
        top = -460;
        break;
    case 3:
        lo = b < 147 ? 174 : Round(120 / r * b / 1000 * h);
        hi = Round(s * 15000 / r * h2);
        top = -380;
        break;
    case 5:
        lo = Round(b * 169 / 1000) + 10;
        hi = b >= 250 ? Round(rootB * 450.36 - 393) : Round(rootB * 871.68 - 1153);
        top = b >= 250 ? Round(rootB * 1.186 - 441) : -450;
        break;
    case 6:
        lo = Round(b * 169 / 1000) + 10;
        hi = b >= 250 ? Round(rootB * 136.57 - 475) : Round(rootB * 262.19 - 604);
        // The gain at the top rises with the symbol rate, and the min holds it at -200: a rate of
        // 27500 would otherwise give -191.
        top = std::min(b >= 250 ? Round(rootB * 0.9 - 340) : -360.0, -200.0);
        break;
    default: // 7
        lo = Round(b * 169 / 1000);
        hi = Round(rootB * 130 - 2500);
        top = -340;
        break;
    }
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return std::nullopt;
    // The integrator has 16 bits, so a larger threshold could never be reached: kind 5 at 27500
    // computes 74291. The capped value also enters the logarithm below.
    hi = std::min(hi, 65535.0);

    double gain = 0;
    // The lower test comes first and wins where the thresholds cross, as for kind 7 at rate 75,
    // with 13 and -1374. For kind 3 the second test keeps the offset 102 * s from making the
    // logarithm's argument negative.
    if (i <= lo || (nimKind == 3 && i < 102 * s)) {
        gain = 0;
    } else if (i >= hi) {
        gain = top;
    } else {
        std::optional<double> g;
        switch (nimKind) {
        case 1:
        // Kind 2 at 2000 ks/s, 120 MHz and reference 87 has s, r and h at 1 and thresholds 300 and
        // 20000. An integrator of 5000 then gives an argument of about 9133 and a gain of -224,
        // that is -22.4 dB.
        case 2: g = LogGain(s * i * (822 / lo) * (43333 / hi) * (h / 1.3) * (0.4 / r), 91.402, 609.52); break;
        case 3:
            g = LogGain(s * (i - 102 * s) * (822 / lo) * (43333 / hi) * (h2 / 1.3) * (0.4 / r), 88.365, 580.83);
            break;
        case 5: g = LogGain(s * i * (338 / lo) * (18519 / hi), 90.715, 522.06); break;
        case 6: g = LogGain(s * i * (338 / lo) * (5632 / hi), 90.715, 522.06); break;
        default: g = LogGain(s * i * (338 / lo) * (18500 / hi), 90.715, 522.06); break;
        }
        if (!g)
            return std::nullopt;
        gain = *g;
    }
    // Just above the lower threshold the formula can come out positive: integrator 301 in the kind
    // 2 example gives 33, which becomes 0.
    gain = std::clamp(gain, -460.0, 0.0);
    // A clock far below any the modules use could push the lower threshold past 32 bits.
    const auto whole = [](double v) { return static_cast<int32_t>(std::clamp(v, -2e9, 2e9)); };
    return Agc2Gain{whole(lo), whole(hi), static_cast<int32_t>(gain)};
}

std::optional<int32_t> CnDvbSOfMean(uint16_t mean, uint8_t agc2Ref)
{
    const std::span<const LevelPoint> table = CnTableDvbS();
    // Chosen once, then applied to each threshold compared: 1000 becomes 1080, 1350 or 5431.25.
    // The cast to double for 211 keeps a threshold below 375 from wrapping round as an unsigned
    // difference.
    double (*scaled)(uint32_t) = nullptr;
    switch (agc2Ref) {
    case 56: scaled = [](uint32_t t) { return t + 80.0; }; break;
    case 87: scaled = [](uint32_t t) { return t * 1.35; }; break;
    case 211: scaled = [](uint32_t t) { return (static_cast<double>(t) - 375) * 1.25 + 4650; }; break;
    default: return std::nullopt;
    }
    for (size_t n = table.size(); n-- > 1;)
        if (mean < scaled(table[n].threshold))
            return table[n].level;
    return table.front().level;
}

int32_t CnOfMean(std::span<const LevelPoint> table, uint16_t mean)
{
    // Runs from the last row to row 1; row 0 is the fallback and its threshold is never compared.
    // With thresholds 900, 500 and 200, a mean of 300 passes 200 and stops at 500. An empty or
    // one-row table skips the loop.
    for (size_t n = table.size(); n-- > 1;)
        if (table[n].threshold > mean)
            return table[n].level;
    return table.empty() ? 0 : table.front().level;
}

bool ReadAgc1Level(Demod& d, uint8_t nimKind, uint16_t& raw, int32_t& level)
{
    if (!ReadPair(d, reg::AGCIQIN1, raw))
        return false;
    // Kinds above 7 have no table either, so they too return true with `level` unchanged.
    if (const std::span<const LevelPoint> table = Agc1TableOfKind(nimKind); !table.empty())
        level = Agc1LevelOfRaw(table, raw);
    return true;
}

bool ReadAgc2Gain(Demod& d, uint8_t nimKind, uint32_t symbolRateKs, uint8_t reference, int32_t& upper,
                  int32_t& lower, int32_t& gainTenths, uint16_t& integrator)
{
    if (!ReadPair(d, reg::AGC2I1, integrator))
        return false;
    // Tested before the conversion, which gives nothing for these two kinds and would turn a good
    // read into false. Kinds above 7 do end in that false.
    if (nimKind == 0 || nimKind == 4)
        return true;
    const uint32_t clock = nimKind < 5 ? d.DemodMasterClock : d.Stv0910MasterClock;
    const std::optional<Agc2Gain> gain = Agc2GainOf(nimKind, symbolRateKs, reference, clock, integrator);
    if (!gain)
        return false;
    upper = gain->upper;
    lower = gain->lower;
    gainTenths = gain->gainTenths;
    return true;
}

bool ReadCnDvbS(Demod& d, uint16_t& mean, int32_t& cnTenths)
{
    if (!AverageNoise(d, reg::NOSDATAT1, mean))
        return false;
    // The return value does not show whether a C/N was found, so a caller that needs to know must
    // preset `cnTenths`.
    if (const std::optional<int32_t> cn = CnDvbSOfMean(mean, ReadReference(d)))
        cnTenths = *cn;
    return true;
}

bool ReadCnDvbS2(Demod& d, uint16_t& mean, int32_t& cnTenths)
{
    if (!AverageNoise(d, reg::NNOSPLHT1, mean))
        return false;
    cnTenths = CnOfMean(ReadReference(d) == 87 ? CnTableDvbS2Ref87() : CnTableDvbS2(), mean);
    return true;
}

bool ReadCnDvbSStv0910(Demod& d, uint16_t& mean, int32_t& cnTenths)
{
    const uint8_t reference = ReadReference(d);
    if (!AverageNoise(d, reg::NNOSDATAT1, mean))
        return false;
    cnTenths = Stv0910Reference211(CnOfMean(CnTableDvbSStv0910(), mean), reference);
    return true;
}

bool ReadCnDvbS2Stv0910(Demod& d, uint16_t& mean, int32_t& cnTenths)
{
    if (!AverageNoise(d, reg::NNOSPLHT1, mean))
        return false;
    // The STV0910 routine takes the reference-87 table at 57, where the single-path one tests 87.
    const uint8_t reference = ReadReference(d);
    // At 57 the table's C/N is used as found; at 211 a table value of 170 becomes 100.
    if (reference == 57)
        cnTenths = CnOfMean(CnTableDvbS2Ref87(), mean);
    else
        cnTenths = Stv0910Reference211(CnOfMean(CnTableDvbS2Stv0910(), mean), reference);
    return true;
}

} // namespace ondrel::hw
