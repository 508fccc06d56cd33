// The arithmetic of the carrier search: the carrier initialisation and its window, the search codes, the
// search configuration, the carrier-loop and baseband-gain presets, the puncture masks and the tone
// divider.
#include "frontend/search_plan.h"

#include <gtest/gtest.h>

namespace ondrel::frontend {
namespace {

// Plain arithmetic checked against literal results, with no board, clock or shared state, so the
// tests can run in any order. The one chain is in the carrier part: the value from
// CarrierInitValue goes into NextCfrWindow, which also takes the previous window to fall back on.
// The tables for symbol-rate presets place rates on both sides of a band edge, so moving a limit
// by one symbol per second fails a row.
TEST(SearchPlan, CarrierInitialisationAndWindow)
{
    // +100 kHz at 60 MHz: -Round(100 x 65536000 / 60000000) = -109 = 0xFF93, a window below.
    const int32_t v = CarrierInitValue(100, 60'000'000);
    EXPECT_EQ(v, -109);
    EXPECT_EQ(static_cast<uint16_t>(v), 0xFF93);
    // The window runs between 0 and twice the value, upper end first: 2 x -109 = -218 = 0xFF26
    // goes in the lower end. The odd previous window shows that both ends are replaced.
    EXPECT_EQ(NextCfrWindow(v, {0x1234, 0x5678}), (CfrWindow{0, 0xFF26})); // kept as 16 bits
    EXPECT_EQ(CarrierInitValue(-100, 60'000'000), 109);
    EXPECT_EQ(NextCfrWindow(109, {}), (CfrWindow{218, 0}));
    EXPECT_EQ(CarrierInitValue(-166, 135'000'000), 81); // Round(80.58)
    EXPECT_EQ(CarrierInitValue(0, 135'000'000), 0);
    // A zero offset is a valid value: it collapses the window to 0 instead of keeping the previous
    // one.
    EXPECT_EQ(NextCfrWindow(0, {7, 7}), (CfrWindow{0, 0}));

    // Values at or beyond +-0x4000 leave the window as it was.
    const CfrWindow previous{0x0102, 0x0304};
    // The doubled value must fit a signed 16-bit number, so the limits are uneven: 0x3FFF gives
    // 0x7FFE and -0x4000 gives exactly 0x8000, while 0x4000 would double into the sign bit.
    EXPECT_EQ(NextCfrWindow(0x3FFF, previous), (CfrWindow{0x7FFE, 0}));
    EXPECT_EQ(NextCfrWindow(0x4000, previous), previous);
    EXPECT_EQ(NextCfrWindow(-0x4000, previous), (CfrWindow{0, 0x8000}));
    EXPECT_EQ(NextCfrWindow(-0x4001, previous), previous);
    EXPECT_EQ(NextCfrWindow(CarrierInitValue(20'000, 60'000'000), previous), previous); // v = -21845
}

TEST(SearchPlan, SearchCodes)
{
    const uint8_t codes[] = {0x00, 0x01, 0x15, 0x05, 0x18, 0x0A, 0x0B, 0x1C, 0x1F, 0x14, 0x11};
    for (int item = 0; item < 11; ++item)
        EXPECT_EQ(SearchModeCode(item), codes[item]) << item;
    // Items outside the list get the same code as item 0.
    EXPECT_EQ(SearchModeCode(-1), 0x00);
    EXPECT_EQ(SearchModeCode(11), 0x00);

    // Only items 2 to 5 have a restart code, equal to their search code. The others give no value,
    // which callers must tell apart from the code 0x00.
    const std::optional<uint8_t> restarts[] = {std::nullopt, std::nullopt, 0x15, 0x05, 0x18, 0x0A,
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    for (int item = 0; item < 11; ++item)
        EXPECT_EQ(RestartCode(item), restarts[item]) << item;
    EXPECT_EQ(RestartCode(-1), std::nullopt);
}

TEST(SearchPlan, SearchConfiguration)
{
    // The low two bits become the third argument plus 1 and bit 4 follows the fourth, while bits 7
    // to 5 and bit 3 are kept: 0x59 keeps 0x48, then 0x10 and 3 make 0x5B.
    EXPECT_EQ(SearchDmdcfgmd(0x59, false, 2, 1), 0x5B);
    EXPECT_EQ(SearchDmdcfgmd(0x59, true, 2, 1), 0x5F);  // Doppler: bit 2
    EXPECT_EQ(SearchDmdcfgmd(0xDF, false, 0, 0), 0xC9); // scan off, range 01, Doppler cleared
    EXPECT_EQ(SearchDmdcfgmd(0x00, false, 1, 1), 0x12);
}

TEST(SearchPlan, CarrierLoopPresets)
{
    // The bands change at 160,000, 260,000, 2,000,000 and 10,000,000. The second byte drops from
    // 0x40 to 0x20 at 2,000,000 and is absent from 10,000,000 on.
    const struct {
        uint32_t rate;
        uint8_t kind;
        bool dvbS2;
        CarrierLoopPreset preset;
    } cases[] = {
        {159'999, 1, false, {0x67, 0x40}},     {159'999, 5, false, {0x4A, 0x40}},
        {159'999, 6, true, {0x5A, 0x40}},      {160'000, 3, true, {0x67, 0x40}},
        {259'999, 7, false, {0x7B, 0x40}},     {160'000, 5, true, {0x9F, 0x40}},
        {260'000, 2, false, {0x1D, 0x40}},     {1'999'999, 5, true, {0x3D, 0x40}},
        {2'000'000, 1, false, {0x1A, 0x20}},   {9'999'999, 7, false, {0x2C, 0x20}},
        {10'000'000, 4, false, {0x2B, std::nullopt}}, {45'000'000, 5, true, {0x19, std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarrierLoopPresetFor(c.rate, c.kind, c.dvbS2), c.preset)
            << c.rate << " kind " << int(c.kind) << " S2 " << c.dvbS2;
}

TEST(SearchPlan, LoopPresetsAndGainThresholds)
{
    const struct {
        uint32_t rate;
        int aKind2, aDual, bDual, aOther;
        uint16_t agc1High;
    } bands[] = {
        {100'000, 12, 13, 11, 15, 28000},   {100'001, 12, 10, 9, 15, 28000},  {146'999, 12, 10, 9, 15, 28000},
        {147'000, 12, 10, 9, 15, 12000},    {159'999, 12, 10, 9, 15, 12000},  {160'000, 11, 10, 9, 13, 12000},
        {259'999, 11, 10, 9, 13, 12000},    {260'000, 10, 11, 11, 12, 14000}, {2'000'000, 9, 11, 11, 10, 20000},
        {4'000'000, 9, 11, 11, 10, 28000},  {9'999'999, 9, 11, 11, 10, 28000}, {10'000'000, 9, 9, 9, 9, 35000},
    };
    for (const auto& b : bands) {
        SCOPED_TRACE(b.rate);
        EXPECT_EQ(LoopPresetFor(b.rate, 2, false).a, b.aKind2);
        EXPECT_EQ(LoopPresetFor(b.rate, 2, false).b, 9);
        // The dual columns are sampled through two kinds, a with 5 and b with 7; kinds 2 and 3
        // keep b at 9 in each band.
        EXPECT_EQ(LoopPresetFor(b.rate, 5, false).a, b.aDual);
        EXPECT_EQ(LoopPresetFor(b.rate, 7, false).b, b.bDual);
        EXPECT_EQ(LoopPresetFor(b.rate, 1, false).a, b.aOther);
        EXPECT_EQ(LoopPresetFor(b.rate, 3, false).b, 9);
        EXPECT_EQ(LoopPresetFor(b.rate, 1, false).agc1High, b.agc1High);
    }
    // The AGC2 threshold: 290 in its band, the fit (symbol rate in kS/s) everywhere else.
    EXPECT_EQ(LoopPresetFor(146'999, 1, false).agc2Threshold, 290);
    // Inside the band the low-rate flag has no effect; outside it, the flag selects which fit
    // applies.
    EXPECT_EQ(LoopPresetFor(146'999, 1, true).agc2Threshold, 290);
    EXPECT_EQ(LoopPresetFor(147'000, 1, false).agc2Threshold, Agc2ThresholdFit(147'000, false));
    EXPECT_EQ(LoopPresetFor(100'000, 5, true).agc2Threshold, Agc2ThresholdFit(100'000, true));

    // Results round to the nearest integer: 44.59 gives 45 and 123.40 gives 123. The floor at 0
    // matters because the threshold is unsigned and a negative fit would wrap to a huge value.
    const struct {
        uint32_t rate;
        bool lowSr;
        uint16_t threshold;
    } fits[] = {
        {147'000, false, 45},    // -0.0216 + 26.4306 + 18.183
        {4'000'000, false, 721}, // -16 + 719.2 + 18.183
        {45'000'000, false, 6084},
        {250'000, true, 123},    // -1.25 + 125.425 - 0.7719
        {333'000, true, 164},
        {0, false, 18},
        {0, true, 0},            // the fit is negative there: kept at 0
    };
    for (const auto& f : fits)
        EXPECT_EQ(Agc2ThresholdFit(f.rate, f.lowSr), f.threshold) << f.rate << " " << f.lowSr;
}

TEST(SearchPlan, PunctureMasksAndToneDivider)
{
    // Items 1 to 6 set bit 6 plus their own bit, item - 1: item 4 gives 0x40 + 0x08 = 0x48. Items
    // 0 and -1 set all seven bits.
    const std::pair<int, uint8_t> masks[] = {{0, 0x7F}, {-1, 0x7F}, {1, 0x41}, {2, 0x42},
                                             {3, 0x44}, {4, 0x48}, {5, 0x50}, {6, 0x60}};
    for (const auto& [item, mask] : masks)
        EXPECT_EQ(PunctureMask(item), mask) << item;

    // The divider is the clock over 704,000, rounded to nearest. The cases need both directions:
    // 191.76 goes up to 192, 170.45 down to 170.
    EXPECT_EQ(ToneDivider(135'000'000), 192); // 191.76
    EXPECT_EQ(ToneDivider(67'500'000), 96);   // 95.88
    EXPECT_EQ(ToneDivider(120'000'000), 170); // 170.45
    EXPECT_EQ(ToneDivider(60'000'000), 85);
    EXPECT_EQ(ToneDivider(54'000'000), 77);   // 76.70
}

} // namespace
} // namespace ondrel::frontend
