// The Digole driver: what its calls put on the bus, byte by byte, read back by a simulated Digole display's
// command parser.
#include "display_recorder.h"

#include "hardware/displays/digole.h"
#include "sim/digole_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// The driver takes its bus from the recorder, so the recorder has to be declared before it. The
// screen is handed to the recorder in the constructor body, once all members exist.
struct DigoleRig {
    DigoleRig() { recorder.display = screen; }
    std::shared_ptr<sim::DigoleDisplay> screen = std::make_shared<sim::DigoleDisplay>();
    DisplayRecorder recorder;
    hw::Digole digole{recorder.bus()};
};

TEST(Digole, TheSetUpsByType)
{
    struct Case {
        const char* type;
        bool (hw::Digole::*init)();
        Lines commands;
    };
    // Types 22 and 26 differ in the SF value alone, 51 against 120. The other type sends neither
    // CS nor SF, and uses SD0 and the text position 0,0.
    const Case cases[] = {
        {"other", &hw::Digole::DigoleInit, {"DC1", "BL 100", "CL", "SD0", "ESC 63,63,63", "TP 0,0"}},
        {"22", &hw::Digole::DigoleInit22, {"DC1", "BL 100", "CS0", "CL", "SD1", "SF 51", "ESC 63,63,63", "TP 10,0"}},
        {"26", &hw::Digole::DigoleInit26, {"DC1", "BL 100", "CS0", "CL", "SD1", "SF 120", "ESC 63,63,63", "TP 10,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DigoleRig r;
        EXPECT_TRUE((r.digole.*c.init)());
        EXPECT_EQ(r.screen->commands(), c.commands);
        // The parser must have recognised everything sent, not just the commands listed.
        EXPECT_TRUE(r.screen->unknown().empty());
        for (const auto& t : r.recorder.transfers) {
            EXPECT_EQ(t.device, 0x4E);
            EXPECT_EQ(t.control, -1); // one byte per transfer
        }
    }
}

TEST(Digole, WithoutADisplayEveryStepIsTriedOnceAndTheSetUpFails)
{
    DigoleRig r;
    r.recorder.acknowledges = [](size_t) { return false; };
    EXPECT_FALSE(r.digole.DigoleInit22());
    // Each step stops at its first refused byte: "DC1", "BL..", "CS0", "CL", "SD1", "SF..", "ESC", "TP..".
    EXPECT_EQ(r.recorder.values(-1), (Bytes{'D', 'B', 'C', 'C', 'S', 'S', 'E', 'T'}));
}

TEST(Digole, TextIsSingleByteAndEndsWithAZero)
{
    struct Case {
        const char* text;
        Bytes bytes;
    };
    // The bytes are the letters TT, the text in ISO 8859-1 and a zero, which is sent even for an
    // empty text. The two bytes of é become 0xE9, the three of € a single '?'.
    const Case cases[] = {
        {"", {'T', 'T', 0}},
        {"TUNER B ", {'T', 'T', 'T', 'U', 'N', 'E', 'R', ' ', 'B', ' ', 0}},
        {"Fr\xC3\xA9q \xE2\x82\xAC", {'T', 'T', 'F', 'r', 0xE9, 'q', ' ', '?', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DigoleRig r;
        EXPECT_TRUE(r.digole.DigoleWriteText(c.text));
        EXPECT_EQ(r.recorder.values(-1), c.bytes);
    }
}

TEST(Digole, SendTextSendsZerosAndStopsAtTheFirstRefusal)
{
    DigoleRig r;
    // The length comes from the list and not from a zero: the 0 after 100 goes out and the bytes
    // behind it still follow. The parser makes no command of it.
    EXPECT_TRUE(r.digole.DigoleSendText({'B', 'L', 100, 0, 'T', 'P', 2, 3}));
    EXPECT_EQ(r.recorder.values(-1), (Bytes{'B', 'L', 100, 0, 'T', 'P', 2, 3}));
    EXPECT_EQ(r.screen->commands(), (Lines{"BL 100", "TP 2,3"}));

    DigoleRig refusing;
    // Transfers count from 0, so the 'L' is the one refused. The recorder keeps the refused byte
    // too, hence two values.
    refusing.recorder.acknowledges = [](size_t n) { return n != 1; };
    EXPECT_FALSE(refusing.digole.DigoleSendText({'C', 'L', 0, 'S', 'D', '0'}));
    EXPECT_EQ(refusing.recorder.values(-1), (Bytes{'C', 'L'}));
}

TEST(Digole, PositionColourAndClear)
{
    DigoleRig r;
    const int64_t start = r.recorder.clock.nowMicros();
    EXPECT_TRUE(r.digole.DigoleSetTextPosition(9, 2));
    EXPECT_TRUE(r.digole.DigoleWriteText("TUNER A "));
    EXPECT_TRUE(r.digole.DigoleSetColor(1, 2, 3));
    // Position 9,2 is column 9 of row 2. The blank that ends the text does not show in the row
    // read back.
    EXPECT_EQ(r.screen->row(2), std::string(9, ' ') + "TUNER A");
    EXPECT_EQ(r.screen->settings().green, 2);
    // The bytes sent with DigoleSendByte are followed by a 10 us wait each: x, y, r, g, b.
    EXPECT_GE(r.recorder.clock.nowMicros() - start, 50);
    EXPECT_TRUE(r.digole.DigoleClear());
    EXPECT_EQ(r.screen->row(2), "");
}

} // namespace
} // namespace ondrel::testing
