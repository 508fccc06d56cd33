#include "display_setup.h"

namespace ondrel::sim {

bool SetDisplayKey(DisplaySetup& setup, const std::string& name, int64_t value, std::string& error)
{
    if (name == "oled_address") {
        if (value != -1 && value != 0x78 && value != 0x7A)
            error = "must be 0x78, 0x7A or -1";
        else
            setup.oledAddress = static_cast<int>(value);
    } else if (name == "digole") {
        setup.digole = value != 0;
    } else {
        return false;
    }
    return true;
}

} // namespace ondrel::sim
