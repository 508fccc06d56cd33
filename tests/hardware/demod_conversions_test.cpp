// The demodulator's register arithmetic, as tables of register values and the quantities they stand for.
#include "hardware/demod_conversions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ondrel::testing {
namespace {

using hw::SymbolRateSetup;

TEST(DemodConversions, SymbolRateRegisterValueSwitchesFormulaAboveSixMegasymbols)
{
    struct Case {
        uint64_t rate;
        uint32_t clock;
        uint32_t value;
    };
    const Case cases[] = {
        {6'000'000, 54'500'000, 7214}, // (x * 512) div (M >> 7); the x * 64 form would give 7215
        {6'001'000, 54'000'000, 7283}, // (x * 64) div (M >> 10); the x * 512 form would give 7282
        {45'000'000, 60'000'000, 49152},
        {1'000'000, 60'000'000, 1092},
        {65'000, 135'000'000, 31},
        {0, 60'000'000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hw::SymbolRateRegisterValue(c.rate, c.clock), c.value) << c.rate << " at " << c.clock;
    // Rounded instead of truncated.
    EXPECT_EQ(hw::SymbolRateRegisterValueRounded(333'000, 135'000'000), 162u);
    EXPECT_EQ(hw::SymbolRateRegisterValue(333'000, 135'000'000), 161u);
}

TEST(DemodConversions, SymbolRateRegisterBytesSaturateAt7FFF)
{
    EXPECT_EQ(hw::SymbolRateRegisterBytes(0x1234), (hw::RegisterPair{0x12, 0x34}));
    EXPECT_EQ(hw::SymbolRateRegisterBytes(0x7FFE), (hw::RegisterPair{0x7F, 0xFE}));
    EXPECT_EQ(hw::SymbolRateRegisterBytes(0x7FFF), (hw::RegisterPair{0x7F, 0xFF}));
    EXPECT_EQ(hw::SymbolRateRegisterBytes(49152), (hw::RegisterPair{0x7F, 0xFF}));
}

TEST(DemodConversions, SymbolRateSetupOfTheSingleChips)
{
    struct Case {
        uint32_t rateKs;
        bool wide;
        uint32_t clock;
        std::optional<SymbolRateSetup> setup;
    };
    const Case cases[] = {
        // Initial value 49152 and upper limit 49152 both saturate, instead of the initial value
        // wrapping to 0x4000 while the limit saturates.
        {45000, true, 60'000'000, SymbolRateSetup{0x7FFF, 0x7FFF, 24576}},
        {45001, true, 60'000'000, std::nullopt},
        {45000, false, 60'000'000, SymbolRateSetup{0x7FFF, 0x7FFF, 0x7FFF}}, // 102 % passes 45 MS/s
        {27500, false, 60'000'000, SymbolRateSetup{30037, 30638, 29436}},
        {1000, true, 60'000'000, SymbolRateSetup{1092, 1638, 546}},
        {100, true, 60'000'000, SymbolRateSetup{109, 163, 70}}, // the lower limit raised to 65 kS/s
        {2000, false, 120'000'000, SymbolRateSetup{1092, 1114, 1070}},
        {4'294'967, true, 60'000'000, std::nullopt}, // x 1000 does not wrap into range
    };
    for (const Case& c : cases)
        EXPECT_EQ(hw::SymbolRateSetupFor(c.rateKs, c.wide, c.clock), c.setup) << c.rateKs << (c.wide ? " wide" : "");
}

TEST(DemodConversions, SymbolRateSetupOfTheDualChip)
{
    struct Case {
        uint32_t rateKs;
        uint32_t tolerance;
        uint32_t clock;
        std::optional<SymbolRateSetup> setup;
    };
    const Case cases[] = {
        {27500, 10, 135'000'000, SymbolRateSetup{13350, 14685, 12015}},
        {27500, 0, 135'000'000, SymbolRateSetup{13350, 13617, 13083}},  // tolerance taken as 2
        {27500, 80, 135'000'000, SymbolRateSetup{13350, 20025, 6675}},  // tolerance taken as 50
        {333, 2, 135'000'000, SymbolRateSetup{162, 165, 158}},          // init and upper rounded, lower truncated
        {100, 50, 135'000'000, SymbolRateSetup{49, 73, 31}},            // lower raised to 65 kS/s
        {100, 50, 67'500'000, SymbolRateSetup{97, 146, 48}},            // slow clock: 50 kS/s stays
        {50, 50, 67'500'000, SymbolRateSetup{49, 73, 31}},              // raised to 32 kS/s
        {45000, 10, 67'500'000, SymbolRateSetup{0x7FFF, 0x7FFF, 0x7FFF}},
        {45001, 10, 135'000'000, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hw::SymbolRateSetupPath2(c.rateKs, c.tolerance, c.clock), c.setup)
            << c.rateKs << " +-" << c.tolerance << " at " << c.clock;
}

TEST(DemodConversions, FoundSymbolRateLeavesOutTheLowByLowProduct)
{
    struct Case {
        uint32_t sfr;
        uint32_t clock;
        uint32_t rate;
    };
    const Case cases[] = {
        {0x34000000, 135'000'000, 27'421'875},
        {0x0D0D0D0D, 135'000'000, 6'882'351}, // s x M / 2^32 would be 6,882,352
        {0x0000FFFF, 135'000'000, 2058},
        {0xFFFFFFFF, 135'000'000, 134'999'998},
        {0, 60'000'000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hw::FoundSymbolRate(c.sfr, c.clock), c.rate) << std::hex << c.sfr;
}

TEST(DemodConversions, TimingOffsetDividesSignedAndRoundsHalfToEven)
{
    struct Case {
        uint32_t rate;
        uint32_t tmgreg;
        int32_t offset;
    };
    const Case cases[] = {
        {27'500'000, 0x000000, 0},        // 0 counts as 1: 27.5 M div 16.7 M = 1, / 32 rounds to 0
        {27'500'000, 0x000100, 13},       // 419 / 32
        {27'500'000, 0xFFFF00, -13},      // -256
        {80 * 65536, 0x000100, 2},        // 2.5 -> 2
        {48 * 65536, 0x000100, 2},        // 1.5 -> 2
        {112 * 65536, 0x000100, 4},       // 3.5 -> 4
        {64, 0x7FFFFF, 1},                // the largest positive value: step 2
        {64, 0x800000, -1},               // the most negative: step -2
    };
    for (const Case& c : cases)
        EXPECT_EQ(hw::TimingOffset(c.rate, c.tmgreg), c.offset) << c.rate << " " << std::hex << c.tmgreg;
}

TEST(DemodConversions, CarrierOffsetInvertsTheSignWithAnArithmeticShift)
{
    struct Case {
        uint32_t cfr;
        uint32_t clock;
        int32_t khz;
    };
    const Case cases[] = {
        {0x800000, 135'000'000, 67'500}, // a negative register gives a positive offset
        {0x800000, 60'000'000, 30'000},
        {0x100000, 135'000'000, -8'437},
        {0xFFFFFF, 135'000'000, 1}, // -16875 >> 21 is -1, not 0
        {0x000001, 135'000'000, 0},
        {0x000000, 135'000'000, 0},
        {0x7FFFFF, 135'000'000, -67'499},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hw::CarrierOffsetKhz(c.cfr, c.clock), c.khz) << std::hex << c.cfr;
}

TEST(DemodConversions, TsBitrateRoundsHalfToEven)
{
    EXPECT_EQ(hw::TsBitrate(60'000'000, 4096), 15'000'000u);
    EXPECT_EQ(hw::TsBitrate(60'000'000, 1), 3662u);
    EXPECT_EQ(hw::TsBitrate(60'000'000, 32), 117'188u); // 117187.5
    EXPECT_EQ(hw::TsBitrate(60'000'000, 96), 351'562u); // 351562.5
    EXPECT_EQ(hw::TsBitrate(60'000'000, 0), 0u);
}

TEST(DemodConversions, TsClockByMode)
{
    struct Case {
        uint8_t speed;
        uint8_t divn;
        bool ok;
        uint32_t clock; // starts at 1234
    };
    const Case cases[] = {
        {0, 0x00, true, 1234},                // nothing computed
        {20, 0x00, true, 27'000'000},         // mode 0: 540 MHz div speed
        {0x25, 0x40, true, 27'000'000},       // mode 1: 540 MHz div 5, div 4
        {0xE1, 0x7F, true, 32'958},           // mode 1: 540 MHz div 1, div 2^14
        {0x20, 0x40, false, 1234},            // mode 1 with a zero divider: no division by zero
        {0x40, 0x40, false, 1234},
        {20, 0x80, true, 1234},               // modes 2 and 3 leave the clock
        {20, 0xC0, true, 1234},
    };
    for (const Case& c : cases) {
        uint32_t clock = 1234;
        EXPECT_EQ(hw::TsClock(c.speed, c.divn, clock), c.ok) << int(c.speed) << "/" << int(c.divn);
        EXPECT_EQ(clock, c.clock) << int(c.speed) << "/" << int(c.divn);
    }
}

TEST(DemodConversions, DvbSCodeRates)
{
    const std::pair<uint8_t, uint8_t> cases[] = {{13, 0x12}, {18, 0x23}, {21, 0x34}, {24, 0x56}, {25, 0x67},
                                                 {26, 0x78}, {14, 0},    {0, 0},     {31, 0},    {0xED, 0x12}};
    for (const auto& [reg, rate] : cases)
        EXPECT_EQ(hw::DvbSCodeRate(reg), rate) << int(reg);
}

TEST(DemodConversions, ModcodNamesFollowTheDvbS2Numbering)
{
    const std::pair<uint8_t, std::string> names[] = {
        {0, "DummyPL"},     {1, "1/4 QPSK"},     {4, "1/2 QPSK"},     {11, "9/10 QPSK"},   {12, "3/5 8PSK"},
        {17, "9/10 8PSK"},  {18, "2/3 16APSK"},  {23, "9/10 16APSK"}, {24, "3/4 32APSK"}, {28, "9/10 32APSK"},
        {29, ""},           {31, ""},
    };
    for (const auto& [modcod, name] : names)
        EXPECT_EQ(hw::ModcodNames[modcod], name) << int(modcod);

    EXPECT_EQ(hw::DecodeModcod(0x1D), (hw::Modcod{7, 1, "3/4 QPSK"}));
    EXPECT_EQ(hw::DecodeModcod(0x77), (hw::Modcod{29, 3, ""}));
    EXPECT_EQ(hw::DecodeModcod(0x90), (hw::Modcod{4, 0, "1/2 QPSK"})); // bit 7 is not part of it
}

TEST(DemodConversions, StatusFields)
{
    // DC offsets: I is halved first; above 63 the value counts down from 128.
    const struct {
        uint8_t byte;
        bool i;
        int32_t offset;
    } dc[] = {{0, true, 0},   {2, true, -1},   {127, true, -63}, {128, true, 64}, {255, true, 1},
              {63, false, -63}, {64, false, 64}, {200, false, -72}};
    for (const auto& c : dc)
        EXPECT_EQ(hw::DcOffset(c.byte, c.i), c.offset) << int(c.byte) << (c.i ? " I" : " Q");

    EXPECT_EQ(hw::EqualizerTap(0x7F, 0x01), 128);
    EXPECT_EQ(hw::EqualizerTap(0x80, 0x80), -256);
    EXPECT_EQ(hw::EqualizerTap(0xFF, 0x02), 1);
    EXPECT_EQ(hw::ErrorCounter(0xFF, 0x12, 0x34), 0x7F1234u);
    EXPECT_EQ(hw::ViterbiErrorPercent(255), 100);
    EXPECT_EQ(hw::ViterbiErrorPercent(128), 50);
    EXPECT_EQ(hw::Signed16(0xFF, 0xFE), -2);
    EXPECT_EQ(hw::ConstellationModeValue(3, 0x3F), 0x7F);
    EXPECT_EQ(hw::ConstellationModeValue(5, 2), 0x22); // the mode keeps two bits
    EXPECT_EQ(hw::DecodeConstellationMode(0x6C), (hw::ConstellationMode{3, 8})); // point capped at 8
    EXPECT_EQ(hw::DecodeConstellationMode(0x25), (hw::ConstellationMode{1, 5}));
}

} // namespace
} // namespace ondrel::testing
