#pragma once
// The bench window's display tests: a fixed demonstration screen on each display a board may drive,
// with one result line in the log. A Digole serial display at 0x4E (master and aux channel), an SSD1306
// OLED at 0x78 or 0x7A (either channel), and a 20 x 4 character LCD behind a PCF8574A (0x7E) or PCF8574
// (0x4E) port expander (aux channel). The picture writers are PictureWriter's.
#include "bench_io.h"

#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/bench/ssd1306.h"
#include "hardware/displays/digole.h"

#include <cstdint>
#include <string_view>

namespace ondrel::rendaxtest {

class DisplayTests {
public:
    DisplayTests(hw::D2xx4I2C& i2c, const BenchIo& io);

    // Each byte one transfer to 0x4E on the master channel; none after the first refused. True when all
    // were sent.
    bool DigoleMaster_WriteCmd(std::string_view bytes);
    // The same on the aux channel, 10 us apart; every byte not sent (the refused one and those after it)
    // is logged.
    bool DigoleAUX_WriteCmd(std::string_view text);
    bool DigoleMaster_Init();
    bool DigoleMaster26_Init();
    bool DigoleAUX_Init();
    void TestDigoleMasterBtnClick();
    void TestDigoleMaster26BtnClick();
    void TestDigoleAUXBtnClick();
    // The constellation frame on the master display; nothing is logged.
    void DigoleMaster_WriteConstellationsDiagram();

    void TestOled1masterBtnClick();
    void TestOLED2MasterBtnClick();
    void TestOLED1AuxBtnClick();
    void TestOLED2AuxBtnClick();

    void TestLCD8574ABtnClick();
    void TestLCD8574BtnClick();

    hw::Ssd1306& ssd1306() { return ssd1306_; }

private:
    struct OledTest;
    void RunOledTest(const OledTest& test);
    void RunLcdTest(uint8_t address);

    hw::D2xx4I2C& i2c_;
    const BenchIo& io_;
    hw::Digole masterDigole_;
    hw::Ssd1306 ssd1306_;
};

} // namespace ondrel::rendaxtest
