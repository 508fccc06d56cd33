// Start-up's steps on the window: what each step of the start-up order (app/start_up.h) does to the
// window's areas, panels and the bridge.
#include "main_window.h"

#include "configured_controls.h"
#include "start_up.h"

#include "areas.h"
#include "layout/layout_wiring.h"
#include "messages/messages_wiring.h"
#include "reports/reports_wiring.h"
#include "wiring/area_wiring.h"

#include "bridge_bring_up.h"
#include "command_line.h"
#include "full_initialisation.h"
#include "image_switch.h"
#include "layout/window_layout.h"
#include "layout/window_texts.h"
#include "messages/memories.h"
#include "messages/station_messages.h"
#include "nim_identification.h"
#include "presets.h"
#include "programme_list_area.h"
#include "programme_selection.h"
#include "reader_control.h"
#include "reports/picture_reports.h"
#include "reports/reception_reports.h"
#include "shut_down.h"
#include "startup_io.h"
#include "stream_controls.h"
#include "unwired_hooks.h"

#include "frontend/agc_references.h"
#include "frontend/carrier_loop.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/carrier_search.h"
#include "frontend/constellation.h"
#include "frontend/decoder_controls.h"
#include "frontend/decoder_setup.h"
#include "frontend/dmdcfgmd_panel.h"
#include "frontend/expert_controls.h"
#include "frontend/expert_registers.h"
#include "frontend/front_end_init.h"
#include "frontend/front_panel_displays.h"
#include "frontend/live_displays.h"
#include "frontend/lock_tracking.h"
#include "frontend/measurement_controls.h"
#include "frontend/measurements.h"
#include "frontend/nim_kinds.h"
#include "frontend/offset_trace.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "hardware/stop_request.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/playback/audio_gain.h"
#include "stream/playback/playback_graph.h"
#include "widgets/bitmap.h"
#include "widgets/end_signals.h"
#include "widgets/memo.h"
#include "widgets/radio_group.h"
#include "widgets/scope.h"
#include "widgets/spectrum.h"
#include "widgets/video_panel_widget.h"
#include "widgets/wave_volume.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace ondrel::app {

class MainWindow::StartUp final : public StartUpSteps {
public:
    explicit StartUp(MainWindow& w) : w_(w), a_(*w.areas_), p_(w.panels_)
    {
        io_.memo = [this](const std::string& line) { w_.Memo1Add(line); };
        io_.message = [this](const std::string& text) { w_.ShowMessage(text); };
        io_.repaint = [this]() { p_.Memo1->repaint(); };
    }

    bool ChooseConfigFile() override
    {
        // 1. Configuration file name.
        const ConfigFileChoice choice = app::ChooseConfigFile(w_.parameters_);
        w_.configFileName_ = choice.fileName;
        if (choice.message)
            w_.ShowMessage(*choice.message);
        return !w_.EndedBySignal();
    }

    void PlaceWindow() override
    {
        // 2. Window placement and start values.
        w_.move(0, 0);
        w_.resize(p_.PanelCommandesTuner->width() + p_.PanelReglages->width() + p_.PanelDecodage->width() + 16,
               p_.PanelDecodage->height() + p_.PanelInstruments->height() + 40);
        // The program's folder holds the configuration and takes the snapshots when the program runs from its
        // build or from a folder of its own; an installed program uses the user's folders instead.
        programDirectory_ = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString();
        fileLocations_ = receiver::LocateFiles(programDirectory_);
        pictureDirectory_ = fileLocations_.dataDirectory.string() + "/";
        a_.pictures->SetDirectories(fileLocations_.configDirectory, pictureDirectory_);
    }

    void StartLog() override
    {
        // 3. The log starts; an installed program's first start makes its folders and configuration file.
        p_.Memo1->clear();
        w_.Memo1Add(Rule('x', 70));
        for (const std::string& line : receiver::PrepareUserFolders(fileLocations_))
            w_.Memo1Add(line);
        a_.state.ChannelsClosed = true;
    }

    bool BringUpBridge() override
    {
        // 4. Bridge bring-up.
        BridgeBringUp bringUp(w_.devices_, a_.state, io_);
        BringUpOutcome outcome = bringUp.OpenChannels();
        if (outcome.result == BringUpResult::Ok)
            outcome = bringUp.StartI2c(*a_.i2cMaster);
        if (outcome.result == BringUpResult::LibraryMissing) {
            w_.resize(0, 0);
            w_.hide();
            w_.ShowMessage(outcome.fatalMessage);
            w_.FormDestroy();
            w_.handlersDetached_ = true;
            w_.exitCode_ = 1;
            return false;
        }
        if (outcome.result == BringUpResult::FatalStop) {
            if (hw::StopRequested())
                return false; // a signal failed the bring-up: no fault of the board to report
            w_.FatalStop(outcome.fatalMessage);
            return false;
        }
        return true;
    }

    bool DetectFrontEnd() override
    {
        // 5. Which front end is fitted.
        a_.state.NimKind = 0;
        if (!a_.frontEnd->DetectDemodulateur()) {
            if (hw::StopRequested())
                return false; // a signal ended the probe: no fault of the board to report
            w_.FatalStop("NIM not detected, we quit");
            return false;
        }
        return true;
    }

    bool IdentifyFrontEnd() override
    {
        const NimIdentification id = IdentifyNim(a_.state.NimKind, a_.state.BoardEdition.load(), a_.state.FirstChannelDescription);
        w_.Memo1Add(id.memoLine);
        p_.NimNameTxt->setText(QString::fromStdString(id.nimName));
        if (id.incompatible) {
            // The program ends at once; the window's clean-up still runs.
            w_.resize(0, 0);
            w_.hide();
            w_.ShowMessage("Hardware incompatible, we quit");
            w_.FormDestroy();
            w_.handlersDetached_ = true;
            w_.exitCode_ = 1;
            return false;
        }
        if (id.rendaxName)
            p_.RendaxNameTxt->setText(QString::fromStdString(*id.rendaxName));
        if (id.v1)
            a_.state.BoardEdition.V1 = true;
        if (id.express)
            a_.state.BoardEdition.Express = true;
        if (id.lnbEnabled)
            a_.tuningControls->RgLNB->setEnabled(*id.lnbEnabled);
        if (id.tone22kEnabled)
            a_.tuningControls->Rg22kHz->setEnabled(*id.tone22kEnabled);

        // 7. The hint stays up while the rest of start-up runs.
        const std::string lineBreak = "\n\r";
        w_.ShowSplashHint(lineBreak + HintText(id) + lineBreak);
        return true;
    }

    void InitDemodulator() override
    {
        // 8. The demodulator's initial register set, then the tuner probe.
        a_.frontEnd->InitDemod();
        // The DVB-S code rates the window shows ('All' at start), which the initial set leaves closed.
        if (!a_.carrierSearch->WriteShownCodeRates())
            w_.Memo1Add("raté");
        w_.Memo1Add(Rule('x', 70));
        a_.frontEnd->detectsynthetiseur();
    }

    void InitTuners() override
    {
        // 9. The tuner(s) of the kind, the lock LEDs off, the LNB supply off, the demodulator's clock for the
        // low-symbol-rate box as it stands (no symbol rate is entered yet, so nothing is tuned), the tuner
        // controller preset of the single-path modules, the cold-start search algorithm, and the tuner's gain
        // and bandwidth setters.
        InitTunersOfKind(a_);
        if (a_.state.NimKind != 0) // the I/Q scope's scale: the finer one for the single-path modules
            a_.refreshControls->CBoxOscilloScale->setChecked(!frontend::IsStv0910Kind(a_.state.NimKind));
        a_.frontEnd->InitLed();
        a_.tuningControls->RgLNB->SetItemIndex(0);
        a_.tuningInputs->setVoltageLNBClick();
        a_.tuningInputs->LowSRonoff();
        if (a_.state.NimKind < 5)
            a_.frontEnd->EcritSTV0903TunerFreq1255MhzBW10Mhz();
        a_.searchControls->AlgoDeRecherche->SetItemIndex(frontend::AlgoColdStart);
        a_.carrierSearch->ChangeAlgoRecherche();
        a_.tuner->ApplyTunerSetters();
    }

    void ReadReferences() override
    {
        // 10. The AGC1 output mode and the AGC1 and AGC2 references the measurements are calibrated for, the
        // AGC loop settings and symbol-rate search limits read back; the demodulator's transport-stream
        // output is set up and reset; the error counter's source.
        a_.agcReferences->setSTV0903AGC1PushPull();
        a_.agcReferences->setSTV0903AGC1REf();
        a_.agcReferences->setSTV0903AGC2Ref();
        a_.expert->getSTV0903AGC2Coef();
        a_.expert->getSTV0903AGC1betaAndPWM();
        a_.carrierLoop->GetSFRInit();
        a_.carrierLoop->GetSFRUp();
        a_.carrierLoop->GetSFRLow();
        a_.carrierLoop->GetCFRInc();
        // The DVB-S2 loop bars take what the chip holds (its initial set), so that a carrier-loop change or
        // the first lock's loop presets write the chip's own coefficients, not the bars' start positions. A
        // display: nothing is written on the way.
        {
            frontend::DisplayGuard::Scope filling(a_.displayGuard);
            a_.decoder->AfficheDelineatorStatus();
        }
        a_.frontEnd->InitSTV0903TS();
        a_.measurements->SetErrorTypeControl();
        // The I/Q compensations and the equaliser as the chip holds them; the constellation's mode, point of
        // measure and noise estimator speed from their controls.
        a_.expert->getIQCompensationState();
        a_.expert->AfficheEqualCfg();
        a_.expert->SetConstellModeAndPointOfMeasure();
        a_.expert->SetConstellSpeed();
        a_.expert->AfficheConstellSpeed();
    }

    void SetStartValues() override
    {
        // 11. Buffer text (the unit's 10 blocks until the configuration is read) and the start symbol rate.
        p_.NbBufferTxt->setText(QString::number(hw::BridgeDevices::TsBlockSize * a_.state.Totalbuffers) + " bytes");
        a_.state.SymbolRate = 4'000'000;
    }

    void ReadConfiguration() override
    {
        // 12. The configuration file. The read calls back for the steps that drive controls in the middle of it
        // (captions, search, web and recording switches, modes), so that their log lines fall among the read's
        // own; the window then applies the steps after it in their order (baseband gain, symbol rate, decoder
        // set-up, the 20 ms pause, preset 1, the save switch) and the programme buttons; the displays start at
        // step 13.
        FullInitialisationView view;
        view.memo = [this](const std::string& line) { w_.Memo1Add(line); };
        view.setNbBufferTxt = [this](const std::string& text) { p_.NbBufferTxt->setText(QString::fromStdString(text)); };
        view.setCalibrationPpmTxt = [this](const std::string& text) {
            p_.calibration_ppmTxt->setText(QString::fromStdString(text));
        };
        view.applySwitchesAndModes = [this](const ConfigReadResult& read) {
            a_.configRead = read;
            ApplyConfiguredCaptions(a_);
            ApplyConfiguredSwitches(a_, w_);
            ApplyConfiguredModes(a_);
        };
        for (const std::string& hook : UnwiredHooks(view))
            std::fprintf(stderr, "unwired hook: %s\n", hook.c_str());
        // The read's first step: the failed-report count, the analysis tries and the Oscar panel's place.
        a_.reports->ResetFailureCount();
        a_.programmeList->AnalysisTries = 0;
        p_.OscarPanel->move(p_.PanelCommandesTuner->x() + p_.PanelCommandesTuner->width() + 1,
                         p_.PanelInstruments->y() - p_.OscarPanel->height() - 2);
        a_.configRead = FullInitialisation(a_.state, w_.devices_, fileLocations_.configDirectory, w_.configFileName_, view);
        // The I/Q scope's scale, the timing-lock detection levels, the baseband gain, the symbol rate and the
        // decoder set-up with its read-backs.
        a_.refreshTick->setOscilloScale();
        a_.expert->GetTimingLockDetectLevel();
        ApplyConfiguredBasebandGain(a_);
        ApplyConfiguredSymbolRate(a_);
        ApplyConfiguredDecoder(a_);
        // A 20 ms pause; a failed wait ends the read here, without the preset, the PIDs and the report start.
        // Otherwise: frequency preset 1, the tuner's gain and bandwidth read back, the error counter's source,
        // no PIDs for the demultiplexer and the save switch (the report thread restarts, with a data log when
        // saving is on).
        if (WaitMicroseconds(20'000)) {
            a_.presets->btnConfigureFreqClick(1);
            a_.tuner->ReadBackGainAndBandwidthByKind();
            a_.carrierLoop->getDerotatorSetup();
            a_.pictures->setVitesseCapture();
            a_.measurements->SetErrorTypeControl();
            a_.layout->SetAffichage();
            a_.selection->ResetGraphPids();
            a_.reports->ApplySaveSwitch(a_.configRead.Step15Final.SaveOnOffOn);
        }
        a_.selection->TabloBtnStationCreate();
    }

    void StartFrontPanel() override
    {
        // 13. The front-panel displays the configuration asked for, with what the tuning entries show.
        frontend::FrontPanelStart panel;
        panel.nimName = p_.NimNameTxt->text().toStdString();
        panel.inputB = a_.tunerControls->FplugChoiceRg->ItemIndex() == 1;
        panel.frequency = a_.tuningControls->mskFrequency->Text().toStdString();
        panel.symbolRate = a_.tuningControls->mskSymbolRate->Text().toStdString();
        a_.displays->StartUp(panel);
    }

    void StartUdp() override
    {
        // 14. The UDP output and its switch, then the configuration messages' listener on the local address
        // the UDP output settled.
        stream::StreamOutputs& outputs = a_.streamControls->Outputs();
        outputs.InitTS_UDP();
        outputs.SetUdpSwitch(a_.state.ConfigSettings.get("udp_switch").value_or("0") != "0");
        a_.messages->SetUDPClientmulticast(outputs.LocalAddresses());
    }

    void StartSelection() override
    {
        // 15. The programme choice starts from the configuration's programmes.
        a_.selection->StartupSelection();
    }

    void StartPlayback() override
    {
        // 16. The playback graph, with the build's or the installation's plugin folder besides GStreamer's own path.
        std::string playbackError;
        std::string refusal;
        if (!stream::InitPlayback(receiver::PluginFolder(fileLocations_, programDirectory_).string(), &playbackError,
                                  &refusal))
            w_.Memo1Add("GStreamer: " + playbackError);
        if (!refusal.empty())
            w_.Memo1Add(refusal);
        a_.selection->StartupGraph();
    }

    void StartSoundAndTrace() override
    {
        // 17. The constellation is drawn on the main thread at the end of each refresh tick: there is no
        // drawing thread to replace. 18. The programme sound at the audio level bar's; the first refresh tick
        // initialises the carrier-offset trace.
        a_.expert->setAudioLevel();
        a_.offsetTrace->MarkNotInitialised();
    }

    void StartProgrammeList() override
    {
        // 19. The automatic programme list.
        a_.programmeList->StartupAutoPid(a_.state.ConfigSettings.get("AutoPID").value_or("yes"));
    }

    void DisablePhoto() override
    {
        // 20. No photo before bytes arrive.
        a_.refreshControls->ClickPhoto->setEnabled(false);
    }

    void ReleaseHint() override { w_.FreeSplashHint(); }

private:
    MainWindow& w_;
    Areas& a_;
    const Panels& p_;
    StartupIo io_; // the bridge bring-up's log, messages and repaint
    std::filesystem::path programDirectory_; // the program's own folder (case kept)
    receiver::FileLocations fileLocations_;  // where the configuration is read and snapshots go
    std::string pictureDirectory_;           // the snapshots' folder with a final '/'
};

bool MainWindow::FormCreate()
{
    StartUp steps(*this);
    const bool started = RunStartUp(steps);
    if (hw::StopRequested()) {
        EndStartUpBySignal();
        return false;
    }
    return started;
}

} // namespace ondrel::app
