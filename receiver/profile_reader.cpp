#include "receiver/profile_reader.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::receiver {

namespace {

// Larger files are not configuration files; reading stops with an error instead of eating memory.
constexpr size_t MaxFileBytes = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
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

// Sections and keys are looked up by their lower-case forms.
std::string LookupKey(std::string_view section, std::string_view key)
{
    return AsciiLower(Trim(section)) + '\n' + AsciiLower(Trim(key));
}

// Why a file's bytes are no text of an INI file, or nullptr. Text in UTF-8 or a single-byte code page
// holds no NUL byte; UTF-16 text holds one in every ASCII character, and binary data nearly always some.
const char* NotTextReason(std::string_view bytes)
{
    const std::string_view start = bytes.substr(0, 2);
    if (start == "\xFF\xFE" || start == "\xFE\xFF")
        return "UTF-16 text";
    if (bytes.find('\0') != std::string_view::npos)
        return "binary data";
    return nullptr;
}

} // namespace

std::string AsciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void ProfileFile::Parse(std::string_view raw)
{
    if (raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    const std::string text = IsValidUtf8(raw) ? std::string(raw) : FromWindows1252(raw);

    // Each line is taken whole, however long: a long section line keeps its keys in its own section.
    std::string section; // keys before the first section line belong to no section that a lookup names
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
        if (trimmed.front() == '[') {
            // The name runs to the first "]"; what follows it is ignored. A line without "]" is skipped and
            // the current section goes on.
            const size_t close = trimmed.find(']');
            if (close != std::string_view::npos)
                section = std::string(trimmed.substr(1, close - 1));
            continue;
        }
        const size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos)
            continue; // not a key line: ignored
        const std::string_view key = Trim(trimmed.substr(0, equals));
        if (key.empty())
            continue;
        std::string_view value = Trim(trimmed.substr(equals + 1));
        if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        values_.try_emplace(LookupKey(section, key), value); // the first occurrence wins
    }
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
    const auto fail = [&profile](Source source, const std::string& why) {
        profile.source_ = source;
        profile.error_ = why;
        return profile;
    };
    const auto errorText = [](int e) { return std::error_code(e, std::generic_category()).message(); };

    // Opened without blocking, so that a named pipe or a device cannot hold the caller; only a regular file
    // is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        return (e == ENOENT || e == ENOTDIR) ? fail(Source::Missing, {}) : fail(Source::Unreadable, errorText(e));
    }
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const int statError = errno;
    if (!statted || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(Source::Unreadable, statted ? "not a regular file" : errorText(statError));
    }
    std::string content;
    char buffer[8192];
    int readError = 0;
    while (content.size() <= MaxFileBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = errno;
        if (n <= 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (readError != 0)
        return fail(Source::Unreadable, errorText(readError));
    if (content.size() > MaxFileBytes)
        return fail(Source::Unreadable, "file too large");
    if (const char* why = NotTextReason(content))
        return fail(Source::NotText, why);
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
