/*
 * Stateless rules on serial numbers and packed version words.
 */
#include "device_list_rules.h"

#include <cstdio>

namespace ondrel::hw {

bool SameBridgeChip(const std::string& serial, const std::string& otherSerial)
{
    // Also keeps size() - 1 below from wrapping on an empty string.
    if (serial.empty() || otherSerial.empty())
        return false;
    return serial.substr(0, serial.size() - 1) == otherSerial.substr(0, otherSerial.size() - 1);
}

std::string FormatVersion(uint32_t v)
{
    char text[32];
    // 0x00021228 gives "2.12.28", as the digits are hex.
    std::snprintf(text, sizeof text, "%x.%x.%x", (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return text;
}

bool DriverTooOld(uint32_t v) { return ((v >> 16) & 0xFF) < 2 && ((v >> 8) & 0xFF) < 12; }

} // namespace ondrel::hw
