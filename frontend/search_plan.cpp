/*
 * Turns search settings, symbol rates and clocks into the values a search start needs. Every
 * result depends on the arguments alone: nothing here reads or writes the demodulator, so the
 * caller passes in register contents and applies what comes back. RestartCode takes its codes from
 * SearchModeCode, and LoopPresetFor takes its threshold from Agc2ThresholdFit outside one fixed
 * band, so a change in either helper shows in both places.
 */
#include "frontend/search_plan.h"

#include "frontend/frequency_plan.h"
#include "frontend/nim_kinds.h"

#include <algorithm>
#include <array>

namespace ondrel::frontend {

int32_t CarrierInitValue(int32_t offsetKhz, uint32_t masterClock)
{
    if (masterClock == 0)
        return 0;
    // The product needs 64 bits: from 33 kHz upwards it no longer fits in 32. An offset of 1,000
    // kHz at 135 MHz gives 485.45, so the result is -485.
    return static_cast<int32_t>(-DivRound(static_cast<int64_t>(offsetKhz) * 65'536'000, masterClock));
}

CfrWindow NextCfrWindow(int32_t value, CfrWindow previous)
{
    // Doubling as unsigned wraps instead of overflowing, and the cast keeps the low 16 bits: -1
    // becomes 0xFFFE and -0x4000 becomes 0x8000.
    const auto twice = static_cast<uint16_t>(static_cast<uint32_t>(value) * 2);
    if (value >= 0 && value < 0x4000)
        return {twice, 0};
    if (value >= -0x4000 && value < 0)
        return {0, twice};
    return previous;
}

uint8_t SearchModeCode(int item)
{
    constexpr std::array<uint8_t, 11> codes = {0x00, 0x01, 0x15, 0x05, 0x18, 0x0A, 0x0B, 0x1C, 0x1F, 0x14, 0x11};
    // A group without a selection passes -1, which must not reach the array; it gets the same 0x00
    // as item 0.
    return item >= 0 && item < static_cast<int>(codes.size()) ? codes[static_cast<size_t>(item)] : 0x00;
}

std::optional<uint8_t> RestartCode(int item)
{
    switch (item) {
    case 2:
    case 3:
    case 4:
    case 5:
        return SearchModeCode(item);
    default:
        // An empty result differs from a code of 0x00, so the caller can tell that there is
        // nothing to write.
        return std::nullopt;
    }
}

uint8_t SearchDmdcfgmd(uint8_t read, bool doppler, int rangeItem, int srFixItem)
{
    uint8_t value = static_cast<uint8_t>((read & ~0x04) | (doppler ? 0x04 : 0x00));
    value = static_cast<uint8_t>(value & ~0x13);
    value = static_cast<uint8_t>(value | (srFixItem == 1 ? 0x10 : 0x00));
    // Bits 0 and 1 were cleared above, so the addition can't carry into bit 2. Read 0xD9 without
    // Doppler, range item 0 and scan item 1: 0xC8 after clearing, 0xD8 with bit 4, 0xD9 at the
    // end. Range items -1 and 3 both add 0.
    return static_cast<uint8_t>(value + ((rangeItem + 1) & 0x03));
}

CarrierLoopPreset CarrierLoopPresetFor(uint32_t symbolRate, uint8_t nimKind, bool dvbS2)
{
    const bool dual = IsStv0910Kind(nimKind);
    if (symbolRate < 160'000)
        return {dual ? static_cast<uint8_t>(dvbS2 ? 0x5A : 0x4A) : uint8_t{0x67}, 0x40};
    if (symbolRate < 260'000)
        return {dual ? static_cast<uint8_t>(dvbS2 ? 0x9F : 0x7B) : uint8_t{0x67}, 0x40};
    if (symbolRate < 2'000'000)
        return {dual ? uint8_t{0x3D} : uint8_t{0x1D}, 0x40};
    if (symbolRate < 10'000'000)
        return {dual ? uint8_t{0x2C} : uint8_t{0x1A}, 0x20};
    return {dual ? uint8_t{0x19} : uint8_t{0x2B}, std::nullopt};
}

LoopPreset LoopPresetFor(uint32_t symbolRate, uint8_t nimKind, bool lowSr)
{
    struct Band {
        uint32_t top; // highest symbol rate of the band
        int aKind2;
        int aDual, bDual;
        int aOther;
        bool fixedThreshold; // 290 instead of the fit
        uint16_t agc1High;
    };
    constexpr std::array<Band, 8> bands = {{
        {100'000, 12, 13, 11, 15, false, 28000},
        {146'999, 12, 10, 9, 15, true, 28000},
        {159'999, 12, 10, 9, 15, false, 12000},
        {259'999, 11, 10, 9, 13, false, 12000},
        {1'999'999, 10, 11, 11, 12, false, 14000},
        {3'999'999, 9, 11, 11, 10, false, 20000},
        {9'999'999, 9, 11, 11, 10, false, 28000},
        {UINT32_MAX, 9, 9, 9, 9, false, 35000},
    }};
    // The bands are in ascending order and the last one ends at UINT32_MAX, so the search always
    // finds one and the dereference is valid.
    const Band& band = *std::find_if(bands.begin(), bands.end(), [&](const Band& b) { return symbolRate <= b.top; });
    LoopPreset preset;
    if (nimKind == 2) {
        preset.a = band.aKind2;
    } else if (IsStv0910Kind(nimKind)) {
        preset.a = band.aDual;
        preset.b = band.bDual;
    } else {
        preset.a = band.aOther;
    }
    preset.agc2Threshold = band.fixedThreshold ? uint16_t{290} : Agc2ThresholdFit(symbolRate, lowSr);
    preset.agc1High = band.agc1High;
    return preset;
}

uint16_t Agc2ThresholdFit(uint32_t symbolRate, bool lowSr)
{
    const double x = symbolRate / 1000.0;
    // At 1,000 kS/s without the low clock this is 196.98, so 197. Both curves turn down at high
    // rates: with the low clock, 30,000 kS/s gives about -2,950, which the clamp makes 0 before
    // the cast.
    const double value = lowSr ? -2e-5 * x * x + 0.5017 * x - 0.7719 : -1e-6 * x * x + 0.1798 * x + 18.183;
    return static_cast<uint16_t>(std::clamp<int64_t>(RoundToEven(value), 0, 0xFFFF));
}

uint8_t PunctureMask(int fecItem)
{
    if (fecItem >= 1 && fecItem <= 6)
        return static_cast<uint8_t>(0x40 + (1 << (fecItem - 1)));
    return 0x7F;
}

uint8_t ToneDivider(uint32_t masterClock)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(DivRound(masterClock, 704'000), 0, 0xFF));
}

} // namespace ondrel::frontend
