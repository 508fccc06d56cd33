#pragma once
// A 20 x 4 character LCD (HD44780 controller) behind a PCF8574 or PCF8574A port expander on the simulated
// I2C bus (at 0x4E or 0x7E). Every byte written to the expander sets its eight lines: 7 to 4 the
// controller's data lines D7 to D4, 3 the backlight, 2 enable (E), 1 read/write (not modelled), 0
// register select (RS: 0 an instruction, 1 data). The controller takes D7 to D4 and RS when E falls.
//
// After power-on the controller listens on eight data lines, of which only the upper four are wired: each
// falling E is a whole byte with a low nibble of 0. A function set with bit 4 clear switches it to four
// lines: from then on a byte is two falling edges, the high nibble first.
//
// Instructions: 0x01 clear (blanks, address 0, increment), 0x02 home (address 0), 0x04-0x07 entry mode
// (bit 1 increment, bit 0 display shift, noted only), 0x08-0x0F display, cursor and blink on/off,
// 0x10-0x1F cursor or display shift (the cursor moves the address), 0x20-0x3F function set (bit 4 eight
// lines, bit 3 two lines), 0x40-0x7F a character-generator address (data then goes there, and is dropped
// here), 0x80 + n the display address n. Data lands at the display address, which moves on by the entry
// mode. With two lines the display memory is 0x00-0x27 and 0x40-0x67 (0x27 goes on at 0x40, 0x67 at 0x00);
// with one 0x00-0x4F. The four rows of the panel show 20 characters from 0x00, 0x40, 0x14 and 0x54.
//
// The expander acknowledges every byte; a read gives the lines as last written. For tests: the rows,
// the backlight, the modes, every instruction the controller carried out with its board time, and what
// the panel showed before each clear. Thread-safe.
#include "i2c_device.h"
#include "sim_time.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ondrel::sim {

class Pcf8574Lcd final : public I2cDevice {
public:
    static constexpr int Rows = 4;
    static constexpr int Columns = 20;
    // The display address of the first character of each row.
    static constexpr std::array<uint8_t, Rows> RowStart{0x00, 0x40, 0x14, 0x54};

    explicit Pcf8574Lcd(Time& time) : time_(time) {}

    bool write(uint8_t byte) override;
    uint8_t read() override;

    struct Instruction {
        int64_t micros = 0; // board time it was carried out
        uint8_t code = 0;
        friend bool operator==(const Instruction&, const Instruction&) = default;
    };
    struct Clear {
        int64_t micros = 0;          // board time of the clear
        std::vector<std::string> before; // the rows it cleared
        int64_t lastDataMicros = -1; // board time of the last character written before it (-1: none)
    };

    // The four rows as the panel shows them, trailing blanks left off.
    std::vector<std::string> rows();
    bool backlight();
    bool fourBitInterface();
    bool twoLines();
    bool displayOn();
    bool cursorOn();
    bool blinkOn();
    bool increment();
    uint8_t address();
    std::vector<Instruction> instructions();
    std::vector<Clear> clears();
    // The expander's lines as last written.
    uint8_t lines();

private:
    void latch(uint8_t nibble, bool rs);
    void execute(uint8_t code);
    void data(uint8_t value);
    void step();
    std::vector<std::string> rowsLocked() const;

    Time& time_;
    std::mutex mutex_;
    uint8_t lines_ = 0xFF; // a PCF8574's lines are high after power-on
    bool fourBit_ = false;
    bool highNibbleTaken_ = false;
    uint8_t highNibble_ = 0;
    bool twoLines_ = false;
    bool displayOn_ = false;
    bool cursorOn_ = false;
    bool blinkOn_ = false;
    bool increment_ = true;
    bool toCharacterGenerator_ = false;
    uint8_t address_ = 0;
    std::array<uint8_t, 0x80> memory_ = MakeBlank();
    int64_t lastDataMicros_ = -1;
    std::vector<Instruction> instructions_;
    std::vector<Clear> clears_;

    static std::array<uint8_t, 0x80> MakeBlank()
    {
        std::array<uint8_t, 0x80> m{};
        m.fill(' ');
        return m;
    }
};

} // namespace ondrel::sim
