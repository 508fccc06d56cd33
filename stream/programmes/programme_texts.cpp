/*
 * Cuts and filters UTF-8 names for display, and converts PIDs from and to text. DecodeChar is the
 * base of the name functions: FirstChars steps by its lengths so that a cut falls between
 * characters, and KeepPrintableChars judges the code it returns. The caption and text functions
 * add the lengths and the substitutes for empty names.
 */
#include "stream/programmes/programme_texts.h"

#include <cstdio>

namespace ondrel::stream {

namespace {

// Decodes the UTF-8 character at `text[i]`; returns its length in bytes, 0 when the bytes there are
// not a well-formed character (then `code` is unset).
size_t DecodeChar(std::string_view text, size_t i, uint32_t& code)
{
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length = 0;
    uint32_t value = 0;
    // The smallest code that needs this many bytes. The bytes C1 81 give 0x41, below 0x80, and are
    // refused.
    uint32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Tested before the following bytes are read, since a name may end in the middle of a
    // character.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    code = value;
    return length;
}

// Length in bytes of the character at `text[i]`; a byte that starts no character counts as one.
size_t CharLength(std::string_view text, size_t i)
{
    uint32_t code = 0;
    const size_t length = DecodeChar(text, i, code);
    // A length of 0 would hold FirstChars at the same byte until its count ran out.
    return length == 0 ? 1 : length;
}

} // namespace

std::string FirstChars(std::string_view text, size_t count)
{
    size_t end = 0;
    for (size_t n = 0; n < count && end < text.size(); ++n)
        end += CharLength(text, end);
    return std::string(text.substr(0, end));
}

std::string KeepPrintableChars(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const size_t length = DecodeChar(text, i, code);
        if (length == 0) {
            // Only one byte is passed over, so a well-formed character right after a bad byte is
            // still found.
            ++i;
            continue;
        }
        // "Café" becomes "Caf", as é is 233, while the euro sign, 8364, stays.
        if ((code >= 32 && code <= 126) || code > 376)
            kept.append(text.substr(i, length));
        i += length;
    }
    return kept;
}

std::string IniButtonCaption(std::string_view name)
{
    const size_t at = name.find('@');
    // The part before the "@" is not limited to 10 characters, and an "@" in first place gives an
    // empty caption.
    if (at != std::string_view::npos)
        return std::string(name.substr(0, at));
    return FirstChars(name, 10);
}

std::string ListedButtonCaption(std::string_view name) { return FirstChars(name, 10); }

std::string ReceivedProgrammeText(std::string_view name, int n)
{
    if (name.empty())
        return "Station" + std::to_string(n);
    return FirstChars(name, n == 1 ? 17 : 12);
}

std::string ProviderText(std::string_view provider, int n)
{
    if (provider.empty())
        return "- - - - - ";
    return FirstChars(provider, n == 1 ? 17 : 18);
}

std::optional<uint16_t> PidFromText(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const size_t last = text.find_last_not_of(' ');
    const std::string_view digits = text.substr(first, last - first + 1);
    // Five digits reach 99999 at most, so the sum below cannot overflow. Leading zeros count:
    // "00512" is accepted, "000512" is not.
    if (digits.size() > 5)
        return std::nullopt;
    uint32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint32_t(c - '0');
    }
    // Refuses 65536 to 99999, which the narrowing below would otherwise wrap to another PID.
    if (value > 0xFFFF)
        return std::nullopt;
    return uint16_t(value);
}

std::string PidFieldText(uint16_t pid)
{
    // A 16-bit value prints as exactly five digits, which fit with the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%05u", unsigned(pid));
    return text;
}

std::string NoVideoCaption(bool french)
{
    return french ? "Pas de vidéo ou mauvais PID/codec" : "No Video or bad codec/PID";
}

} // namespace ondrel::stream
