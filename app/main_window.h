#pragma once
// The receiver's main window: its panels, the log memo and the start-up and shut-down handlers. The areas
// live in `Areas` (app/areas.h); the window builds its panels and hands each area's wiring what it uses.
#include "panels.h"
#include "window_link.h"
#include "receiver/receiver_state.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace ondrel::hw {
class BridgeDevices;
}

namespace ondrel::app {

class Areas;

// How the window shows modal messages; tests put a recorder in.
using MessageFunction = std::function<void(const std::string&)>;

class MainWindow final : public QMainWindow, public WindowLink {
    Q_OBJECT
public:
    MainWindow(hw::BridgeDevices& devices, std::vector<std::string> parameters, MessageFunction message = {});
    ~MainWindow() override;

    // Start-up in order. False after a fatal stop, and after a signal that came during it (the exit steps
    // for what it had set have run then, and exitCode() is 0): the window is then never shown.
    bool FormCreate();
    // Clean-up when the window goes (closing it, the end of the program, the library failure path).
    void FormDestroy();
    // The Quit button: the same clean-up, then the window closes (its destroy handler detached).
    void btnExitClick();

    void ShowDeviceLoss(const std::string& line) override;
    void Memo1Add(const std::string& line) override;
    std::vector<std::string> memoLines() const;
    void ShowMessage(const std::string& text) override;
    bool WindowShown() const override { return windowShown_; }
    QMainWindow& window() override { return *this; }

    // The areas, and the state they share.
    Areas& areas() { return *areas_; }
    receiver::ReceiverState& state();

    // Start-up's hint window: shown with the text, centred on the window, until FreeSplashHint.
    void ShowSplashHint(const std::string& text);
    void FreeSplashHint();
    // The text the hint window showed last (empty when none was shown).
    const std::string& lastHintText() const { return lastHintText_; }
    bool hintShowing() const { return splashHint_ != nullptr; }
    const std::string& ConfigFileName() const { return configFileName_; }
    int exitCode() const { return exitCode_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void FatalStop(const std::string& message);
    // The clean-up of the Quit button (`exitButton`) or of the window's destruction, in the order of each;
    // false when a timed wait of the Quit button failed and the clean-up stopped there.
    bool CleanUp(bool exitButton);
    class CleanUpSteps; // what each step of the clean-up does on this window
    void CloseOpenedChannels();
    // Start-up stops at a signal that came while its first message waited: true when it did (the program
    // then ends, status 0).
    bool EndedBySignal();
    // A signal ended start-up: the window's destruction clean-up undoes what start-up had set (LNB supply
    // off, front end reset, channels closed); the program ends with status 0.
    void EndStartUpBySignal();
    class StartUp; // what each step of start-up does on this window

    hw::BridgeDevices& devices_;
    std::unique_ptr<Areas> areas_;
    Panels panels_;
    std::unique_ptr<QLabel> splashHint_;
    std::string lastHintText_;
    std::vector<std::string> parameters_;
    MessageFunction message_;

    std::string configFileName_;
    bool windowShown_ = false;
    bool handlersDetached_ = false;
    bool destroyed_ = false;
    int exitCode_ = 0;
};

} // namespace ondrel::app
