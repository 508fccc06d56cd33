// The refresh tick's decisions from what was read: lock texts, cycle time, stream rate, picture format,
// the offset trace's cadence and the received frequency.
#include "frontend/refresh_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace ondrel::testing {
namespace {

using namespace ondrel::frontend;

TEST(RefreshRules, LockStatesFromTheirRegisters)
{
    // Bits 7 and 0 must both be set, and the other bits are ignored, so 0xFF passes as well.
    EXPECT_TRUE(TsLocked(0x81));
    EXPECT_TRUE(TsLocked(0xFF));
    EXPECT_FALSE(TsLocked(0x80)); // bit 7 without bit 0 is not a lock
    EXPECT_FALSE(TsLocked(0x01));
    EXPECT_EQ(LockTimeText(0), "0 ms");
    // The last value shown as a number; from 100,000 ms on the text turns to dashes.
    EXPECT_EQ(LockTimeText(99'999), "99999 ms");
    EXPECT_EQ(LockTimeText(100'000), "- - - - ms");

    // Only bits 6 and 5 pick the mode: 0x9F has every other bit set and still reads as searching.
    // The flag selects the French wording.
    EXPECT_EQ(DemodModeText(DemodModeOf(0x20), false), "S2 Header");
    EXPECT_EQ(DemodModeText(DemodModeOf(0x40), false), "DVB-S2");
    EXPECT_EQ(DemodModeText(DemodModeOf(0x60), true), "DVB-S");
    EXPECT_EQ(DemodModeText(DemodModeOf(0x9F), false), "searching");
    EXPECT_EQ(DemodModeText(DemodModeOf(0x00), true), "recherche");

    EXPECT_EQ(TimingText(0x00), "timing no locked");
    EXPECT_EQ(TimingText(0x20), "timing in process of being locked");
    EXPECT_EQ(TimingText(0x40), "timing locked");
    EXPECT_EQ(TimingText(0xE8), "timing locked");
    EXPECT_FALSE(TimingLocked(0x20));
    EXPECT_TRUE(TimingLocked(0x60));
    EXPECT_TRUE(DefinitiveLock(0x88));
    EXPECT_FALSE(DefinitiveLock(0x08)); // no carrier
    EXPECT_FALSE(DefinitiveLock(0x80));

    // Not a plain mask test: 0x03 still passes with bit 2 or bit 7 added, but not with both
    // (0x87), nor with bit 4 (0x13).
    for (uint8_t v : {0x03, 0x07, 0x83})
        EXPECT_TRUE(LdpcLocked(v)) << int(v);
    for (uint8_t v : {0x00, 0x01, 0x87, 0x13})
        EXPECT_FALSE(LdpcLocked(v)) << int(v);
    // Bit 7 of the second value is ignored, so 0x9D counts as 0x1D.
    EXPECT_TRUE(ModcodsAgree(0x1D, 0x9D, 0x1D));
    EXPECT_FALSE(ModcodsAgree(0x1D, 0x1C, 0x1D));

    EXPECT_EQ(CarrierLockGauge(0x7F), 100); // 127
    EXPECT_EQ(CarrierLockGauge(0xC0), 0);   // -64
    EXPECT_EQ(CarrierLockGauge(0x80), 0);   // -128: the gauge's floor
    // Fits a linear scale from -64 to 127: 64 * 100 / 191 = 33.5, cut to 33.
    EXPECT_EQ(CarrierLockGauge(0x00), 33);
}

TEST(RefreshRules, CycleTimeEveryTenthTick)
{
    CycleTime cycle;
    // The first tick's Δt runs from a previous count of 0: a large value, so the first text is "???ms".
    EXPECT_FALSE(cycle.add(5'000'000));
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(cycle.add(100));
    EXPECT_EQ(cycle.add(100), "???ms");
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(cycle.add(101));
    // Each text averages its own ten ticks, the sum starting afresh: 9 * 101 + 102 = 1011, and a
    // tenth of that is cut to 101.
    EXPECT_EQ(cycle.add(102), "101ms");
    for (int i = 0; i < 9; ++i)
        cycle.add(1000);
    EXPECT_EQ(cycle.add(1000), "???ms"); // a sum of exactly 10000
}

TEST(RefreshRules, StreamRateAndTheCodecBounce)
{
    // A Δt of 0 gives no text at all, so there is no division by zero and the caller can keep the
    // rate it shows.
    EXPECT_FALSE(StreamRateText(5000, 0));
    EXPECT_EQ(StreamRateText(12'500, 100), "1000 kb/s");
    EXPECT_EQ(StreamRateText(0, 100), "0 kb/s");
    // Bytes * 8 / ms is kb/s; this product needs more than 32 bits and would wrap in a uint32_t.
    EXPECT_EQ(StreamRateText(0xFFFFFFFFu, 1), "34359738360 kb/s");
    // Item 0 bounces to 1 and the other items tested to 0, so the codec always changes and the
    // decoding is rebuilt.
    EXPECT_EQ(CodecBounceItem(0), 1);
    EXPECT_EQ(CodecBounceItem(1), 0);
    EXPECT_EQ(CodecBounceItem(2), 0);
}

TEST(RefreshRules, PictureFormats)
{
    struct Case {
        int w, h;
        const char* text;
        int item;
        int height;
    };
    // Width / height decides: 1.2 and 1.5 still give 4/3, 1.7 gives 16/9, and 1.6 falls between
    // them to 1/1, as does a height of 0. A coded height of 1088 is reported as 1080.
    const Case cases[] = {
        {720, 576, "4/3", 0, 576},    {320, 240, "4/3", 0, 240},   {1920, 1080, "16/9", 1, 1080},
        {1920, 1088, "16/9", 1, 1080}, {720, 720, "1/1", 2, 720},   {720, 480, "4/3", 0, 480},
        {960, 600, "1/1", 2, 600},     {640, 0, "1/1", 2, 0},       {0, 0, "1/1", 2, 0},
        {600, 500, "4/3", 0, 500},     {750, 500, "4/3", 0, 500},   {850, 500, "16/9", 1, 500},
    };
    for (const Case& c : cases) {
        const PictureFormat f = DetectPictureFormat(c.w, c.h);
        EXPECT_EQ(f.text, c.text) << c.w << "x" << c.h;
        EXPECT_EQ(f.item, c.item) << c.w << "x" << c.h;
        EXPECT_EQ(f.height, c.height) << c.w << "x" << c.h;
    }
}

TEST(RefreshRules, OffsetTraceDrawsAtFifteenToNinetyOfEveryHundredTicks)
{
    OffsetTraceCadence cadence;
    // Ticks without the lock flag all draw and use up none of the first five locked ones.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cadence.tick(false));
    std::vector<int> drawn;
    // 205 ticks are the first 5 plus two rounds of 100, so the second round draws 100 ticks after
    // the first: counter 15 is t = 15, then t = 115.
    for (int t = 0; t < 205; ++t)
        if (cadence.tick(true))
            drawn.push_back(t);
    // Ticks 0-4 draw, then the counter runs 5..104 twice: draws at counters 15, 30 .. 90.
    const std::vector<int> expected = {0, 1, 2, 3, 4, 15, 30, 45, 60, 75, 90, 115, 130, 145, 160, 175, 190};
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(cadence.tick(false));
    // Without the restart this tick would be at counter 5, which draws nothing.
    EXPECT_TRUE(cadence.tick(true)); // a stop restarts the first five
}

TEST(RefreshRules, ReceivedFrequencyAndTheAdaptedOffset)
{
    // 10,491,500 kHz through a 9,750,000 kHz LNB ("-"): tuner at 741,510, found -12 kHz, +0.5 ppm.
    EXPECT_EQ(ReceivedFrequency(-12, 741'510, 741'500, 0.5, 9'750'000, true), 10'491'498);
    // The tuner frequency is 741,510 - 12 = 741,498, as 0.5 ppm is under 0.4 kHz here and does not
    // change the whole kHz. With the flag false the offset is subtracted, and a negative result is
    // returned as it is.
    EXPECT_EQ(ReceivedFrequency(-12, 741'510, 741'500, 0.5, 9'750'000, false), -9'008'502);
    EXPECT_EQ(ReceivedFrequency(3, 1'255'000, 1'255'000, 0.0, 0, true), 1'255'003);

    AdaptedOffset a = AdaptLnbOffset(10'491'500, -12, 741'510, 741'500, 0.0);
    EXPECT_EQ(a.sign, "-");
    // 10,491,500 - 741,498: what is left between the entered and the found frequency becomes the
    // offset.
    EXPECT_EQ(a.magnitude, 9'750'002);
    a = AdaptLnbOffset(1'000, 0, 2'000, 2'000, 0.0);
    // The entered frequency lies below the tuner's, 1,000 - 2,000 = -1,000, so the sign turns to
    // "+" and the magnitude stays positive.
    EXPECT_EQ(a.sign, "+");
    EXPECT_EQ(a.magnitude, 1'000);
}

} // namespace
} // namespace ondrel::testing
