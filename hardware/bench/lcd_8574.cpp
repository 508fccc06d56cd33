/*
 * Turns commands and text into timed single-byte writes to a port expander. Each byte passes from
 * WriteByte through WriteNibble and EnablePulse to ExpanderWrite, and a failure at any level ends
 * the chain. Init has to run before text is shown, since it switches the controller to nibble
 * transfers.
 */
#include "lcd_8574.h"

#include "hardware/clock.h"
#include "hardware/displays/latin1_text.h"

#include <array>

namespace ondrel::hw {

namespace {
constexpr uint8_t lineEnable = 0x04;
constexpr uint8_t lineBacklight = 0x08;
constexpr uint32_t settleMicros = 100;
constexpr uint32_t enableHighMicros = 5'000;
constexpr uint32_t initSettleMicros = 5'000;
// The display address of the start of each line of a 20 x 4 panel, as "set display address" commands.
constexpr std::array<uint8_t, 4> lineStart{0x80, 0xC0, 0x94, 0xD4};
// 0x33 and 0x32 go out as the nibbles 3, 3, 3, 2, which bring the controller to a known 8-bit
// state and then to 4-bit transfers; the later codes rely on that.
constexpr std::array<uint8_t, 6> initCommands{0x33, 0x32, 0x06, 0x0C, 0x28, 0x01};
constexpr uint8_t clearCommand = 0x01;
constexpr uint8_t homeCommand = 0x02;
} // namespace

bool Lcd8574::ExpanderWrite(uint8_t byte)
{
    const bool written = write_ && write_(address_, byte);
    // The wait comes first in the expression, so it runs after a failed write too. An empty write_
    // counts as a failure.
    return WaitMicroseconds(settleMicros) && written;
}

bool Lcd8574::EnablePulse(uint8_t nibble)
{
    if (!ExpanderWrite(nibble | lineEnable | lineBacklight) || !WaitMicroseconds(enableHighMicros))
        return false;
    return ExpanderWrite(static_cast<uint8_t>((nibble & ~lineEnable) | lineBacklight)) &&
           WaitMicroseconds(settleMicros);
}

// The first write sets data and RS while E is still low, so they are stable before the pulse
// starts.
bool Lcd8574::WriteNibble(uint8_t nibble) { return ExpanderWrite(nibble | lineBacklight) && EnablePulse(nibble); }

bool Lcd8574::WriteByte(uint8_t value, uint8_t rs)
{
    // For 0x41 with rs 1 the two nibbles go out as 0x41 and 0x11.
    return WriteNibble(static_cast<uint8_t>(rs | (value & 0xF0))) &&
           WriteNibble(static_cast<uint8_t>(rs | ((value << 4) & 0xF0)));
}

bool Lcd8574::Init()
{
    for (const uint8_t code : initCommands)
        if (!Command(code))
            return false;
    // The last code sent is the clear, which takes the controller far longer than the others.
    return WaitMicroseconds(initSettleMicros);
}

bool Lcd8574::Backlight(std::string_view state)
{
    // The match is case-sensitive. Both writes also put E, RS and the data lines low.
    if (state == "ON")
        return ExpanderWrite(lineBacklight);
    if (state == "OFF")
        return ExpanderWrite(0x00);
    if (showMessage_)
        showMessage_("Unknown State!");
    return false;
}

bool Lcd8574::WriteLine(int line, std::string_view utf8)
{
    // The range is tested first, so lineStart is never indexed outside 0 to 3.
    if (line < 1 || line > static_cast<int>(lineStart.size()) || !Command(lineStart[static_cast<size_t>(line - 1)]))
        return false;
    for (const char c : Utf8ToLatin1(utf8))
        if (!WriteByte(static_cast<uint8_t>(c), 1))
            return false;
    return true;
}

bool Lcd8574::ClearHome() { return Command(clearCommand) && Command(homeCommand); }

} // namespace ondrel::hw
