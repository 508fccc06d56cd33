/*
 * Drives the display as one unbroken byte stream. All commands end in the span form of
 * DigoleSendText, which passes each byte to the bus and stops at the first refusal. The colour and
 * position commands chain their parts with && so that parameters do not follow a failed mnemonic,
 * whereas the set-ups carry on past failed steps.
 */
#include "digole.h"

#include "hardware/clock.h"
#include "hardware/displays/latin1_text.h"

#include <string>

namespace ondrel::hw {

bool Digole::DigoleSendText(std::span<const uint8_t> bytes)
{
    // One USB write each: the display takes its bytes as one stream, so none may follow a refused one.
    for (const uint8_t b : bytes)
        if (!bus_.writeSingleByte || !bus_.writeSingleByte(Address, b))
            return false;
    return true;
}

bool Digole::DigoleSendText(std::string_view bytes)
{
    return DigoleSendText(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool Digole::DigoleSendByte(uint8_t byte)
{
    const bool sent = DigoleSendText({byte});
    // The wait stands first in the expression so that it also runs after a failed send.
    return WaitMicroseconds(10) && sent;
}

bool Digole::DigoleClear() { return DigoleSendText("CL"); }

bool Digole::DigoleSetColor(uint8_t r, uint8_t g, uint8_t b)
{
    return DigoleSendText("ESC") && DigoleSendByte(r) && DigoleSendByte(g) && DigoleSendByte(b);
}

bool Digole::DigoleSetTextPosition(uint8_t x, uint8_t y)
{
    return DigoleSendText("TP") && DigoleSendByte(x) && DigoleSendByte(y);
}

bool Digole::DigoleWriteText(std::string_view utf8)
{
    std::string bytes = "TT" + Utf8ToLatin1(utf8);
    bytes += '\0';
    // The size is passed explicitly so that the closing zero byte is sent.
    return DigoleSendText(std::string_view(bytes.data(), bytes.size()));
}

bool Digole::DigoleInit()
{
    DigoleSendText("DC1");
    DigoleSendText("BL");
    DigoleSendByte(100);
    DigoleClear();
    DigoleSendText("SD0");
    DigoleSetColor(63, 63, 63);
    return DigoleSendText({'T', 'P', 0, 0});
}

// The two callers differ in the font byte alone.
bool Digole::Init2x(uint8_t font)
{
    DigoleSendText("DC1");
    DigoleSendText({'B', 'L', 100, 0});
    DigoleSendText("CS0");
    DigoleSendText("CL");
    DigoleSendText("SD1");
    DigoleSendText({'S', 'F', font, 0});
    DigoleSetColor(63, 63, 63);
    return DigoleSendText({'T', 'P', 10, 0});
}

bool Digole::DigoleInit22() { return Init2x(0x33); }

bool Digole::DigoleInit26() { return Init2x(0x78); }

} // namespace ondrel::hw
