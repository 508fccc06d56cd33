#pragma once
// The Digole serial display at I2C address 0x4E. Its commands are short ASCII mnemonics followed by
// parameter bytes; every byte is one I2C transfer of its own. Nothing is read back: success is the
// acknowledge of every byte. Main thread only.
#include "hardware/displays/display_bus.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace ondrel::hw {

class Digole {
public:
    static constexpr uint8_t Address = 0x4E;

    explicit Digole(DisplayBus bus) : bus_(std::move(bus)) {}

    // Every byte in order, each its own transfer (zero bytes too); the bytes after the first that is not
    // acknowledged are not sent. True when all were acknowledged.
    bool DigoleSendText(std::span<const uint8_t> bytes);
    bool DigoleSendText(std::string_view bytes);
    bool DigoleSendText(std::initializer_list<uint8_t> bytes) { return DigoleSendText(std::span(bytes.begin(), bytes.size())); }
    // One byte, then a 10 us wait.
    bool DigoleSendByte(uint8_t byte);
    // "CL".
    bool DigoleClear();
    // "ESC", then r, g and b.
    bool DigoleSetColor(uint8_t r, uint8_t g, uint8_t b);
    // "TP", then the column and the row.
    bool DigoleSetTextPosition(uint8_t x, uint8_t y);
    // "TT", the text in ISO 8859-1 ('?' for characters it has not) and one zero byte.
    bool DigoleWriteText(std::string_view utf8);

    // The three set-ups (the display type "22", "26" or another). Every step is sent whatever the one
    // before gave; the result is the last step's.
    bool DigoleInit();
    bool DigoleInit22();
    bool DigoleInit26();

private:
    bool Init2x(uint8_t font);

    DisplayBus bus_;
};

} // namespace ondrel::hw
