#pragma once
// The settings table: every text setting of the configuration file by key, in the order read, with the
// program's version text as its first entry. The other areas read their settings here by key.
//
// Not thread-safe by itself: the window owns it; a worker that reads it (the report thread) reads a copy
// or reads under the window's lock.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::receiver {

inline constexpr const char* VersionKey = "Version";
inline constexpr const char* VersionText = "991h";

class ConfigSettings {
public:
    struct Entry {
        std::string key;
        std::string value;
    };

    // Replaces the value of a key already present (keys match without regard to case), else appends.
    void Set(std::string_view key, std::string value);
    // The value of a key, or nullptr.
    const std::string* Find(std::string_view key) const;
    // The value of a key, or an empty text.
    std::string Get(std::string_view key) const;

    const std::vector<Entry>& Entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_; // lower-case key -> position in entries_
};

// A key of the configuration file with its default text.
struct SettingKey {
    std::string section;
    std::string key;
    std::string defaultValue;
};

// The keys of the main file, in the order they are read.
const std::vector<SettingKey>& MainFileKeys();

// The keys of programme row i (1..6) of the [PIDs] section, in the order read: Program<i>, PIDVideo<i>,
// PIDaudio<i>, CodecVideo<i>, CodecAudio<i>.
std::vector<SettingKey> ProgramRowKeys(int i);

// The [PIDs] programme count key and the keys of the [UDP] section.
SettingKey ProgramCountKey();
const std::vector<SettingKey>& UdpKeys();

// The log line for a configuration value the program does not take as it stands:
// "[section] key=value: reason; consequence", for instance
// "[UDP] TS_Port=99999: not a port number (1 to 65535); 1234 is used instead".
std::string ReplacedValueLine(std::string_view section, std::string_view key, std::string_view value,
                              std::string_view reason, std::string_view consequence);

} // namespace ondrel::receiver
