// The arithmetic of the expert panels and live displays, as tables.
#include "frontend/decoder_rules.h"
#include "frontend/expert_rules.h"

#include <gtest/gtest.h>

namespace ondrel::frontend {
namespace {

TEST(ExpertRules, TimingLockGauge)
{
    struct Case {
        int16_t tmglock;
        int reference;
        int gauge;
    };
    const Case cases[] = {
        {0, 87, 8},      // (32 x 800 div 255) - 97 = 3, x 2.55 = 7.65
        {-32768, 87, 0}, // -97: below the scale
        {32767, 87, 100}, // 100 x 2.55 = 255: at its top
        {0, 56, 15},     // Round(3 x 1.85) = 6, x 2.55 = 15.3
        {-32768, 56, 0},
        {32767, 56, 100},
        {4096, 56, 71},  // 15 x 1.85 = 27.75 -> 28, x 2.55 = 71.4
        {4096, 211, 38}, // only the reference 56 is scaled
        {-3000, 87, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimingLockGauge(c.tmglock, c.reference), c.gauge) << c.tmglock << " at " << c.reference;
}

TEST(ExpertRules, FoundRateTexts)
{
    struct Case {
        uint32_t rate;
        int32_t offset;
        double rollOff;
        FoundRateTexts texts;
    };
    const Case cases[] = {
        // Round(331.5) = 332 and Round(333 x 1.35 = 449.55) = 450.
        {333'000, -1'500, 0.35, {"333000S", "332 kS/s", "450 Khz", "-1500S"}},
        {250'000, 0, 0.35, {"250000S", "250 kS/s", "338 Khz", "0S"}}, // 337.5: halves to even
        {332'500, 1'000, 0.20, {"332500S", "334 kS/s", "398 Khz", "1000S"}}, // Round(332.5) = 332, x 1.2
        {0, 0, 0.35, {"0S", "0 kS/s", "0 Khz", "0S"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoundRateTextsOf(c.rate, c.offset, c.rollOff), c.texts) << c.rate << " " << c.offset;
}

TEST(ExpertRules, CarrierInitialisationAndSearchLimits)
{
    // 0xFF93 is -109: negated on the single-path modules, (109 x 60000) div 65536 = 99; on the STV0910
    // (-109 x 135000) div 65536 = -224.5, truncated toward zero.
    EXPECT_EQ(CarrierInitKhz(0xFF93, 1, 60'000'000), 99);
    EXPECT_EQ(CarrierInitKhz(0xFF93, 5, 135'000'000), -224);
    EXPECT_EQ(CarrierInitKhz(0x7FFF, 7, 135'000'000), 67'497);
    EXPECT_EQ(CarrierInitKhz(0x8000, 3, 135'000'000), 67'500);
    EXPECT_EQ(CarrierInitKhz(0, 2, 120'000'000), 0);
    EXPECT_EQ(KindMasterClock(5, 60'000'000, 135'000'000), 135'000'000u);
    EXPECT_EQ(KindMasterClock(3, 54'000'000, 135'000'000), 54'000'000u);

    // n, "U= ", Round(clock / 65536 x n), "S".
    EXPECT_EQ(SymbolRateLimitText(0x0079, 135'000'000), "121U= 249252S");
    EXPECT_EQ(SymbolRateLimitText(0x7FFF, 60'000'000), "32767U= 29999084S");
    EXPECT_EQ(SymbolRateLimitText(0, 135'000'000), "0U= 0S");
    // CFRINC1's low six bits count; the register text keeps them all.
    EXPECT_EQ(CarrierIncrementText(0xC3, 0x8E), "910");
    EXPECT_EQ(CarrierIncrementRegisterText(0xC3, 0x8E), "$C38E=");
    EXPECT_EQ(CarrierIncrementRegisterText(0x00, 0x05), "$0005=");
    EXPECT_EQ(RegisterText(0x3B), "$3B");
    EXPECT_EQ(RegisterText(0), "$0");
}

TEST(ExpertRules, RegisterValuesOfTheRadioGroups)
{
    // RgEquaCfg both ways: 0x43 has no item and leaves the selection.
    const std::pair<int, uint8_t> equaliser[] = {{0, 0x00}, {1, 0x40}, {2, 0x41}, {3, 0x44}, {4, 0x47}};
    for (const auto& [item, value] : equaliser) {
        EXPECT_EQ(EqualCfgOfItem(item), value);
        EXPECT_EQ(EqualCfgItemOf(value), item);
    }
    EXPECT_FALSE(EqualCfgOfItem(-1));
    EXPECT_FALSE(EqualCfgOfItem(5));
    EXPECT_FALSE(EqualCfgItemOf(0x43));
    EXPECT_EQ(EqualCfgItemOf(0x3F), 0) << "bit 6 clear is 'Off' whatever the rest";
    EXPECT_EQ(EqualCfgItemOf(0xC4), 3);

    // IQmode: the low nibble kept, the item in bits 5-4, bits 7-6 cleared.
    EXPECT_EQ(DemodWithIqMode(0xC5, 3), 0x35);
    EXPECT_EQ(DemodWithIqMode(0x0C, 0), 0x0C);
    EXPECT_EQ(DemodWithIqMode(0xFF, 2), 0x2F);

    // Loop switch and algorithm: bit 2 and bits 1-0; an item outside 0..2 keeps the algorithm bits.
    EXPECT_EQ(LoopAlgoValue(0xE4, 0, 1), 0xE1);
    EXPECT_EQ(LoopAlgoValue(0x40, 1, 2), 0x46);
    EXPECT_EQ(LoopAlgoValue(0x27, std::nullopt, 0), 0x24) << "bit 2 untouched";
    EXPECT_EQ(LoopAlgoValue(0x06, std::nullopt, -1), 0x06);
    EXPECT_EQ(WithBit(0x00, 3, true), 0x08);
    EXPECT_EQ(WithBit(0xFF, 7, false), 0x7F);

    // The DVB-S2 loop registers: 8PSK exponent 10 with mantissa 1, BCLC2 mantissa 0 and exponent 4.
    EXPECT_EQ(AclcValue(1, 10), 0x1A);
    EXPECT_EQ(BclcValue(0, 4), 0x84);
}

TEST(ExpertRules, EqualiserTapsSplitIntoThePositiveAndNegativeBars)
{
    const TapBars bars = SplitTaps({1, -1, 0, 36, 70, -70, 3, -64});
    EXPECT_EQ(bars.positive, (std::array<int32_t, 8>{1, 0, 0, 36, 70, 0, 3, 0}));
    EXPECT_EQ(bars.negative, (std::array<int32_t, 8>{0, -1, 0, 0, 0, -70, 0, -64}));
}

} // namespace
} // namespace ondrel::frontend
