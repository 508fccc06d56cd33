// The simulated front-panel displays: what the OLED makes of control bytes, commands and data, what the
// Digole display makes of its command stream, and how a scenario attaches them to the I2C bus.
#include "frontend/started_front_end.h"
#include "scenario_file.h"
#include "sim_test_time.h"

#include "hardware/displays/display_fonts.h"
#include "sim/digole_display.h"
#include "sim/displays.h"
#include "sim/lcd_pcf8574.h"
#include "sim/oled_ssd1306.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

using Command = sim::OledSsd1306::Command;
using Lines = std::vector<std::string>;

// One I2C write transaction of the given bytes (the address already taken).
void transaction(sim::I2cDevice& device, std::initializer_list<uint8_t> bytes)
{
    device.start(false);
    for (uint8_t b : bytes)
        EXPECT_TRUE(device.write(b));
    device.stop();
}

TEST(SimOled, ControlBytesCommandsAndParameters)
{
    sim::OledSsd1306 oled;
    transaction(oled, {0x00, 0xFD});       // a command whose parameter ...
    transaction(oled, {0x00, 0x12});       // ... comes in the next transaction
    transaction(oled, {0x00, 0xB5, 0x13, 0x04, 0xAF}); // Co clear: a stream of commands
    transaction(oled, {0x80, 0x81, 0x00, 0x7F}); // Co set: one command, then a control byte for the next
    EXPECT_EQ(oled.commands(), (std::vector<Command>{{0xFD, {0x12}}, {0xB5, {}}, {0x13, {}}, {0x04, {}}, {0xAF, {}},
                                                     {0x81, {0x7F}}}));
    EXPECT_EQ(oled.page(), 5);
    EXPECT_EQ(oled.column(), 0x34);
    EXPECT_TRUE(oled.displayOn());
    // A command byte after a parameter command is its parameter, even a page command.
    transaction(oled, {0x00, 0xD3, 0xB7});
    EXPECT_EQ(oled.page(), 5);
}

TEST(SimOled, DataFillsPagesAndTheColumnWrapsAt131)
{
    sim::OledSsd1306 oled;
    transaction(oled, {0x00, 0xB7, 0x18, 0x02}); // page 7, column 130
    transaction(oled, {0x40, 0x11, 0x22, 0x33});
    const auto memory = oled.memory();
    EXPECT_EQ(memory[7][130], 0x11);
    EXPECT_EQ(memory[7][131], 0x22);
    EXPECT_EQ(memory[7][0], 0x33); // same page
    EXPECT_EQ(oled.column(), 1);
    EXPECT_EQ(oled.dataBytes(), 3u);
    EXPECT_EQ(oled.pixels()[56].substr(130), "#.");
    EXPECT_EQ(oled.pixels()[57].substr(130), ".#");
    // A column beyond the memory takes nothing.
    transaction(oled, {0x00, 0x1F, 0x0F, 0x40, 0xFF});
    EXPECT_EQ(oled.memory(), memory);
}

TEST(SimOled, TextReadsBackThroughTheFonts)
{
    sim::OledSsd1306 oled;
    // "Hi" in the 6x8 font from column 2 of page 2, the screen's left edge; then a cell no glyph matches.
    transaction(oled, {0x00, 0xB2, 0x10, 0x02});
    for (const char c : std::string("Hi")) {
        const auto g = hw::Glyph6x8(static_cast<uint8_t>(c));
        for (uint8_t b : g)
            transaction(oled, {0x40, b});
    }
    for (uint8_t b : {0xFF, 0x81, 0x81, 0x81, 0x81, 0xFF})
        transaction(oled, {0x40, b});
    EXPECT_EQ(oled.textAt(2, 2, 1), "Hi?");
    EXPECT_EQ(oled.textDump(), (Lines{"", "", "Hi?", "", "", "", "", ""}));
    // The panel shows memory columns 2 to 129: 'H' begins on its left edge.
    const std::vector<std::string> screen = oled.screen();
    ASSERT_EQ(screen.size(), 64u);
    EXPECT_EQ(screen[16].size(), 128u);
    EXPECT_EQ(screen[16 + 1][0], hw::Glyph6x8('H')[0] >> 1 & 1 ? '#' : '.');
    EXPECT_EQ(screen[16 + 1].substr(0, 6), oled.pixels()[16 + 1].substr(2, 6));
}

TEST(SimDigole, CommandStream)
{
    sim::DigoleDisplay d;
    // Bytes arrive one per transaction; zeros between commands are ignored; coordinates above 255 come as
    // 255 and the rest.
    for (uint8_t b : std::vector<uint8_t>{'C', 'L', 0, 'T', 'P', 3, 1, 'T', 'T', 'a', 'b', 0, 'T', 'T', 'c', 0,
                                          'D', 'R', 215, 137, 255, 59, 237, 'C', 'C', 255, 10, 187, 37, 0, 0,
                                          'C', 'C', 239, 161, 3, 1, 0, 'L', 'N', 255, 0, 1, 2, 3,
                                          'E', 'S', 'C', 1, 2, 3, 'S', 'F', 0x78, 0, 'D', 'C', '1', 'X', 'Y', 'B', 'L', 9})
        transaction(d, {b});
    EXPECT_EQ(d.commands(), (Lines{"CL", "TP 3,1", "TT ab", "TT c", "DR 215,137,314,237", "CC 265,187,37,0",
                                   "CC 239,161,3,1", "LN 255,1,2,3", "ESC 1,2,3", "SF 120", "DC1", "BL 9"}));
    EXPECT_EQ(d.unknown(), Lines{"XY"});
    EXPECT_EQ(d.row(1), "   abc");
    using Shape = sim::DigoleDisplay::Shape;
    EXPECT_EQ(d.shapes(), (std::vector<Shape>{{Shape::Kind::Rectangle, 215, 137, 314, 237, 0, false},
                                               {Shape::Kind::Circle, 265, 187, 265, 187, 37, false},
                                               {Shape::Kind::Circle, 239, 161, 239, 161, 3, true},
                                               {Shape::Kind::Line, 255, 1, 2, 3, 0, false}}));
    const auto s = d.settings();
    EXPECT_EQ(s.backlight, 9);
    EXPECT_EQ(s.font, 0x78);
    EXPECT_EQ(s.configuration, '1');
    EXPECT_EQ(s.blue, 3);
    transaction(d, {'C', 'L'});
    EXPECT_EQ(d.row(1), "");
    EXPECT_TRUE(d.shapes().empty());
}

TEST(SimDigole, NextRowBackgroundAndDigitBytes)
{
    sim::DigoleDisplay d;
    for (uint8_t b : std::vector<uint8_t>{'T', 'T', 'a', 0, 'T', 'R', 'T', 'T', 'T', 'b', 0, 'B', 'G', 'C', 7, 0,
                                          'S', 'D', 1, 0, 'S', 'D', '0'})
        transaction(d, {b});
    EXPECT_EQ(d.commands(), (Lines{"TT a", "TRT", "TT b", "BGC 7", "SD1", "SD0"}));
    EXPECT_TRUE(d.unknown().empty());
    EXPECT_EQ(d.row(0), "a");
    EXPECT_EQ(d.row(1), "b");
    EXPECT_EQ(d.settings().background, 7);
    EXPECT_EQ(d.settings().direction, '0');
}

// The expander's lines for one nibble with E high, then E low (the controller takes it as E falls).
void Nibble(sim::Pcf8574Lcd& lcd, uint8_t nibble, bool rs)
{
    const uint8_t lines = static_cast<uint8_t>(nibble << 4 | 0x08 | (rs ? 0x01 : 0x00));
    transaction(lcd, {static_cast<uint8_t>(lines | 0x04), lines});
}
void Byte(sim::Pcf8574Lcd& lcd, uint8_t value, bool rs)
{
    Nibble(lcd, value >> 4, rs);
    Nibble(lcd, value & 0x0F, rs);
}
void Text(sim::Pcf8574Lcd& lcd, const std::string& text)
{
    for (char c : text)
        Byte(lcd, static_cast<uint8_t>(c), true);
}

TEST(SimLcd, FourBitInterfaceRowsAndClear)
{
    TestTime time;
    sim::Pcf8574Lcd lcd(time);
    EXPECT_FALSE(lcd.fourBitInterface());
    // Eight-line mode takes one nibble per instruction: 3, 3, 3, then 2 switches to four lines.
    for (uint8_t n : {3, 3, 3, 2})
        Nibble(lcd, n, false);
    EXPECT_TRUE(lcd.fourBitInterface());
    for (uint8_t code : {0x28, 0x0C, 0x06, 0x01})
        Byte(lcd, code, false);
    EXPECT_TRUE(lcd.twoLines());
    EXPECT_TRUE(lcd.displayOn());
    EXPECT_FALSE(lcd.cursorOn());
    EXPECT_TRUE(lcd.backlight());
    Text(lcd, "one");
    Byte(lcd, 0xC0, false);
    Text(lcd, "two");
    Byte(lcd, 0x94, false);
    Text(lcd, "three");
    Byte(lcd, 0xD4, false);
    Text(lcd, "four");
    EXPECT_EQ(lcd.rows(), (Lines{"one", "two", "three", "four"}));
    // Row 1 goes on in row 3 (0x13 to 0x14); display memory 0x27 goes on at 0x40.
    Byte(lcd, 0x80 | 0x12, false);
    Text(lcd, "abc");
    Byte(lcd, 0x80 | 0x27, false);
    Text(lcd, "de");
    EXPECT_EQ(lcd.rows(), (Lines{"one               ab", "ewo", "chree              d", "four"}));
    EXPECT_EQ(lcd.address(), 0x41);
    // Cursor left, then a decrementing entry mode.
    Byte(lcd, 0x10, false);
    EXPECT_EQ(lcd.address(), 0x40);
    Byte(lcd, 0x04, false);
    Text(lcd, "X");
    EXPECT_EQ(lcd.address(), 0x27);

    time.now += 5'000;
    transaction(lcd, {0x00}); // backlight off, nothing latched
    EXPECT_FALSE(lcd.backlight());
    Byte(lcd, 0x01, false);
    const auto clears = lcd.clears();
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[1].before, (Lines{"one               ab", "Xwo", "chree              d", "four"}));
    EXPECT_EQ(clears[1].micros - clears[1].lastDataMicros, 5'000);
    EXPECT_EQ(lcd.rows(), (Lines{"", "", "", ""}));
    EXPECT_TRUE(lcd.increment());
    EXPECT_EQ(lcd.instructions().back(), (sim::Pcf8574Lcd::Instruction{time.now, 0x01}));
}

TEST(SimDisplays, ScenarioKeys)
{
    {
        ScenarioFile f("[bridge0]\noled_address = 0x7A\ndigole = 1\n[bridge1]\nnim_kind = 5\n");
        sim::Scenario s;
        std::string error;
        ASSERT_TRUE(sim::loadScenario(f.path.string(), s, error)) << error;
        ASSERT_EQ(s.bridges.size(), 2u);
        EXPECT_EQ(s.bridges[0].displays.oledAddress, 0x7A);
        EXPECT_TRUE(s.bridges[0].displays.digole);
        EXPECT_EQ(s.bridges[1].displays.oledAddress, -1); // none unless asked
        EXPECT_FALSE(s.bridges[1].displays.digole);
    }
    ExpectRefusedWithTheirKey({"oled_address = 0x3C", "oled_address = 0x79", "digole = yes", "lcd_address = 0x27"});
    {
        ScenarioFile f("[bridge0]\nlcd_address = 0x7E\n[bridge1]\ndigole = 1\nlcd_address = 0x7E\n");
        sim::Scenario s;
        std::string error;
        ASSERT_TRUE(sim::loadScenario(f.path.string(), s, error)) << error;
        EXPECT_EQ(s.bridges[0].displays.lcdAddress, 0x7E);
        EXPECT_EQ(s.bridges[1].displays.lcdAddress, 0x7E);
    }
    // One device per address: the Digole display and the PCF8574 both sit at 0x4E.
    for (const char* text : {"[bridge0]\ndigole = 1\nlcd_address = 0x4E\n", "[bridge0]\nlcd_address = 0x4E\ndigole = 1\n"}) {
        ScenarioFile f(text);
        sim::Scenario s;
        std::string error;
        EXPECT_FALSE(sim::loadScenario(f.path.string(), s, error)) << text;
        EXPECT_NE(error.find("one device per address"), std::string::npos) << error;
    }
}

sim::Scenario WithLcd()
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].displays.lcdAddress = 0x7E;
    return s;
}

// On the bus: the attached displays answer at their addresses; without them every byte is refused.
TEST(SimDisplays, OnTheBus)
{
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].displays = {0x78, true};
    StartedFrontEnd board(scenario);
    sim::Displays& displays = board.library->board().bridge(0).displays();
    ASSERT_TRUE(displays.oled && displays.digole);
    EXPECT_TRUE(board.master->i2c.I2cWriteRegister8(0x78, 0x00, 0xAF));
    EXPECT_TRUE(displays.oled->displayOn());
    for (char c : std::string("CL"))
        EXPECT_TRUE(board.master->i2c.I2cWriteSingleByte(0x4E, static_cast<uint8_t>(c)));
    EXPECT_EQ(displays.digole->commands(), Lines{"CL"});

    StartedFrontEnd withLcd(WithLcd());
    EXPECT_TRUE(withLcd.master->i2c.I2cWriteSingleByte(0x7E, 0x08));
    EXPECT_TRUE(withLcd.library->board().bridge(0).displays().lcd->backlight());

    StartedFrontEnd bare(sim::defaultScenario());
    EXPECT_FALSE(bare.library->board().bridge(0).displays().oled);
    EXPECT_FALSE(bare.master->i2c.I2cWriteRegister8(0x78, 0x00, 0xAF));
    EXPECT_FALSE(bare.master->i2c.I2cWriteSingleByte(0x4E, 'C'));
    EXPECT_FALSE(bare.master->i2c.I2cWriteRegister8(0x7A, 0x00, 0xAF));
}

} // namespace
} // namespace ondrel::testing
