#pragma once
// What the bench window's areas write to: the log memo, message boxes, the log's enabled state, the
// window caption, and the end of the program.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace ondrel::rendaxtest {

struct BenchIo {
    std::function<void(const std::string&)> memo;      // one line to Memo1
    std::function<void(const std::string&)> message;   // a modal message box
    std::function<void(bool)> enableLog;               // Memo1 enabled or not
    std::function<void(const std::string&)> appendCaption;
    std::function<void()> terminate;                   // ask the application to end
    // A board the bench cannot work with: the message, then the window's exit (every device it opened is
    // closed) and the end of the program.
    std::function<void(const std::string&)> fatalStop;
};

// A line of `n` times `c` (the log's separators).
inline std::string Rule(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// `value` in lower-case hexadecimal, without leading zeros (the log's "$%x").
inline std::string Hex(uint32_t value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

} // namespace ondrel::rendaxtest
