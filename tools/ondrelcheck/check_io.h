#pragma once
// What the checker window's areas write to: the log memo, message boxes, the window's repaint, and the
// ways a check ends the program.
#include "tools/log_text.h"

#include <functional>
#include <string>

namespace ondrel::ondrelcheck {

struct CheckIo {
    std::function<void(const std::string&)> memo;    // one line to mmoDriver
    std::function<void()> clearMemo;
    std::function<void(const std::string&)> message; // a modal message box
    std::function<void()> repaint;
    std::function<void()> shrinkAndHide;             // the window at width 0 and height 0, hidden
    std::function<void()> noMainForm;                // the application does not show its main form
    std::function<void()> terminate;                 // ask the application to end
};

// The logs' separators and hexadecimal values.
using tools::Hex;
using tools::Rule;

// A section of the log: a line of 70 "x", the title line and a line of 70 "-".
inline void Section(const CheckIo& io, const std::string& title)
{
    io.memo(Rule('x', 70));
    io.memo(title);
    io.memo(Rule('-', 70));
}

// A title of the wide form: 20 blanks before it, 32 after.
inline std::string WideTitle(const std::string& title) { return std::string(20, ' ') + title + std::string(32, ' '); }

} // namespace ondrel::ondrelcheck
