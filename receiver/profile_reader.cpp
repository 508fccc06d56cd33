#include "receiver/profile_reader.h"

#include <ini.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace ondrel::receiver {

namespace {

// Larger files are not configuration files; reading stops with an error instead of eating memory.
constexpr size_t MaxFileBytes = 1 << 20;

// inih gives ";" (inline comments), ":" (an alternative to "=") and "#" meanings that a profile file does not
// have. The lines handed to it carry these characters as control bytes, which the text never holds (control
// characters are blanked first), and the handler turns them back.
constexpr std::array<std::pair<char, char>, 3> Escapes = {{{';', '\x01'}, {':', '\x02'}, {'#', '\x03'}}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr uint32_t Min[] = {0, 0x80, 0x800, 0x10000};
        if (cp < Min[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string FromWindows1252(std::string_view s)
{
    // 0x80..0x9F; the five unassigned codes map to the same code point, as Windows does.
    static constexpr uint16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? High[c - 0x80] : c);
    }
    return out;
}

// The lines handed to inih, already cleaned up, and the values it reports.
struct ParseState {
    std::vector<std::string> lines;
    size_t next = 0;
    std::unordered_map<std::string, std::string>* values = nullptr;
};

std::string Unescape(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        for (const auto& [plain, escaped] : Escapes)
            if (c == escaped)
                c = plain;
    return out;
}

char* ReadLine(char* str, int num, void* stream)
{
    auto& state = *static_cast<ParseState*>(stream);
    if (state.next >= state.lines.size() || num < 2)
        return nullptr;
    const std::string& line = state.lines[state.next++];
    size_t n = std::min(line.size(), static_cast<size_t>(num) - 1);
    // Never cut a UTF-8 sequence in two.
    while (n < line.size() && n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(str, line.data(), n);
    str[n] = '\0';
    return str;
}

// Sections and keys are looked up by their lower-case forms.
std::string LookupKey(std::string_view section, std::string_view key)
{
    return Lower(Trim(section)) + '\n' + Lower(Trim(key));
}

int ProfileHandler(void* user, const char* section, const char* name, const char* value)
{
    auto& values = *static_cast<ParseState*>(user)->values;
    const std::string key = Unescape(Trim(name));
    if (key.empty())
        return 1;
    std::string text = Unescape(Trim(value));
    if (text.size() >= 2 && text.front() == text.back() && (text.front() == '"' || text.front() == '\''))
        text = text.substr(1, text.size() - 2);
    values.try_emplace(LookupKey(Unescape(section), key), std::move(text)); // the first occurrence wins
    return 1;
}

} // namespace

void ProfileFile::Parse(std::string_view raw)
{
    if (raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    std::string text = IsValidUtf8(raw) ? std::string(raw) : FromWindows1252(raw);

    ParseState state;
    state.values = &values_;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                c = ' ';
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue; // blank or comment line
        if (trimmed.front() != '[' && trimmed.find('=') == std::string_view::npos)
            continue; // not a key line: ignored
        std::string handed(trimmed);
        for (size_t i = 0; i < handed.size(); ++i)
            for (const auto& [plain, escaped] : Escapes)
                if (handed[i] == plain)
                    handed[i] = escaped;
        state.lines.push_back(std::move(handed));
    }
    // The parse reports lines it could not use (a section line without "]"); like the profile functions we
    // skip them and keep what is readable.
    ini_parse_stream(&ReadLine, &state, &ProfileHandler, &state);
}

ProfileFile ProfileFile::FromText(std::string_view text)
{
    ProfileFile profile;
    profile.Parse(text);
    return profile;
}

ProfileFile ProfileFile::Load(const std::filesystem::path& path)
{
    ProfileFile profile;
    std::string content;
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            const int e = errno;
            profile.source_ = (e == ENOENT || e == ENOTDIR) ? Source::Missing : Source::Unreadable;
            if (profile.source_ == Source::Unreadable)
                profile.error_ = std::error_code(e, std::generic_category()).message();
            return profile;
        }
        char buffer[8192];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && content.size() <= MaxFileBytes)
            content.append(buffer, n);
        const bool failed = std::ferror(file) != 0;
        const int e = errno;
        std::fclose(file);
        if (failed || content.size() > MaxFileBytes) {
            profile.source_ = Source::Unreadable;
            profile.error_ = failed ? std::error_code(e, std::generic_category()).message() : "file too large";
            return profile;
        }
    }
    profile.source_ = Source::File;
    profile.Parse(content);
    return profile;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    const auto it = values_.find(LookupKey(section, key));
    return it == values_.end() ? std::string(defaultValue) : it->second;
}

bool ProfileFile::Contains(std::string_view section, std::string_view key) const
{
    return values_.count(LookupKey(section, key)) != 0;
}

} // namespace ondrel::receiver
