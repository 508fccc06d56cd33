#include "latin1_text.h"

#include <cstdint>

namespace ondrel::hw {

std::string Utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The length of the sequence and the bits its lead byte carries.
        int length = 0;
        uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        }
        int taken = 1;
        while (length > 0 && taken < length && i + taken < utf8.size() &&
               (static_cast<uint8_t>(utf8[i + taken]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<uint8_t>(utf8[i + taken]) & 0x3F);
            ++taken;
        }
        if (length == 0 || taken < length) {
            // A broken sequence: its lead byte is one unknown character; what follows is read anew.
            out += '?';
            ++i;
            continue;
        }
        // Overlong forms of characters below 0x800 and 0x10000, and surrogates, are broken too.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        out += (code <= 0xFF && !overlong && !surrogate) ? static_cast<char>(code) : '?';
        i += static_cast<size_t>(taken);
    }
    return out;
}

} // namespace ondrel::hw
