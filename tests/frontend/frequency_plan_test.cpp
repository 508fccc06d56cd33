// The arithmetic of the tuning inputs: entry texts, the low-symbol-rate rules, the symbol-rate range,
// the analysis limit, the tuner bandwidth step, the scan width, the tuner frequency plan and the gain
// estimate.
#include "frontend/frequency_plan.h"

#include <gtest/gtest.h>

namespace ondrel::frontend {
namespace {

TEST(FrequencyPlan, EntryTexts)
{
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"00250", 250},          {"  250", 250},       {"250  ", 250},   {"+250", 250},
        {"-12", -12},            {"01255000", 1255000}, {"", std::nullopt}, {"     ", std::nullopt},
        {"1 2", std::nullopt},   {"-", std::nullopt},  {"2-5", std::nullopt}, {"abc", std::nullopt},
        {"99999999", 99999999}, {"4294967296", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseEntry(c.text), c.value) << '"' << c.text << '"';
}

TEST(FrequencyPlan, LowestSymbolRateOfAModule)
{
    EXPECT_EQ(LowestSymbolRate(5, 65'000), 32'000u); // the entry switches the low-rate clock on
    EXPECT_EQ(LowestSymbolRate(7, 65'000), 32'000u);
    EXPECT_EQ(LowestSymbolRate(1, 65'000), 65'000u);
    EXPECT_EQ(LowestSymbolRate(3, 65'000), 65'000u);
}

TEST(FrequencyPlan, LowSymbolRateBox)
{
    const struct {
        uint8_t kind;
        uint32_t rate;
        bool checkedBefore;
        LowSrBoxState after;
    } cases[] = {
        // STV0910: on and locked up to 64 kS/s, free above, off above 2000 kS/s.
        {5, 64'000, false, {true, false, false}},
        {5, 65'000, true, {true, true, false}},
        {5, 65'000, false, {false, true, false}},
        {7, 2'000'000, true, {true, true, false}},
        {7, 2'000'001, true, {false, true, false}},
        // STV0903 / STV0913: on and locked below 180 kS/s, off and locked above 6500 kS/s.
        {1, 179'000, false, {true, false, true}},
        {1, 179'000, true, {true, false, true}},
        {1, 180'000, true, {true, true, true}},
        {2, 180'000, false, {false, true, false}},
        {3, 6'500'000, true, {true, true, true}},
        {3, 6'500'000, false, {false, true, false}},
        {1, 6'501'000, true, {false, false, false}},
        {1, 6'501'000, false, {false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowSrRule(c.kind, c.rate, c.checkedBefore), c.after)
            << "kind " << int(c.kind) << " rate " << c.rate << " checked " << c.checkedBefore;
}

TEST(FrequencyPlan, SymbolRateRangeAndItsRegister)
{
    const struct {
        uint8_t kind;
        uint32_t rate;
        bool lowSr;
        int item;
    } cases[] = {
        {1, 12'000'000, false, 2}, {1, 12'000'001, false, 1}, {1, 25'000'000, false, 1}, {1, 25'000'001, false, 0},
        {1, 4'000'000, true, 2},   {1, 20'000'000, true, 1},  // the low-rate clock narrows only the STV0910's
        {5, 6'000'000, true, 2},   {5, 6'000'001, true, 1},   {5, 12'000'001, true, 0},  {5, 20'000'000, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TuningRangeItem(c.kind, c.rate, c.lowSr), c.item) << int(c.kind) << " " << c.rate << " " << c.lowSr;

    EXPECT_EQ(SymbolRateDmdcfgmd(0x59, 2, 1), 0x5B); // range bits 11, scan on
    EXPECT_EQ(SymbolRateDmdcfgmd(0xDB, 0, 0), 0xC9); // range 01, scan off
    EXPECT_EQ(SymbolRateDmdcfgmd(0xFF, 1, 1), 0xFE);
}

TEST(FrequencyPlan, AnalysisLimitScanWidthAndBandwidth)
{
    const std::pair<uint32_t, uint16_t> limits[] = {{500, 125}, {501, 83}, {5000, 833}, {5001, 1667}, {45000, 9360}, {0, 0}};
    for (const auto& [rate, limit] : limits)
        EXPECT_EQ(AnalysisBlockLimitFor(rate), limit) << rate;

    const std::pair<uint32_t, int> widths[] = {{4000, 0}, {3999, 1}, {2000, 1}, {1000, 2}, {500, 3},
                                               {250, 4},  {125, 5},  {124, 6},  {33, 6}};
    for (const auto& [rate, item] : widths)
        EXPECT_EQ(ScanWidthItem(rate), item) << rate;

    const struct {
        uint32_t rate;
        uint8_t kind;
        int max;
        int step;
    } steps[] = {
        {4000, 5, 31, 0},   // 9000 kHz: the 10 MHz step
        {4445, 5, 31, 1},   // Round(10001.25) = 10001 kHz: above 10 MHz
        {4444, 5, 31, 0},   // 9999 kHz
        {22000, 5, 31, 20}, // 49500 kHz: 50 MHz
        {22000, 2, 44, 19}, // steps of the STV6111 start at 12 MHz
        {45000, 1, 31, 31}, // the bar's top
        {45000, 7, 44, 44},
    };
    for (const auto& s : steps)
        EXPECT_EQ(BandwidthStep(s.rate, s.kind, s.max), s.step) << s.rate << " kind " << int(s.kind);
}

FrequencyRequest Request(uint32_t frequency, uint32_t symbolRateKs, uint8_t kind = 5)
{
    FrequencyRequest r;
    r.frequencyKhz = frequency;
    r.symbolRateKs = symbolRateKs;
    r.nimKind = kind;
    r.tuningRangeMin = 144'000;
    r.tuningRangeMax = 2'450'000;
    return r;
}

TEST(FrequencyPlan, LnbOffsetAndSign)
{
    FrequencyRequest r = Request(10'000'000, 22000);
    r.lnbOffsetKhz = 10'500'000;
    EXPECT_EQ(PlanFrequency(r).requestedKhz, 500'000u); // the absolute difference
    r.frequencyKhz = 11'238'000;
    r.lnbOffsetKhz = 9'750'000;
    FrequencyPlan plan = PlanFrequency(r);
    EXPECT_EQ(plan.requestedKhz, 1'488'000u);
    EXPECT_EQ(plan.tunedKhz, 1'488'000);
    EXPECT_TRUE(plan.inRange);
    r.offsetSubtracted = false;
    r.frequencyKhz = 700'000;
    r.lnbOffsetKhz = 555'000;
    EXPECT_EQ(PlanFrequency(r).requestedKhz, 1'255'000u);
}

TEST(FrequencyPlan, LowSymbolRateOffset)
{
    const struct {
        uint32_t frequency;
        uint32_t rate;
        uint8_t kind;
        FrequencyPlan plan;
    } cases[] = {
        // 333 kS/s: -166,500 Hz; the tuner -166 kHz (halves to even).
        {1'255'000, 333, 5, {1'255'000, 1'254'834, -166'500, -500, "-166kHz", true}},
        // 250 kS/s: x800 on kinds 2 to 7 (kind 4 included), x500 on kind 1.
        {1'255'000, 250, 2, {1'255'000, 1'254'800, -200'000, -800, "-200kHz", true}},
        {1'255'000, 250, 4, {1'255'000, 1'254'800, -200'000, -800, "-200kHz", true}},
        {1'255'000, 250, 1, {1'255'000, 1'254'875, -125'000, -500, "-125kHz", true}},
        // No offset from 4001 kS/s below 900 MHz and from 2401 kS/s above.
        {437'000, 4001, 5, {437'000, 437'000, 0, 0, "000kHz", true}},
        {437'000, 4000, 5, {437'000, 435'000, -2'000'000, -500, "-2000kHz", true}},
        {1'255'000, 2401, 5, {1'255'000, 1'255'000, 0, 0, "000kHz", true}},
        {1'255'000, 2400, 5, {1'255'000, 1'253'800, -1'200'000, -500, "-1200kHz", true}},
        // An offset that would go under the range clips at its bottom.
        {144'100, 333, 5, {144'100, 144'000, -100'000, -500, "-100kHz", true}},
        // Already below the range: the bottom, without offset.
        {100'000, 333, 5, {100'000, 144'000, 0, -500, "0kHz", true}},
        // Without a symbol rate there is nothing to divide by.
        {1'255'000, 0, 5, {1'255'000, 1'255'000, 0, 0, "0kHz", true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanFrequency(Request(c.frequency, c.rate, c.kind)), c.plan)
            << c.frequency << " " << c.rate << " kind " << int(c.kind);
}

TEST(FrequencyPlan, CalibrationAndRange)
{
    FrequencyRequest r = Request(1'255'000, 22000);
    r.calibrationPpm = -1.25;
    FrequencyPlan plan = PlanFrequency(r);
    EXPECT_EQ(plan.tunedKhz, 1'255'000 - 2); // Round(-1.56875)
    EXPECT_TRUE(plan.inRange);

    r = Request(2'450'000, 22000);
    r.calibrationPpm = 1.0;
    plan = PlanFrequency(r);
    EXPECT_EQ(plan.tunedKhz, 2'450'002);
    EXPECT_FALSE(plan.inRange); // the correction pushed it over the top

    r = Request(100'000, 22000);
    EXPECT_FALSE(PlanFrequency(r).inRange);

    // The correction rounds halves to even.
    const struct {
        int64_t khz;
        double ppm;
        int64_t correction;
    } corrections[] = {
        {1'255'000, 1.5, 2},  {1'280'000, -1.25, -2}, {1'000'000, 2.5, 2},            {1'000'000, 0.5, 0},
        {1'000'000, 1.5, 2},  {1'000'000, -2.5, -2},  {1'000'000, -0.5, 0},           {1'000'000, 3.5, 4},
        {2'000'000, 0.75, 2}, {2'000'000, 1.25, 2},   {4'294'967'295, 100, 429'497}, {0, -3, 0},
    };
    for (const auto& c : corrections)
        EXPECT_EQ(CalibrationCorrectionKhz(c.khz, c.ppm), c.correction) << c.khz << " kHz, " << c.ppm << " ppm";
}

TEST(FrequencyPlan, FrontEndGainEstimate)
{
    EXPECT_EQ(EstimatedFrontEndGainDb(1, 650'000), 23);
    EXPECT_EQ(EstimatedFrontEndGainDb(1, 2'600'000), 10);
    EXPECT_EQ(EstimatedFrontEndGainDb(1, 1'255'000), 23 - 4); // Round(4.03)
    EXPECT_EQ(EstimatedFrontEndGainDb(3, 950'000), 21);
    EXPECT_EQ(EstimatedFrontEndGainDb(3, 2'150'000), 15);
    EXPECT_EQ(EstimatedFrontEndGainDb(7, 1'625'000), 16); // Round(6.0)
    EXPECT_EQ(EstimatedFrontEndGainDb(5, 1'255'000), std::nullopt);
    EXPECT_EQ(EstimatedFrontEndGainDb(2, 1'255'000), std::nullopt);
}

} // namespace
} // namespace ondrel::frontend
