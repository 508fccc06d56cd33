// The test bench's character LCD driver (HD44780 behind a PCF8574-type expander): the expander bytes of
// one byte written, the stop at a refused write, and the screen a simulated LCD makes of the driver's
// initialisation and lines.
#include "display_recorder.h"

#include "hardware/bench/lcd_8574.h"
#include "sim/lcd_pcf8574.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

class RecorderTime final : public sim::Time {
public:
    explicit RecorderTime(VirtualClock& clock) : clock_(clock) {}
    int64_t nowMicros() override { return clock_.nowMicros(); }
    void sleepMicros(int64_t us) override { clock_.sleepMicros(us); }

private:
    VirtualClock& clock_;
};

struct LcdRig {
    explicit LcdRig(uint8_t address = hw::Lcd8574::Pcf8574aAddress)
        : lcd([this](uint8_t device, uint8_t byte) { return recorder.bus().writeSingleByte(device, byte); }, address,
              [this](const std::string& m) { messages.push_back(m); })
    {
        recorder.display = screen;
    }
    DisplayRecorder recorder;
    RecorderTime time{recorder.clock};
    std::shared_ptr<sim::Pcf8574Lcd> screen = std::make_shared<sim::Pcf8574Lcd>(time);
    std::vector<std::string> messages;
    hw::Lcd8574 lcd;
};

TEST(Lcd8574, AByteIsTwoNibblesEachWithItsEnablePulse)
{
    LcdRig r;
    const int64_t start = r.recorder.clock.nowMicros();
    ASSERT_TRUE(r.lcd.WriteByte(0xA5, 1));
    // Nibble lines with the backlight, E high, E low; high nibble first, RS on every write.
    EXPECT_EQ(r.recorder.values(-1), (Bytes{0xA9, 0xAD, 0xA9, 0x59, 0x5D, 0x59}));
    for (const auto& t : r.recorder.transfers)
        EXPECT_EQ(t.device, 0x7E);
    // Each nibble: three expander writes of 100 us, E held 5 ms, 100 us after the pulse.
    EXPECT_EQ(r.recorder.clock.nowMicros() - start, 2 * (3 * 100 + 5'000 + 100));
}

TEST(Lcd8574, ARefusedWriteStopsTheRoutine)
{
    LcdRig r(hw::Lcd8574::Pcf8574Address);
    r.recorder.acknowledges = [](size_t n) { return n < 4; };
    EXPECT_FALSE(r.lcd.Init());
    EXPECT_EQ(r.recorder.transfers.size(), 5u) << "nothing after the refused write";
    EXPECT_EQ(r.recorder.transfers[0].device, 0x4E);
}

TEST(Lcd8574, InitialisationLinesBacklightAndClear)
{
    LcdRig r;
    ASSERT_TRUE(r.lcd.Init());
    EXPECT_TRUE(r.screen->fourBitInterface());
    EXPECT_TRUE(r.screen->twoLines());
    EXPECT_TRUE(r.screen->displayOn());
    EXPECT_TRUE(r.screen->increment());
    ASSERT_TRUE(r.lcd.Backlight("OFF"));
    EXPECT_FALSE(r.screen->backlight());
    ASSERT_TRUE(r.lcd.WriteLine(1, "line one"));
    ASSERT_TRUE(r.lcd.WriteLine(3, "caf\u00e9"));
    ASSERT_TRUE(r.lcd.WriteLine(4, "four"));
    EXPECT_TRUE(r.screen->backlight()) << "every nibble sets the backlight line";
    EXPECT_EQ(r.screen->rows(), (std::vector<std::string>{"line one", "", "caf\xe9", "four"}));
    EXPECT_FALSE(r.lcd.WriteLine(5, "none"));
    ASSERT_TRUE(r.lcd.ClearHome());
    EXPECT_EQ(r.screen->rows(), (std::vector<std::string>{"", "", "", ""}));

    EXPECT_FALSE(r.lcd.Backlight("DIM"));
    EXPECT_EQ(r.messages, std::vector<std::string>{"Unknown State!"});
    ASSERT_TRUE(r.lcd.Backlight("ON"));
    EXPECT_TRUE(r.screen->backlight());
}

} // namespace
} // namespace ondrel::testing
