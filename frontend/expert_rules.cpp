/*
 * Turns register values into texts and gauge figures, and panel choices into register values, as
 * functions that hold no state and touch neither chip nor controls. The callers read the chip
 * first and write or show the result themselves. Integer division and rounding to nearest are
 * mixed on purpose of the formulas, so the order of the steps affects the results.
 */
#include "frontend/expert_rules.h"

#include "frontend/nim_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ondrel::frontend {

std::string RegisterText(uint32_t value)
{
    // The longest text, "$FFFFFFFF" with its end mark, takes 10 of the 16 characters.
    char text[16];
    std::snprintf(text, sizeof text, "$%X", static_cast<unsigned>(value));
    return text;
}

int TimingLockGauge(int16_t tmglock, int agc2Reference)
{
    // Round is to the nearest, halves to even: the default rounding of nearbyint.
    double a = (static_cast<int32_t>(tmglock) + 32768) / 1024 * 800 / 255 - 97;
    // The line above divides in integers. A reading of 0 gives 32, then 25600 / 255 = 100, then 3;
    // at reference 56 that becomes 5.55, rounded to 6, and the gauge shows 15 (15.3), otherwise 8
    // (7.65).
    if (agc2Reference == 56)
        a = std::nearbyint(a * 1.85);
    a = std::nearbyint(a * 2.55);
    return static_cast<int>(std::clamp(a, 0.0, 100.0));
}

uint32_t KindMasterClock(uint8_t nimKind, uint32_t demodMasterClock, uint32_t stv0910MasterClock)
{
    return IsStv0910Kind(nimKind) ? stv0910MasterClock : demodMasterClock;
}

int64_t CarrierInitKhz(uint16_t value, uint8_t nimKind, uint32_t masterClock)
{
    // Widened before negating, so -32768 has a positive counterpart. At a clock of 100000000,
    // 0x1000 gives 4096 x 100000 / 65536 = 6250, or -6250 for kind 1.
    int64_t s = static_cast<int16_t>(value);
    if (nimKind >= 1 && nimKind <= 4)
        s = -s;
    return s * (masterClock / 1000) / 65536; // C++ division truncates toward zero
}

std::string SymbolRateLimitText(uint16_t n, uint32_t masterClock)
{
    const auto rate = static_cast<int64_t>(std::nearbyint(masterClock / 65536.0 * n));
    return std::to_string(n) + "U= " + std::to_string(rate) + "S";
}

std::string CarrierIncrementText(uint8_t high, uint8_t low) { return std::to_string((high & 0x3F) * 256 + low); }

std::string CarrierIncrementRegisterText(uint8_t high, uint8_t low)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%.4X=", static_cast<unsigned>(high * 256 + low));
    return text;
}

FoundRateTexts FoundRateTextsOf(uint32_t rate, int32_t offset, double rollOff)
{
    // The sum is made in 64 bits, since a negative offset added to an unsigned 32-bit rate would
    // be converted to unsigned.
    const auto found = static_cast<int64_t>(std::nearbyint((static_cast<int64_t>(rate) + offset) / 1000.0));
    const double kiloRate = std::nearbyint(rate / 1000.0);
    const auto width = static_cast<int64_t>(std::nearbyint(kiloRate * (1 + rollOff)));
    return {std::to_string(rate) + "S", std::to_string(found) + " kS/s", std::to_string(width) + " Khz",
            std::to_string(offset) + "S"};
}

std::optional<uint8_t> EqualCfgOfItem(int item)
{
    static constexpr std::array<uint8_t, 5> values = {0x00, 0x40, 0x41, 0x44, 0x47};
    if (item < 0 || item >= static_cast<int>(values.size()))
        return std::nullopt;
    return values[static_cast<size_t>(item)];
}

std::optional<int> EqualCfgItemOf(uint8_t value)
{
    if ((value & 0x40) == 0)
        return 0;
    switch (value & 0x07) {
    case 0: return 1;
    case 1: return 2;
    case 4: return 3;
    case 7: return 4;
    default: return std::nullopt;
    }
}

uint8_t DemodWithIqMode(uint8_t demod, int item) { return static_cast<uint8_t>((demod & 0x0F) + (item & 0x03) * 16); }

uint8_t LoopAlgoValue(uint8_t value, std::optional<int> loopItem, int algoItem)
{
    // The two fields change independently: 0x07 with loop item 0 becomes 0x03, and algorithm item
    // 1 then makes it 0x01.
    if (loopItem)
        value = WithBit(value, 2, *loopItem == 1);
    if (algoItem >= 0 && algoItem <= 2)
        value = static_cast<uint8_t>((value & ~0x03) | algoItem);
    return value;
}

TapBars SplitTaps(const std::array<int32_t, 8>& taps)
{
    TapBars bars;
    for (size_t i = 0; i < taps.size(); ++i)
        (taps[i] > 0 ? bars.positive : bars.negative)[i] = taps[i];
    return bars;
}

} // namespace ondrel::frontend
