// libFuzzer target of the configuration file reader: any bytes as a file's text, then every setting of the
// main file, the programme rows and the UDP section read from it as the start-up reads them. Checks what must
// hold for any input: a value is valid UTF-8 (a file that is not is taken as Windows-1252 and converted) and
// holds no control character but tab; an absent key gives the default; sections and keys match whatever
// their case.
#include "receiver/config_settings.h"
#include "receiver/profile_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ondrel::receiver::ProfileFile;
using ondrel::receiver::SettingKey;

// Stops the run, naming the check that failed.
void Check(bool condition, unsigned line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: line %u of %s\n", line, __FILE__);
    std::abort();
}

bool IsUtf8WithoutControls(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t')
                return false;
            ++i;
            continue;
        }
        const size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        if (extra == 0 || i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void CheckKey(const ProfileFile& profile, const SettingKey& key)
{
    static constexpr std::string_view Absent = "\x01" "absent"; // never a value: control characters read as blanks
    const std::string value = profile.ReadString(key.section, key.key, Absent);
    const bool present = profile.Contains(key.section, key.key);
    Check(present == (value != Absent));
    if (present)
        Check(IsUtf8WithoutControls(value));
    Check(profile.ReadString(Upper(key.section), Upper(key.key), Absent) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ondrel::receiver;
    const ProfileFile profile = ProfileFile::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(profile.source() == ProfileFile::Source::Text);
    for (const SettingKey& key : MainFileKeys())
        CheckKey(profile, key);
    for (int row = 1; row <= 6; ++row)
        for (const SettingKey& key : ProgramRowKeys(row))
            CheckKey(profile, key);
    CheckKey(profile, ProgramCountKey());
    for (const SettingKey& key : UdpKeys())
        CheckKey(profile, key);
    return 0;
}
