/*
 * Turns a datagram into values in steps: its bytes become printable text, the text is cut into an
 * array of fields, and a field yields its value and then its number, with no state kept between
 * calls.
 */
#include "app/messages/config_message.h"

#include "app/preset_rules.h"

#include <charconv>

namespace ondrel::app {

std::string DatagramText(std::string_view bytes)
{
    while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n'))
        bytes.remove_suffix(1);
    std::string text(bytes);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return text;
}

MessageFields SplitConfigMessage(std::string_view text, char separator)
{
    MessageFields fields;
    size_t count = 0;
    while (count < fields.size()) {
        const size_t end = text.find(separator);
        const std::string_view field = text.substr(0, end);
        // The count moves only for a kept field, so "a,,b" fills entries 0 and 1.
        if (!field.empty())
            fields[count++] = std::string(field);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return fields;
}

std::string_view FieldValue(std::string_view field)
{
    const size_t equals = field.find('=');
    return equals == std::string_view::npos ? field : field.substr(equals + 1);
}

std::optional<int64_t> MessageNumber(std::string_view value)
{
    int64_t number = 0;
    const char* last = value.data() + value.size();
    const auto [end, error] = std::from_chars(value.data(), last, number);
    // from_chars stops at the first character it cannot use, so "12x" would pass as 12 without the
    // comparison with the end.
    if (value.empty() || error != std::errc{} || end != last)
        return std::nullopt;
    return number;
}

std::string Low32Padded(int64_t value, int digits)
{
    // Going through unsigned keeps just the low 32 bits: 4294967297 becomes 1 and 4294967295
    // becomes -1.
    return ZeroPadded(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))), digits);
}

} // namespace ondrel::app
