#pragma once
// The checker window ("Check Ondrel Driver and Filters V0.4a"): the log, the "USB Tuner", "Directshow"
// and "Network" checks with their lamps, the sample players and the QSL picture. It builds the controls
// and wires the areas that hold the handlers: the hardware check, the media check, the sample player and
// the network check.
#include "check_controls.h"
#include "check_io.h"
#include "check_state.h"
#include "front_end_check.h"
#include "media_check.h"
#include "network_check.h"
#include "sample_player.h"
#include "sound_outputs.h"
#include "usb_check.h"

#include "hardware/bridge_devices.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "widgets/audio_out.h"
#include "widgets/wave_volume.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::ondrelcheck {

// What the window works with besides the bridge; tests put their own in.
struct CheckerSetup {
    std::function<void(const std::string&)> message; // modal messages (empty: a message box)
    std::function<void()> terminate;                 // the end of the program (empty: the application quits)
    std::filesystem::path workingFolder = std::filesystem::current_path(); // samples and the QSL picture
    std::filesystem::path configFile;                // holds [WebMonitoring] ReportServer
    widgets::AudioOut* audioOut = nullptr;           // empty: the program's output
    SoundOutputList soundOutputs = SystemSoundOutputs;
    LocalAddressList localAddresses;                 // empty: the machine's IPv4 addresses
    PosterFactory posters;                           // empty: HTTP clients with the standard time-outs
};

class TfrmMain final : public QWidget {
public:
    TfrmMain(hw::BridgeDevices& devices, CheckerSetup setup);
    // The window's destruction closes the hardware (once).
    ~TfrmMain() override;

    void FormCreate();
    void TestUSBcard() { usb_->TestUSBcard(); }
    void btnExitClick() { usb_->btnExitClick(); }
    void FormDestroy() { usb_->FormDestroy(); }
    void TestDirectshowBtnClick() { media_->TestDirectshowBtnClick(); }
    void TestNetworkBtnClick() { network_->TestNetworkBtnClick(); }
    void LoadAndPlayMpeg2() { player_->LoadAndPlayMpeg2(); }
    void LoadAndPlayH264() { player_->LoadAndPlayH264(); }
    void LoadAndPlayH265() { player_->LoadAndPlayH265(); }
    void GetVideoPos() { player_->GetVideoPos(); }
    void StopGraph() { player_->StopGraph(); }

    FrmMainControls& controls() { return c_; }
    CheckState& state() { return state_; }
    hw::Demod& demod() { return demod_; }
    UsbCheck& usbCheck() { return *usb_; }
    MediaCheck& mediaCheck() { return *media_; }
    SamplePlayer& player() { return *player_; }
    NetworkCheck& networkCheck() { return *network_; }
    widgets::TzcWaveVolume& waveVolume() { return *zcWaveVolume1_; }

    void MemoAdd(const std::string& line);
    std::vector<std::string> memoLines() const;
    void ShowMessage(const std::string& text);
    // The application was asked not to show its main form (a stop that ends the program).
    bool mainFormSuppressed() const { return noMainForm_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // The designed client size, or what the screen has (the client then scrolls).
    void FitToScreen();
    void wireHandlers();

    hw::BridgeDevices& devices_;
    CheckerSetup setup_;
    hw::I2cMaster master_;
    hw::Demod demod_;
    CheckState state_;
    FrmMainControls c_;
    CheckIo io_;
    QWidget* client_ = nullptr; // the client area ("ClientArea") with every control
    widgets::TzcWaveVolume* zcWaveVolume1_ = nullptr;
    std::unique_ptr<FrontEndCheck> frontEnd_;
    std::unique_ptr<UsbCheck> usb_;
    std::unique_ptr<MediaCheck> media_;
    std::unique_ptr<SamplePlayer> player_;
    std::unique_ptr<NetworkCheck> network_;
    bool noMainForm_ = false;
    bool shown_ = false;
};

// The built-in QSL picture, shown until the user's own is found.
QImage BuiltInQslPicture(int width, int height);

} // namespace ondrel::ondrelcheck
