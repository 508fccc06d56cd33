#pragma once
// An INI profile with the lookup rules of Windows profile files: a missing file, section or key gives the
// caller's default; sections and keys match without regard to (ASCII) case; a value is the text after the
// first "=", without surrounding blanks and without one pair of enclosing quotes; the first occurrence of a
// key wins, also across repeated sections; ";" and "#" start a comment only at the beginning of a line, so
// "a = 1 ; x" has the value "1 ; x". Lines without "=" are ignored, and so are continuation lines: a line
// that starts with blanks is a line like any other.
//
// A file that is not valid UTF-8 is taken as Windows-1252 text (files written on Windows) and converted.
// Control characters other than tab read as blanks. Lines are read whole, whatever their length within the
// file's limit; a section line's name runs to its first "]", and a section line without one is skipped.
//
// Only regular files are read: a named pipe, a device or a directory is opened without blocking and refused
// as unreadable. A file larger than 1 MiB (1,048,576 bytes) is no configuration file: it is refused whole as
// unreadable ("file too large"), none of its lines is read. A file holding a NUL byte (UTF-16 text, binary
// data) is refused as not text.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ondrel::receiver {

// Sections and keys of configuration files match without regard to ASCII case: the form they are compared in.
std::string AsciiLower(std::string_view text);

class ProfileFile {
public:
    enum class Source {
        Text,       // built from text in memory
        File,       // read from a file
        Missing,    // the file does not exist: every lookup gives its default
        Unreadable, // the file exists but could not be read: every lookup gives its default
        NotText,    // the file was read but holds no text this reader understands (UTF-16, binary data):
                    // every lookup gives its default
    };

    // Parses the given text.
    static ProfileFile FromText(std::string_view text);
    // Reads the whole file and closes it before parsing.
    static ProfileFile Load(const std::filesystem::path& path);

    Source source() const { return source_; }
    // Why an existing file could not be read, or was not understood.
    const std::string& error() const { return error_; }

    // The value of `key` in `section`, or `defaultValue` when the section or key is absent.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    bool Contains(std::string_view section, std::string_view key) const;

private:
    void Parse(std::string_view text);

    Source source_ = Source::Text;
    std::string error_;
    std::unordered_map<std::string, std::string> values_;
};

} // namespace ondrel::receiver
