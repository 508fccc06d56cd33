/*
 * Turns an entered frequency and symbol rate into tuner and demodulator settings by plain
 * arithmetic, keeping no state between calls. The frequency path runs through PlanFrequency, which
 * applies the LNB offset, asks LowSymbolRate whether to tune beside the carrier, limits that shift
 * to the tuning range and adds the calibration last. The symbol-rate functions stand apart from
 * that path and compare against fixed thresholds, some in S/s and some in kS/s, so the unit of an
 * argument matters when calling them.
 */
#include "frontend/frequency_plan.h"

#include "frontend/nim_kinds.h"

#include "hardware/tuners/tuner_arithmetic.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ondrel::frontend {

std::optional<int64_t> ParseEntry(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The digit check comes after one sign is removed, so "+-5" and a lone "-" are refused. It
    // also guarantees that from_chars reads to the end, which leaves overflow as its failure:
    // 4294967295 passes, 4294967296 does not.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint32_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

int64_t DivRound(int64_t numerator, int64_t denominator)
{
    // Negating in unsigned arithmetic keeps the most negative int64_t defined. Rounding the
    // magnitude and restoring the sign makes both signs symmetric: -5 / 2 gives -2, as 5 / 2 gives
    // 2.
    const uint64_t magnitude = numerator < 0 ? 0 - static_cast<uint64_t>(numerator) : static_cast<uint64_t>(numerator);
    const auto rounded = static_cast<int64_t>(hw::RoundHalfEven(magnitude, static_cast<uint64_t>(denominator)));
    return numerator < 0 ? -rounded : rounded;
}

int64_t RoundToEven(double value)
{
    // nearbyint follows the current floating-point rounding mode; halves go to even under the
    // default mode.
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded))
        return 0;
    // Casting a double outside the int64_t range is undefined, so the value is first held just
    // inside it; NaN and infinities have already left as 0.
    return static_cast<int64_t>(std::clamp(rounded, -9.0e18, 9.0e18));
}

int64_t CalibrationCorrectionKhz(int64_t khz, double calibrationPpm)
{
    return RoundToEven(static_cast<double>(khz) * calibrationPpm / 1'000'000.0);
}

uint32_t LowestSymbolRate(uint8_t nimKind, uint32_t minSymbolRate)
{
    return IsStv0910Kind(nimKind) ? 32'000 : minSymbolRate;
}

// The box state is an input as well as a result: between the limits the old state is kept, outside
// them it is overruled. On the other kinds 100,000 S/s ends checked and locked from either state,
// while 1,000,000 S/s keeps what it was and stays free.
LowSrBoxState LowSrRule(uint8_t nimKind, uint32_t symbolRate, bool checked)
{
    if (IsStv0910Kind(nimKind)) {
        if (symbolRate <= 64'000)
            return {true, false, false};
        return {symbolRate > 2'000'000 ? false : checked, true, false};
    }
    if (checked) {
        if (symbolRate > 6'500'000)
            return {false, false, false};
        return {true, symbolRate >= 180'000, true};
    }
    if (symbolRate < 180'000)
        return {true, false, true};
    return {false, symbolRate <= 6'500'000, false};
}

int TuningRangeItem(uint8_t nimKind, uint32_t symbolRate, bool lowSr)
{
    // Without the low-rate clock 8 MS/s gives item 2; with it on kinds above 4 the limits halve
    // and the same rate gives item 1.
    if (nimKind > 4 && lowSr)
        return symbolRate <= 6'000'000 ? 2 : symbolRate <= 12'000'000 ? 1 : 0;
    return symbolRate <= 12'000'000 ? 2 : symbolRate <= 25'000'000 ? 1 : 0;
}

uint8_t SymbolRateDmdcfgmd(uint8_t read, int rangeItem, int srFixItem)
{
    const uint8_t range = static_cast<uint8_t>((rangeItem + 1) & 0x03);
    // The two low bits are cleared before the addition, so it cannot carry into the others. With
    // 0xD5 read, item 2 and scan item 1 the steps give 0xD4, 0xD7 and finally 0xD7; with another
    // scan item bit 4 is cleared and the result is 0xC7.
    const uint8_t value = static_cast<uint8_t>((read & 0xFC) + range);
    return static_cast<uint8_t>((value & ~0x10) | (srFixItem == 1 ? 0x10 : 0x00));
}

uint16_t AnalysisBlockLimitFor(uint32_t symbolRateKs)
{
    // The limit is not monotonic at the first boundary: 500 gives 125, 501 gives 83. The cap takes
    // hold from 28,080 kS/s and keeps the cast to 16 bits lossless.
    const uint32_t limit = symbolRateKs <= 500 ? symbolRateKs / 4 : symbolRateKs <= 5000 ? symbolRateKs / 6 : symbolRateKs / 3;
    return static_cast<uint16_t>(std::min<uint32_t>(limit, 9360));
}

int BandwidthStep(uint32_t symbolRateKs, uint8_t nimKind, int maxStep)
{
    const int64_t wantedKhz = DivRound(static_cast<int64_t>(symbolRateKs) * 9, 4); // x 2.25
    const int base = nimKind == 2 ? 6 : 5;
    int step = 0;
    // A bandwidth equal to the wanted one is not enough, hence >=. For 5000 kS/s the wanted width
    // is 11,250 kHz: base 5 rejects 10,000 and stops at 12,000, step 1, while base 6 stops at step
    // 0. The loop may end one past maxStep, which the final min takes back.
    while (step <= maxStep && wantedKhz >= static_cast<int64_t>(step + base) * 2000)
        ++step;
    return std::min(step, maxStep);
}

int ScanWidthItem(uint32_t symbolRateKs)
{
    // Descending order is required, as the first limit reached decides: 3000 kS/s gives item 1,
    // and rates below 125 fall through to item 6.
    constexpr uint32_t limits[] = {4000, 2000, 1000, 500, 250, 125};
    int item = 0;
    for (const uint32_t limit : limits) {
        if (symbolRateKs >= limit)
            return item;
        ++item;
    }
    return item;
}

bool LowSymbolRate(int64_t tunerKhz, uint32_t symbolRateKs)
{
    return tunerKhz < 900'000 ? symbolRateKs <= 4000 : symbolRateKs <= 2400;
}

FrequencyPlan PlanFrequency(const FrequencyRequest& r)
{
    FrequencyPlan plan;
    const int64_t frequency = r.frequencyKhz;
    const int64_t offset = r.lnbOffsetKhz;
    // Both operands are signed 64-bit, so an offset above the frequency gives a negative
    // difference instead of wrapping: 4,000,000 - 5,150,000 becomes 1,150,000 kHz.
    plan.requestedKhz = static_cast<uint32_t>(r.offsetSubtracted ? std::llabs(frequency - offset) : frequency + offset);
    int64_t tuned = plan.requestedKhz;
    const int64_t minimum = r.tuningRangeMin;
    const int64_t maximum = r.tuningRangeMax;
    plan.offsetText = "000kHz";

    if (LowSymbolRate(tuned, r.symbolRateKs)) {
        const int64_t ks = r.symbolRateKs;
        // At 250 kS/s on kind 2 this is -200,000 Hz, a bar of -800 and a shift of -200 kHz; on
        // kind 1 it is -125,000 Hz and -500.
        int64_t offsetHz = ks <= 250 && r.nimKind > 1 ? -ks * 800 : -ks * 500;
        // The bar shows the offset per kS/s; without a symbol rate there is no offset to show.
        int64_t bar = ks > 0 ? DivRound(offsetHz, ks) : 0;
        if (bar < -800) {
            bar = -800;
            offsetHz = ks * -800;
        } else if (bar > 800) {
            bar = 800;
            offsetHz = ks * 800;
        }
        plan.offsetBar = static_cast<int>(bar);
        const int64_t k = DivRound(offsetHz, 1000);
        // A shift that would leave the range is shortened to end on its edge. With a minimum of
        // 950,000 and a request of 950,200, a shift of -500 becomes -200 kHz. A request already
        // below the minimum is raised to it with an offset of 0.
        if (k < 0 && tuned + k < minimum) {
            offsetHz = tuned < minimum ? 0 : (minimum - tuned) * 1000;
            tuned = minimum;
        } else if (k > 0 && tuned + k > maximum) {
            offsetHz = tuned > maximum ? 0 : (maximum - tuned) * 1000;
            tuned = maximum;
        } else {
            tuned += k;
        }
        plan.lowSrOffsetHz = static_cast<int32_t>(offsetHz);
        plan.offsetText = std::to_string(DivRound(offsetHz, 1000)) + "kHz";
    }

    // The correction is computed from the shifted frequency and can itself cross a range edge, so
    // inRange is judged after it.
    tuned += CalibrationCorrectionKhz(tuned, r.calibrationPpm);
    plan.tunedKhz = tuned;
    plan.inRange = tuned >= minimum && tuned <= maximum;
    return plan;
}

std::optional<int> EstimatedFrontEndGainDb(uint8_t nimKind, int64_t tunerKhz)
{
    // Each gain falls linearly with frequency, multiplied before dividing to keep the resolution.
    // Kind 1 goes from 23 dB at 650 MHz to 10 dB at 2600 MHz, kind 3 from 21 dB at 950 MHz to 15
    // dB at 2150 MHz. Frequencies outside those spans are extrapolated, not limited.
    switch (nimKind) {
    case 1:
        return static_cast<int>(23 - DivRound((tunerKhz - 650'000) * 13, 1'950'000));
    case 3:
        return static_cast<int>(21 - DivRound((tunerKhz - 950'000) * 6, 1'200'000));
    case 7:
        return static_cast<int>(22 - DivRound((tunerKhz - 650'000) * 12, 1'950'000));
    default:
        return std::nullopt;
    }
}

} // namespace ondrel::frontend
