/*
 * Turns setting texts into numbers and file-name text, and numbers into display text. The parsers
 * accept a text only as a whole and return nothing rather than a partial value. The text helpers
 * find UTF-8 characters by skipping continuation bytes, and ConvertOmId builds on both groups.
 */
#include "config_conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ondrel::app {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Drops a leading '+'; false when the text is "+" followed by another sign.
bool DropPlus(std::string_view& text)
{
    // from_chars takes no plus sign, so it is removed here; "+-5" is refused at once, while "++5"
    // keeps one plus and fails the callers' digit test.
    if (text.empty() || text.front() != '+')
        return true;
    text.remove_prefix(1);
    return text.empty() || text.front() != '-';
}

} // namespace

std::optional<int32_t> ParseInteger(std::string_view text)
{
    if (!DropPlus(text))
        return std::nullopt;
    if (text.empty() || !(IsDigit(text.front()) || (text.front() == '-' && text.size() > 1 && IsDigit(text[1]))))
        return std::nullopt;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // An overflow such as 3000000000 sets ec; trailing text as in 12a leaves end short of the
    // text's end.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<double> ParseDecimal(std::string_view text)
{
    if (!DropPlus(text))
        return std::nullopt;
    // Only digits, a point, a sign and an exponent: from_chars alone would also take "inf" and "nan".
    const size_t first = (!text.empty() && text.front() == '-') ? 1 : 0;
    // A lone point passes this test, but from_chars then rejects it.
    if (text.size() <= first || !(IsDigit(text[first]) || text[first] == '.'))
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

// The whole formatted text, however long (a double printed with "%f" can take over 300 characters).
template <typename T>
std::string FormatWhole(const char* format, T value)
{
    // The first call only measures; the second writes, with one extra byte for the terminator that
    // is cut off afterwards.
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n < 0)
        return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<size_t>(n));
    return text;
}

} // namespace

std::string FormatNumber(const char* format, double value) { return FormatWhole(format, value); }

std::string FormatNumber(const char* format, int value) { return FormatWhole(format, value); }

std::string FirstCharacters(std::string_view text, size_t count)
{
    size_t i = 0;
    for (size_t chars = 0; i < text.size() && chars < count; ++chars) {
        // Steps over one whole character, so a cut never falls inside a multi-byte sequence.
        ++i;
        while (i < text.size() && IsUtf8Continuation(text[i]))
            ++i;
    }
    return std::string(text.substr(0, i));
}

size_t CharacterCount(std::string_view text)
{
    size_t n = 0;
    for (char c : text)
        n += IsUtf8Continuation(c) ? 0 : 1;
    return n;
}

std::string ConvertOmId(std::string_view text)
{
    const std::string cut = FirstCharacters(text, 8);
    // 12ABC starts with the integer 12 and gives NO CALL; 9ABC passes, as 9A is not an integer,
    // and so does 05ABC, whose value is 5.
    const auto firstTwo = ParseInteger(FirstCharacters(cut, 2));
    if (firstTwo && *firstTwo > 9)
        return "NO CALL";
    std::string safe;
    for (size_t i = 0; i < cut.size(); ++i) {
        const char c = cut[i];
        if (IsUtf8Continuation(c))
            continue; // one '_' per character, written at its first byte
        const bool keep = IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        // For example, "a/b c" becomes "a_b_c".
        safe += keep ? c : '_';
    }
    return safe;
}

} // namespace ondrel::app
