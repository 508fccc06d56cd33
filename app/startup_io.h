#pragma once
// What start-up writes to: the log memo, modal messages and the window's repaint.
#include <functional>
#include <string>

namespace ondrel::app {

struct StartupIo {
    std::function<void(const std::string&)> memo;    // one line to the log memo
    std::function<void(const std::string&)> message; // a modal message box
    std::function<void()> repaint;                   // show the log now, during the long start-up
};

inline std::string Rule(char c, int n) { return std::string(static_cast<size_t>(n), c); }

} // namespace ondrel::app
