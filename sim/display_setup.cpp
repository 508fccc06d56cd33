/*
 * Applies one scenario key at a time to a DisplaySetup. A value is checked before it is stored, so
 * a refused one fills `error` and leaves the setup as it was.
 */
#include "display_setup.h"

namespace ondrel::sim {

namespace {
constexpr int digoleAddress = 0x4E;
constexpr char takenByDigole[] = "one device per address: the Digole display is at 0x4E";
} // namespace

bool SetDisplayKey(DisplaySetup& setup, const std::string& name, int64_t value, std::string& error)
{
    if (name == "oled_address") {
        if (value != -1 && value != 0x78 && value != 0x7A)
            error = "must be 0x78, 0x7A or -1";
        else
            setup.oledAddress = static_cast<int>(value);
    } else if (name == "digole") {
        if (value != 0 && setup.lcdAddress == digoleAddress)
            error = "one device per address: the LCD expander is at 0x4E";
        else
            setup.digole = value != 0;
    } else if (name == "lcd_address") {
        // The clash at 0x4E is tested under both keys because they may arrive in either order; an
        // LCD at 0x7E can stand beside a Digole.
        if (value != -1 && value != 0x4E && value != 0x7E)
            error = "must be 0x4E, 0x7E or -1";
        else if (value == digoleAddress && setup.digole)
            error = takenByDigole;
        else
            setup.lcdAddress = static_cast<int>(value);
    } else {
        return false;
    }
    return true;
}

} // namespace ondrel::sim
