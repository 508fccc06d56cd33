#pragma once
// What the bench window's areas write to: the log memo, message boxes, the log's enabled state, the
// window caption, and the end of the program.
#include "tools/log_text.h"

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

// The logs' separators and hexadecimal values.
using tools::Hex;
using tools::Rule;

} // namespace ondrel::rendaxtest
