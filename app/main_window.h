#pragma once
// The receiver's main window: its panels, the log memo and the start-up and shut-down handlers.
#include "config/config_read.h"
#include "startup_io.h"
#include "frontend/display_guard.h"
#include "frontend/measurement_view.h"
#include "frontend/refresh_view.h"
#include "frontend/tuning_view.h"
#include "receiver/file_locations.h"
#include "receiver/receiver_state.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The areas are held by pointer and reached through the accessors below; a file that uses an area
// includes its header itself, so that this header stays cheap for the many files that include it.
namespace ondrel::widgets {
class RadioGroup;
class TzBitmap;
class TzcMemo;
class TzcSpectrum;
class TzcWaveVolume;
class TzScope;
class VideoPanelWidget;
} // namespace ondrel::widgets

namespace ondrel::hw {
class BridgeDevices;
class Demod;
struct I2cMaster;
} // namespace ondrel::hw

namespace ondrel::stream {
class TsAnalysis;
}

namespace ondrel::frontend {
class AgcReferences;
class CarrierLoop;
class CarrierLoopControls;
class CarrierSearch;
class Constellation;
class DecoderControls;
class DecoderSetup;
class DmdcfgmdPanel;
class ExpertControls;
class ExpertRegisters;
class FrontEndInit;
class FrontPanelDisplays;
class LiveDisplays;
class LockTracking;
class MeasurementControls;
class Measurements;
class OffsetTrace;
class RefreshControls;
class RefreshTick;
class SearchControls;
class TunerControls;
class TunerHandling;
class TuningControls;
class TuningInputs;
} // namespace ondrel::frontend

class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace ondrel::app::layout {
class WindowLayout;
}

namespace ondrel::app {
class Memories;
class PictureReports;
class Presets;
class ProgrammeListArea;
class ProgrammeSelection;
class ReaderControl;
class ReceptionReports;
class StationMessages;
class StreamControls;
struct PresetTuningView;
} // namespace ondrel::app

namespace ondrel::app {

class ImageSwitch;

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
    // The Quit button: the same clean-up, then the window closes (its destroy handler detached).
    void btnExitClick();

    // A device of the bridge gone or back: the line, and the lamps dark while it is gone.
    void ShowDeviceLoss(const std::string& line);
    // One line to the log memo (also written to standard error).
    void Memo1Add(const std::string& line);
    std::vector<std::string> memoLines() const;
    // A modal message (or the test's recorder).
    void ShowMessage(const std::string& text);

    receiver::ReceiverState& state() { return state_; }
    // Device A's command engine: the I2C master and the GPIO lines.
    hw::I2cMaster& i2cMaster() { return *i2cMaster_; }
    // The demodulator's register layer and the front end's detection and set-up.
    hw::Demod& demod() { return *demod_; }
    frontend::FrontEndInit& frontEnd() { return *frontEnd_; }
    // The stream area, the table analysis, the programme choice and the automatic programme list.
    StreamControls& streamControls() { return *streamControls_; }
    stream::TsAnalysis& analysis() { return *analysis_; }
    ProgrammeSelection& programmeSelection() { return *selection_; }
    ProgrammeListArea& programmeList() { return *programmeList_; }
    // The front-panel displays: the handlers show their values through it.
    frontend::FrontPanelDisplays& displays() { return *displays_; }
    // The tuning inputs and the carrier search, and what they need of the rest of the window.
    frontend::TuningInputs& tuningInputs() { return *tuningInputs_; }
    frontend::CarrierSearch& carrierSearch() { return *carrierSearch_; }
    frontend::TuningView& tuningView() { return tuningView_; }
    // The 100 ms refresh tick, its lock tracking and the controls they drive.
    frontend::RefreshTick& refreshTick() { return *refreshTick_; }
    frontend::LockTracking& lockTracking() { return *lockTracking_; }
    frontend::RefreshControls& refreshControls() { return *refreshControls_; }
    frontend::RefreshView& refreshView() { return refreshView_; }
    // The measurements, the AGC references they are calibrated for, and the decoder set-up.
    frontend::Measurements& measurements() { return *measurements_; }
    frontend::AgcReferences& agcReferences() { return *agcReferences_; }
    frontend::DecoderSetup& decoderSetup() { return *decoder_; }
    // The constellation (sampled every 10 ms, drawn once per refresh tick) and the carrier-offset trace.
    frontend::Constellation& constellation() { return *constellation_; }
    frontend::OffsetTrace& offsetTrace() { return *offsetTrace_; }
    // The reception reports: the web and save switches, the report thread and the data log.
    ReceptionReports& reports() { return *reports_; }
    // The picture reports: the picture timer, the picture step, its upload and the snapshots.
    PictureReports& pictures() { return *pictures_; }
    // The window's arrangement, its display modes, keys, floating panels and texts.
    layout::WindowLayout& windowLayout() { return *layout_; }
    // The configuration messages and the memories.
    StationMessages& stationMessages() { return *messages_; }
    Memories& memories() { return *memories_; }
    // The expert register panels, the carrier loop panel, the live demodulator displays and their
    // controls.
    frontend::ExpertRegisters& expertRegisters() { return *expert_; }
    frontend::CarrierLoop& carrierLoop() { return *carrierLoop_; }
    frontend::LiveDisplays& liveDisplays() { return *liveDisplays_; }
    frontend::ExpertControls& expertControls() { return *expertControls_; }
    frontend::CarrierLoopControls& carrierLoopControls() { return *loopControls_; }

    // Start-up's hint window: shown with the text, centred on the window, until FreeSplashHint.
    void ShowSplashHint(const std::string& text);
    void FreeSplashHint();
    // The text the hint window showed last (empty when none was shown).
    const std::string& lastHintText() const { return lastHintText_; }
    bool hintShowing() const { return splashHint_ != nullptr; }
    const std::string& ConfigFileName() const { return configFileName_; }
    const receiver::FileLocations& fileLocations() const { return fileLocations_; }
    bool WindowShown() const { return windowShown_; }
    int exitCode() const { return exitCode_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanels();
    // The areas made and wired, in the constructor's order; each area's hooks are in its own wiring file
    // (app/wiring/ for the front-end areas and the programmes, beside the area for the reports, the messages
    // and the layout).
    void WireFrontEnd();
    void WireTuningHooks();
    void WireMeasurements();
    void WireTuningAndSearch();
    void WireExpertPanels();
    // The presets; returns the tuning hooks a configuration message and a memory write through.
    PresetTuningView WirePresets();
    void WireStreamControls();
    void WireProgrammes();
    void WireDisplays();
    void WireReports();
    void WireMessages(const PresetTuningView& stationTuning);
    void WireLayout();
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
    // The identification of the module and board; false when the board cannot carry the module.
    bool IdentifyFrontEnd();
    // The tuner(s), and the LNAs, of NimKind are initialised here, with their memo lines.
    void InitTunersOfKind();
    // The configuration's baseband gain (automatic or a bar position) and, at its end, the tuner's gain
    // and bandwidth read back by kind.
    void ApplyConfiguredCaptions();
    void ApplyConfiguredSwitches();
    void ApplyConfiguredBasebandGain();
    // The configuration's search switches (step 7), select and DVB modes with the LNB supply's enabling
    // (step 8), symbol rate (step 12), and the decoder set-up, master clock and input (step 13).
    void ApplyConfiguredSearchSwitches();
    void ApplyConfiguredModes();
    void ApplyConfiguredSymbolRate();
    void ApplyConfiguredDecoder();
    // The configuration's crossing of the stream outputs and stream error bit (step 7).
    void ApplyConfiguredTsCrossing();
    void ApplyConfiguredTsErrorBit();

    hw::BridgeDevices& devices_;
    std::unique_ptr<hw::I2cMaster> i2cMaster_;
    std::unique_ptr<hw::Demod> demod_;
    std::unique_ptr<frontend::FrontEndInit> frontEnd_;
    std::unique_ptr<frontend::TunerControls> tunerControls_;
    std::unique_ptr<frontend::FrontPanelDisplays> displays_;
    std::unique_ptr<frontend::TunerHandling> tuner_;
    std::unique_ptr<frontend::TuningControls> tuningControls_;
    std::unique_ptr<frontend::SearchControls> searchControls_;
    std::unique_ptr<frontend::ExpertControls> expertControls_;
    std::unique_ptr<frontend::CarrierLoopControls> loopControls_;
    frontend::DisplayGuard displayGuard_; // before the areas that keep a reference to it
    frontend::TuningView tuningView_; // before the areas that keep a reference to it
    std::unique_ptr<frontend::DmdcfgmdPanel> dmdcfgmd_;
    std::unique_ptr<frontend::CarrierSearch> carrierSearch_;
    std::unique_ptr<frontend::TuningInputs> tuningInputs_;
    std::unique_ptr<frontend::MeasurementControls> measurementControls_;
    std::unique_ptr<frontend::DecoderControls> decoderControls_;
    frontend::MeasurementView measurementView_; // before the areas that keep a reference to it
    std::unique_ptr<frontend::Measurements> measurements_;
    std::unique_ptr<frontend::AgcReferences> agcReferences_;
    std::unique_ptr<frontend::DecoderSetup> decoder_;
    std::unique_ptr<frontend::ExpertRegisters> expert_;
    std::unique_ptr<frontend::CarrierLoop> carrierLoop_;
    std::unique_ptr<frontend::LiveDisplays> liveDisplays_;
    std::unique_ptr<Presets> presets_;
    std::unique_ptr<stream::TsAnalysis> analysis_;
    std::unique_ptr<StreamControls> streamControls_; // before the panels it puts controls on go
    std::unique_ptr<ProgrammeSelection> selection_;   // before pnlVideo, which its graph draws into
    std::unique_ptr<ProgrammeListArea> programmeList_;
    std::unique_ptr<frontend::RefreshControls> refreshControls_;
    std::unique_ptr<frontend::Constellation> constellation_;
    std::unique_ptr<frontend::OffsetTrace> offsetTrace_;
    frontend::RefreshView refreshView_; // before the areas that keep a reference to it
    std::unique_ptr<ReaderControl> readerControl_;
    std::unique_ptr<frontend::LockTracking> lockTracking_;
    std::unique_ptr<frontend::RefreshTick> refreshTick_;
    std::unique_ptr<ReceptionReports> reports_; // after the controls it reads: its thread stops first
    std::unique_ptr<PictureReports> pictures_;  // after the reports, whose switch and counters it uses
    std::unique_ptr<layout::WindowLayout> layout_;
    std::unique_ptr<StationMessages> messages_;
    std::unique_ptr<Memories> memories_;
    std::unique_ptr<QLabel> splashHint_;
    std::string lastHintText_;
    std::vector<std::string> parameters_;
    MessageFunction message_;
    receiver::ReceiverState state_;
    StartupIo io_;

    std::string configFileName_;
    std::filesystem::path programDirectory_; // the program's own folder (case kept)
    receiver::FileLocations fileLocations_;  // where the configuration is read and snapshots go
    std::string pictureDirectory_;           // the snapshots' folder with a final '/'
    ConfigReadResult configRead_;            // what the configuration file set
    bool windowShown_ = false;
    bool handlersDetached_ = false;
    bool destroyed_ = false;
    int exitCode_ = 0;

    // Panels.
    QFrame* PanelCommandesTuner = nullptr;
    QFrame* CadreEcran = nullptr;
    widgets::VideoPanelWidget* pnlVideo = nullptr;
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
    widgets::TzcMemo* Memo1 = nullptr;
    // The equaliser taps on the expert panel: positive ones and negative ones.
    widgets::TzcSpectrum* zcSpectrum1 = nullptr;
    widgets::TzcSpectrum* zcSpectrum2 = nullptr;
    // The carrier-offset trace picture (never shown).
    widgets::TzBitmap* TraceDerot = nullptr;
    // The program's own sound volume.
    widgets::TzcWaveVolume* zcWaveVolume2 = nullptr;

    // Front-end controls (found by their object names in tests).
    QLabel* NimNameTxt = nullptr;    // the module's name
    QLabel* RendaxNameTxt = nullptr; // the board's name
    widgets::TzScope* zScope1 = nullptr; // I/Q power
    widgets::TzScope* zScope3 = nullptr; // noise
    QPushButton* BtnQuitter = nullptr;
    ImageSwitch* BtnSound = nullptr; // the C/N tone
    QLabel* NbBufferTxt = nullptr;   // bytes per hand-over to the playback graph
    QLabel* calibration_ppmTxt = nullptr; // the frequency correction in force and its source
    QSlider* TBarBandWidth = nullptr;
    widgets::RadioGroup* RgLNB = nullptr;   // "LNB volt" of the tuning inputs
    widgets::RadioGroup* Rg22kHz = nullptr; // "22kHz"
    // The picture reports' timer, stopped by the clean-up.
    QTimer* TimerPhoto = nullptr;
};

} // namespace ondrel::app
