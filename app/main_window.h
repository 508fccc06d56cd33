#pragma once
// The receiver's main window: its panels, the log memo and the start-up and shut-down handlers.
#include "bridge_bring_up.h"
#include "receiver_state.h"
#include "startup_io.h"

#include "hardware/bridge_devices.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::hw {
struct I2cMaster;
}

class QFrame;
class QPlainTextEdit;
class QWidget;

namespace ondrel::app {

// How the window shows modal messages; tests put a recorder in.
using MessageFunction = std::function<void(const std::string&)>;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(hw::BridgeDevices& devices, std::vector<std::string> parameters, MessageFunction message = {});
    ~MainWindow() override;

    // Start-up in order. False after a fatal stop: the window is then never shown.
    bool FormCreate();
    // Clean-up when the window goes (closing it, the end of the program, the library failure path).
    void FormDestroy();

    // One line to the log memo (also written to standard error).
    void Memo1Add(const std::string& line);
    std::vector<std::string> memoLines() const;
    // A modal message (or the test's recorder).
    void ShowMessage(const std::string& text);

    ReceiverState& state() { return state_; }
    // Device A's command engine: the I2C master and the GPIO lines.
    hw::I2cMaster& i2cMaster() { return *i2cMaster_; }
    const std::string& ConfigFileName() const { return configFileName_; }
    bool WindowShown() const { return windowShown_; }
    int exitCode() const { return exitCode_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanels();
    void FormShow();
    void FatalStop(const std::string& message);
    void CloseOpenedChannels();

    hw::BridgeDevices& devices_;
    std::unique_ptr<hw::I2cMaster> i2cMaster_;
    std::vector<std::string> parameters_;
    MessageFunction message_;
    ReceiverState state_;
    StartupIo io_;

    std::string configFileName_;
    std::string pictureDirectory_;
    bool windowShown_ = false;
    bool handlersDetached_ = false;
    bool destroyed_ = false;
    int exitCode_ = 0;

    // Panels.
    QFrame* PanelCommandesTuner = nullptr;
    QFrame* CadreEcran = nullptr;
    QWidget* pnlVideo = nullptr;
    QFrame* PanelDecodage = nullptr;
    QFrame* PanelInstruments = nullptr;
    QFrame* PanelQuit = nullptr;
    QFrame* PanelReglages = nullptr;
    QFrame* ExtraPanel = nullptr;
    QFrame* OscarPanel = nullptr;
    QFrame* PanelMemo1 = nullptr;
    QFrame* LicensePanel = nullptr;
    QFrame* PanelDebug = nullptr;
    QFrame* DVB_S2_Panel = nullptr;
    QFrame* STV0910Panel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

} // namespace ondrel::app
