#pragma once
// What the areas' wiring asks of the window they sit in: its log, its messages, whether it is shown, and
// the window itself as the object their queued calls and placements go to.
#include <string>

class QMainWindow;

namespace ondrel::app {

class WindowLink {
public:
    virtual ~WindowLink() = default;
    // One line to the log memo (also written to standard error).
    virtual void Memo1Add(const std::string& line) = 0;
    // A modal message (or the test's recorder).
    virtual void ShowMessage(const std::string& text) = 0;
    virtual bool WindowShown() const = 0;
    // A device of the bridge gone or back: the line, and the lamps dark while it is gone.
    virtual void ShowDeviceLoss(const std::string& line) = 0;
    virtual QMainWindow& window() = 0;
};

} // namespace ondrel::app
