/*
 * Puts a fixed demonstration screen on a display and logs how it went. The Digole tests hand a
 * table of steps and one channel's write function to SendDigoleScreen, the OLED tests describe
 * their run in an OledTest for RunOledTest, and the LCD tests give an address to RunLcdTest, which
 * builds a driver for that one run. The OLED runs share ssd1306_, so each sets its channel and
 * address there before it initialises. A wait that returns false ends the run at that point.
 */
#include "display_tests.h"

#include "digole_screens.h"

#include "hardware/bench/lcd_8574.h"
#include "hardware/clock.h"
#include "hardware/displays/display_bus.h"

#include <array>
#include <string>

namespace ondrel::rendaxtest {

namespace {
constexpr uint32_t auxDigoleGapMicros = 10;
constexpr uint32_t secondOledWaitMicros = 100'000;
constexpr int titleColumn = 40;
constexpr int titlePage = 0;
constexpr int titleFont = 2;
constexpr int lineFont = 1;
// With the title on page 0, page 5 stays empty between two pairs: frequency and symbol rate on 3
// and 4, level and MER on 6 and 7.
constexpr std::array<int, 4> linePages{3, 4, 6, 7};
constexpr uint32_t lcdDarkMicros = 500'000;
constexpr uint32_t lcdShownMicros = 3'000'000;
} // namespace

// The four OLED tests fill this by position, so a field added or moved here must be matched in
// each of their brace lists.
struct DisplayTests::OledTest {
    bool onAux;
    uint8_t address;
    const char* initOk;
    // Waited after a successful init and before the clear; 0 skips the wait.
    uint32_t extraWaitMicros;
    const char* clearOk;
    const char* title;
    std::array<const char*, 4> lines;
    const char* initFailed;
};

namespace {
constexpr std::array<const char*, 4> tuner1Lines{"Frequency: 1255MHz", "Symbol Rate: 250kS/s", "RF level:  -65 dBm",
                                                 "MER:        20 dB"};
constexpr std::array<const char*, 4> tuner2Lines{"Frequency: 2395MHz", "Symbol Rate: 2000kS/s", "RF level:  -75 dBm",
                                                 "MER:        12 dB"};
} // namespace

// Both references are kept, so i2c and io must outlive this object. masterDigole_ is bound to the
// master bus, while ssd1306_ gets the whole i2c object, which lets a run choose its channel.
DisplayTests::DisplayTests(hw::D2xx4I2C& i2c, const BenchIo& io)
    : i2c_(i2c), io_(io), masterDigole_(hw::DisplayBusOn(i2c.master.i2c)), ssd1306_(i2c)
{
}

bool DisplayTests::DigoleMaster_WriteCmd(std::string_view bytes) { return masterDigole_.DigoleSendText(bytes); }

bool DisplayTests::DigoleAUX_WriteCmd(std::string_view text)
{
    bool result = true;
    // After a refusal the loop goes on without sending, only to log what was left out. If the 'S'
    // of "CS0" is refused, 83 and 48 are logged and the result is false. Empty text gives true,
    // and a failed wait returns at once, before the remaining bytes are logged.
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (result)
            result = i2c_.I2cWriteSingleByteAux(hw::Digole::Address, byte);
        if (!result)
            io_.memo("PB sending byte to DigoleAux: " + std::to_string(byte));
        if (!WaitMicroseconds(auxDigoleGapMicros))
            return false;
    }
    return result;
}

bool DisplayTests::DigoleMaster_Init()
{
    return SendDigoleScreen(DigoleMasterScreen(), [this](std::string_view b) { return DigoleMaster_WriteCmd(b); });
}

bool DisplayTests::DigoleMaster26_Init()
{
    return SendDigoleScreen(DigoleMaster26Screen(), [this](std::string_view b) { return DigoleMaster_WriteCmd(b); });
}

bool DisplayTests::DigoleAUX_Init()
{
    return SendDigoleScreen(DigoleAuxScreen(), [this](std::string_view b) { return DigoleAUX_WriteCmd(b); });
}

void DisplayTests::TestDigoleMasterBtnClick()
{
    io_.memo(DigoleMaster_Init() ? "DigoleMaster init is OK" : "DigoleMaster init is NOT OK");
}

void DisplayTests::TestDigoleMaster26BtnClick()
{
    io_.memo(DigoleMaster26_Init() ? "DigoleMaster 2.6\" init is OK" : "DigoleMaster 2.6\" init is NOT OK");
}

void DisplayTests::TestDigoleAUXBtnClick()
{
    io_.memo(DigoleAUX_Init() ? "DigoleAux init is OK" : "DigoleAux init is NOT OK");
}

void DisplayTests::DigoleMaster_WriteConstellationsDiagram()
{
    (void)SendDigoleScreen(DigoleConstellationScreen(),
                           [this](std::string_view b) { return DigoleMaster_WriteCmd(b); });
}

void DisplayTests::RunOledTest(const OledTest& test)
{
    // These settings stay after the run, and ssd1306() hands out the same object, so its other
    // users find the channel and address of the last test.
    ssd1306_.OledOnAux = test.onAux;
    hw::Oled& oled = ssd1306_.oled;
    oled.OledI2cAddress = test.address;
    if (!oled.OledInit()) {
        io_.memo(test.initFailed);
        return;
    }
    io_.memo(test.initOk);
    if (test.extraWaitMicros && !WaitMicroseconds(test.extraWaitMicros))
        return;
    // A failed clear only leaves out its log line; the title and the four lines are written all
    // the same.
    if (oled.OledClear())
        io_.memo(test.clearOk);
    (void)oled.OledWriteText(titleColumn, titlePage, test.title, titleFont);
    for (size_t i = 0; i < linePages.size(); ++i)
        (void)oled.OledWriteText(0, linePages[i], test.lines[i], lineFont);
}

void DisplayTests::TestOled1masterBtnClick()
{
    RunOledTest({false, hw::Oled::ReceiverAddress, "OLED1_master SSD1306 init OK", 0, "OLED1 CLS OK", "Tuner1",
                 tuner1Lines, "Pb with OLED1_master SSD1306 init! NOT OK"});
}

void DisplayTests::TestOLED2MasterBtnClick()
{
    RunOledTest({false, hw::Ssd1306::SecondAddress, "OLED2_master SSD1306 init OK", secondOledWaitMicros,
                 "OLED 2 CLS OK", "Tuner1", tuner1Lines, "Pb with OLED2_master SSD1306 init! NOT OK"});
}

void DisplayTests::TestOLED1AuxBtnClick()
{
    RunOledTest({true, hw::Oled::ReceiverAddress, "OLED1_aux SSD1306 init OK", 0, "OLED1 CLS OK", "Tuner2",
                 tuner2Lines, "Pb with OLED1_aux SSD1306 init! NOT OK"});
}

void DisplayTests::TestOLED2AuxBtnClick()
{
    RunOledTest({true, hw::Ssd1306::SecondAddress, "OLED2_aux SSD1306 init OK", secondOledWaitMicros,
                 "OLED 2 CLS OK", "Tuner2", tuner2Lines, "Pb with OLED2_aux SSD1306 init! NOT OK"});
}

void DisplayTests::RunLcdTest(uint8_t address)
{
    hw::Lcd8574 lcd([this](uint8_t device, uint8_t byte) { return i2c_.I2cWriteSingleByteAux(device, byte); },
                    address, io_.message);
    if (!lcd.Init()) {
        io_.memo("LCD init NOT OK!");
        return;
    }
    io_.memo("LCD init OK");
    (void)lcd.Backlight("OFF");
    // If either wait fails the run stops there, so a failure of the second one leaves the text on
    // the LCD.
    if (!WaitMicroseconds(lcdDarkMicros))
        return;
    (void)lcd.WriteLine(1, "coucou");
    (void)lcd.WriteLine(2, "cela fonctionne?");
    (void)lcd.WriteLine(4, "efface dans 3 sec");
    if (!WaitMicroseconds(lcdShownMicros))
        return;
    (void)lcd.ClearHome();
}

void DisplayTests::TestLCD8574ABtnClick() { RunLcdTest(hw::Lcd8574::Pcf8574aAddress); }

void DisplayTests::TestLCD8574BtnClick() { RunLcdTest(hw::Lcd8574::Pcf8574Address); }

} // namespace ondrel::rendaxtest
