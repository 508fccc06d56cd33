#include "main_window.h"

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

namespace {

QFrame* makePanel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(x, y, w, h);
    return panel;
}

void setColour(QWidget* w, QColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

MainWindow::MainWindow(hw::BridgeDevices& devices, std::vector<std::string> parameters, MessageFunction message)
    : devices_(devices),
      i2cMaster_(std::make_unique<hw::I2cMaster>(devices, [this](const std::string& text) { ShowMessage(text); })),
      parameters_(std::move(parameters)), message_(std::move(message))
{
    setObjectName("frmMain");
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildPanels();
    // Each area's hooks are in its own wiring file; the order here is the order the areas are made and their
    // handlers connected in, which later areas rely on.
    WireFrontEnd();
    WireTuningHooks();
    WireMeasurements();
    WireTuningAndSearch();
    WireExpertPanels();
    const PresetTuningView stationTuning = WirePresets(); // what a message and a memory write through
    WireStreamControls();
    // The Quit button, made here so that it keeps its place in the window's focus order.
    BtnQuitter = new QPushButton(QStringLiteral("Quit"), PanelQuit);
    BtnQuitter->setObjectName("BtnQuitter");
    connect(BtnQuitter, &QPushButton::clicked, this, [this] { btnExitClick(); });
    WireProgrammes();
    WireDisplays();
    WireReports();
    WireMessages(stationTuning);

    io_.memo = [this](const std::string& line) { Memo1Add(line); };
    io_.message = [this](const std::string& text) { ShowMessage(text); };
    io_.repaint = [this]() {
        if (Memo1)
            Memo1->repaint();
    };
    WireLayout();
}

MainWindow::~MainWindow()
{
    FormDestroy();
    // The threads that could notice a device gone have ended; the devices outlive the window.
    devices_.Loss.SetNotice({});
    // Nothing is received or applied from now on.
    memories_.reset();
    messages_.reset();
    // The areas go while the state they use is there: the reports (a report thread left is ended while
    // the controls it reads are there), the stream (a reader left is ended and its
    // last calls reach the programme list), then the programme list and the choice, which frees the graph.
    pictures_.reset();
    reports_.reset();
    streamControls_.reset();
    programmeList_.reset();
    selection_.reset();
    stream::SetGraphMessageSink(nullptr);
}

void MainWindow::buildPanels()
{
    // The panels; their designed sizes and every control's place are in the placement table
    // (app/layout/placements.cpp), applied once all areas have made their controls. The video panel lies
    // over the settings panel (in the expert view it sits in its frame there) and under all the others.
    // The panels' area scrolls inside the window where the screen is too small for the whole arrangement
    // (the layout sizes both).
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ClientScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    auto* client = new QWidget;
    client->setObjectName("ClientArea");
    scroll->setWidget(client);
    setCentralWidget(scroll);
    PanelReglages = makePanel(client, "PanelReglages", 0, 0, 0, 0);
    CadreEcran = makePanel(PanelReglages, "CadreEcran", 0, 0, 0, 0);
    pnlVideo = new widgets::VideoPanelWidget(client, "pnlVideo", QColor(160, 160, 164));
    PanelCommandesTuner = makePanel(client, "PanelCommandesTuner", 0, 0, 0, 0);
    PanelDecodage = makePanel(client, "PanelDecodage", 0, 0, 0, 0);
    PanelInstruments = makePanel(client, "PanelInstruments", 0, 0, 0, 0);
    PanelQuit = makePanel(client, "PanelQuit", 0, 0, 0, 0);
    ExtraPanel = makePanel(client, "ExtraPanel", 0, 0, 0, 0);
    OscarPanel = makePanel(client, "OscarPanel", 240, 40, 400, 300);
    LicensePanel = makePanel(client, "LicensePanel", 0, 0, 0, 0);
    PanelDebug = makePanel(client, "PanelDebug", 0, 0, 10, 10);
    DVB_S2_Panel = makePanel(client, "DVB_S2_Panel", 0, 0, 10, 10);
    STV0910Panel = makePanel(client, "STV0910Panel", 0, 0, 10, 10);
    for (QFrame* hidden : {PanelReglages, ExtraPanel, OscarPanel, LicensePanel, PanelDebug, DVB_S2_Panel, STV0910Panel})
        hidden->hide();

    // The log panel follows "info", which starts unchecked: it shows only when asked for.
    PanelMemo1 = makePanel(client, "PanelMemo1", 0, 0, 0, 0);
    PanelMemo1->hide();
    Memo1 = new widgets::TzcMemo(PanelMemo1);
    Memo1->setObjectName("Memo1");
    Memo1->SetFrameStyle(widgets::zcetAlwaysFlatThickFrame);
    Memo1->SetScrollBars(widgets::ssVertical);
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(10000);
    Memo1->setFont(QFont("Monospace", 8));
    auto* layout = new QVBoxLayout(PanelMemo1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Memo1);

    setColour(this, QColor(236, 233, 216));
    setColour(client, QColor(236, 233, 216));
    setColour(PanelMemo1, QColor(0, 255, 255));
    setColour(pnlVideo, QColor(160, 160, 164));
    // Every panel is opaque: the floating ones (expert, OSCAR, licence) hide the video under them.
    for (QWidget* w : {static_cast<QWidget*>(PanelReglages), static_cast<QWidget*>(PanelDecodage),
                       static_cast<QWidget*>(PanelInstruments), static_cast<QWidget*>(PanelQuit),
                       static_cast<QWidget*>(ExtraPanel), static_cast<QWidget*>(OscarPanel),
                       static_cast<QWidget*>(LicensePanel)})
        setColour(w, QColor(236, 233, 216));
    setColour(PanelCommandesTuner, QColor(0, 255, 255));

    // Front-end controls.
    auto label = [](QWidget* parent, const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromLatin1(text), parent);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    NimNameTxt = label(PanelDecodage, "NimNameTxt", "", 0, 0, 214);
    RendaxNameTxt = label(PanelDecodage, "RendaxNameTxt", "", 0, 0, 214);
    NbBufferTxt = label(PanelDecodage, "NbBufferTxt", "", 0, 0, 214);
    calibration_ppmTxt = label(PanelCommandesTuner, "calibration_ppmTxt", "", 0, 0, 200);
    for (QLabel* l : {NimNameTxt, RendaxNameTxt}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        setColour(l, QColor(236, 233, 216));
    }
    // The I/Q power scope and the noise scope of the instruments panel.
    zScope1 = new widgets::TzScope(PanelInstruments);
    zScope1->setObjectName("zScope1");
    zScope3 = new widgets::TzScope(PanelInstruments);
    zScope3->setObjectName("zScope3");
    // The equaliser's bars on the expert panel.
    auto spectrum = [this](const char* name, int min, int max, int top) {
        auto* bars = new widgets::TzcSpectrum(ExtraPanel);
        bars->setObjectName(name);
        bars->SetNumberOfChannels(8);
        bars->SetMin(min);
        bars->SetMax(max);
        bars->SetTopSize(0);
        bars->setGeometry(8, top, 63, 50);
        return bars;
    };
    zcSpectrum1 = spectrum("zcSpectrum1", 0, 64, 8);
    zcSpectrum2 = spectrum("zcSpectrum2", -64, 0, 64);
    TraceDerot = new widgets::TzBitmap(client);
    TraceDerot->setObjectName("TraceDerot");
    TraceDerot->SetDrawType(widgets::bdDrawStretch);
    TraceDerot->hide();
    // The programme sound follows the program's volume.
    zcWaveVolume2 = new widgets::TzcWaveVolume(this);
    zcWaveVolume2->setObjectName("zcWaveVolume2");
    zcWaveVolume2->SetLeftVolume(65535);
    zcWaveVolume2->SetRightVolume(65535);
    widgets::ProgramAudioOut().SetFollower([](double left, double right) { stream::SetPlaybackVolume(left, right); });
    // The tuning entries, the DVB mode and search block and the tuner block, top to bottom, then the LNB
    // supply and tone radios.
    tuningControls_ = std::make_unique<frontend::TuningControls>(PanelCommandesTuner, PanelReglages, PanelDebug);
    searchControls_ = std::make_unique<frontend::SearchControls>(PanelCommandesTuner, PanelReglages, PanelInstruments,
                                                                 PanelDebug, DVB_S2_Panel);
    tunerControls_ = std::make_unique<frontend::TunerControls>(PanelCommandesTuner, STV0910Panel);
    // The C/N and RF level gauges with the error counts and the C/N tone's button; the decoder's bars.
    measurementControls_ = std::make_unique<frontend::MeasurementControls>(PanelInstruments, PanelDebug);
    BtnSound = new ImageSwitch(PanelInstruments, "BtnSound");
    decoderControls_ = std::make_unique<frontend::DecoderControls>(DVB_S2_Panel, PanelDebug);
    TBarBandWidth = tunerControls_->TBarBandWidth;
    RgLNB = tuningControls_->RgLNB;
    Rg22kHz = tuningControls_->Rg22kHz;
    // The expert register panels (the stream error bit on the settings panel), what the demodulator found
    // beside the equaliser's bars and, under them, the carrier loops.
    expertControls_ = std::make_unique<frontend::ExpertControls>(ExtraPanel, PanelReglages, PanelDebug);
    loopControls_ = std::make_unique<frontend::CarrierLoopControls>(ExtraPanel, PanelDebug);
    // The refresh tick's lamps, gauge and texts: the lamps under the tuner block, the gauge beside the
    // scopes, the format texts and the photo and expert buttons on the decoding panel.
    refreshControls_ = std::make_unique<frontend::RefreshControls>(PanelCommandesTuner, PanelReglages, PanelDecodage,
                                                                   PanelInstruments, PanelDebug);
}

void MainWindow::ShowDeviceLoss(const std::string& line)
{
    Memo1Add(line);
    if (!devices_.Loss.AnyLost())
        return; // it answers again: the tick lights what it reads
    if (refreshControls_)
        for (widgets::ImageLed* led : refreshControls_->lockLeds())
            frontend::SwitchLamp(*led, false);
    if (programmeList_ && programmeList_->LedGetTSthreadON)
        frontend::SwitchLamp(*programmeList_->LedGetTSthreadON, false);
    if (lockTracking_)
        lockTracking_->ShowStreamDeviceLost();
}

void MainWindow::Memo1Add(const std::string& line)
{
    if (Memo1)
        Memo1->appendPlainText(QString::fromStdString(line));
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> MainWindow::memoLines() const
{
    std::vector<std::string> lines;
    const QStringList all = Memo1->toPlainText().split('\n');
    for (const QString& l : all)
        lines.push_back(l.toStdString());
    if (!lines.empty() && lines.back().empty() && Memo1->toPlainText().isEmpty())
        lines.clear();
    return lines;
}

void MainWindow::ShowMessage(const std::string& text)
{
    std::fprintf(stderr, "[message] %s\n", text.c_str());
    if (message_) {
        message_(text);
        return;
    }
    if (widgets::EndSignalled())
        return; // the program is ending: no box holds it
    QMessageBox::information(isVisible() ? this : nullptr, QStringLiteral("ondrel"), QString::fromStdString(text));
}

bool MainWindow::FormCreate()
{
    // 1. Configuration file name.
    const ConfigFileChoice choice = ChooseConfigFile(parameters_);
    configFileName_ = choice.fileName;
    if (choice.message)
        ShowMessage(*choice.message);
    if (EndedBySignal())
        return false;

    // 2. Window placement and start values.
    move(0, 0);
    resize(PanelCommandesTuner->width() + PanelReglages->width() + PanelDecodage->width() + 16,
           PanelDecodage->height() + PanelInstruments->height() + 40);
    // The program's folder holds the configuration and takes the snapshots when the program runs from its
    // build or from a folder of its own; an installed program uses the user's folders instead.
    programDirectory_ = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString();
    fileLocations_ = receiver::LocateFiles(programDirectory_);
    pictureDirectory_ = fileLocations_.dataDirectory.string() + "/";
    pictures_->SetDirectories(fileLocations_.configDirectory, pictureDirectory_);

    // 3. The log starts; an installed program's first start makes its folders and configuration file.
    Memo1->clear();
    Memo1Add(Rule('x', 70));
    for (const std::string& line : receiver::PrepareUserFolders(fileLocations_))
        Memo1Add(line);
    state_.ChannelsClosed = true;

    // 4. Bridge bring-up.
    BridgeBringUp bringUp(devices_, state_, io_);
    BringUpOutcome outcome = bringUp.OpenChannels();
    if (outcome.result == BringUpResult::Ok)
        outcome = bringUp.StartI2c(*i2cMaster_);
    if (outcome.result == BringUpResult::LibraryMissing) {
        resize(0, 0);
        hide();
        ShowMessage(outcome.fatalMessage);
        FormDestroy();
        handlersDetached_ = true;
        exitCode_ = 1;
        return false;
    }
    if (outcome.result == BringUpResult::FatalStop) {
        FatalStop(outcome.fatalMessage);
        return false;
    }

    // The hint window goes at the end of start-up, whatever path it takes.
    struct HintRelease {
        MainWindow* window;
        ~HintRelease() { window->FreeSplashHint(); }
    } hintRelease{this};

    // 5. Which front end is fitted.
    state_.NimKind = 0;
    if (!frontEnd_->DetectDemodulateur()) {
        FatalStop("NIM not detected, we quit");
        return false;
    }

    // 6. Its identification, and whether the board can carry it.
    if (!IdentifyFrontEnd())
        return false;

    // 8. The demodulator's initial register set, then the tuner probe.
    frontEnd_->InitDemod();
    // The DVB-S code rates the window shows ('All' at start), which the initial set leaves closed.
    if (!carrierSearch_->WriteShownCodeRates())
        Memo1Add("raté");
    Memo1Add(Rule('x', 70));
    frontEnd_->detectsynthetiseur();

    // 9. The tuner(s) of the kind, the lock LEDs off, the LNB supply off, the demodulator's clock for the
    // low-symbol-rate box as it stands (no symbol rate is entered yet, so nothing is tuned), the tuner
    // controller preset of the single-path modules, the cold-start search algorithm, and the tuner's gain
    // and bandwidth setters.
    InitTunersOfKind();
    if (state_.NimKind != 0) // the I/Q scope's scale: the finer one for the single-path modules
        refreshControls_->CBoxOscilloScale->setChecked(!frontend::IsStv0910Kind(state_.NimKind));
    frontEnd_->InitLed();
    RgLNB->SetItemIndex(0);
    tuningInputs_->setVoltageLNBClick();
    tuningInputs_->LowSRonoff();
    if (state_.NimKind < 5)
        frontEnd_->EcritSTV0903TunerFreq1255MhzBW10Mhz();
    searchControls_->AlgoDeRecherche->SetItemIndex(frontend::AlgoColdStart);
    carrierSearch_->ChangeAlgoRecherche();
    tuner_->ApplyTunerSetters();

    // 10. The AGC1 output mode and the AGC1 and AGC2 references the measurements are calibrated for, the
    // AGC loop settings and symbol-rate search limits read back; the demodulator's transport-stream
    // output is set up and reset; the error counter's source.
    agcReferences_->setSTV0903AGC1PushPull();
    agcReferences_->setSTV0903AGC1REf();
    agcReferences_->setSTV0903AGC2Ref();
    expert_->getSTV0903AGC2Coef();
    expert_->getSTV0903AGC1betaAndPWM();
    carrierLoop_->GetSFRInit();
    carrierLoop_->GetSFRUp();
    carrierLoop_->GetSFRLow();
    carrierLoop_->GetCFRInc();
    // The DVB-S2 loop bars take what the chip holds (its initial set), so that a carrier-loop change or
    // the first lock's loop presets write the chip's own coefficients, not the bars' start positions. A
    // display: nothing is written on the way.
    {
        frontend::DisplayGuard::Scope filling(displayGuard_);
        decoder_->AfficheDelineatorStatus();
    }
    frontEnd_->InitSTV0903TS();
    measurements_->SetErrorTypeControl();
    // The I/Q compensations and the equaliser as the chip holds them; the constellation's mode, point of
    // measure and noise estimator speed from their controls.
    expert_->getIQCompensationState();
    expert_->AfficheEqualCfg();
    expert_->SetConstellModeAndPointOfMeasure();
    expert_->SetConstellSpeed();
    expert_->AfficheConstellSpeed();

    // 11. Buffer text (the unit's 10 blocks until the configuration is read) and the start symbol rate.
    NbBufferTxt->setText(QString::number(hw::BridgeDevices::TsBlockSize * state_.Totalbuffers) + " bytes");
    state_.SymbolRate = 4'000'000;

    // 12. The configuration file. The read calls back for the steps that drive controls in the middle of it
    // (captions, search, web and recording switches, modes), so that their log lines fall among the read's
    // own; the window then applies the steps after it in their order (baseband gain, symbol rate, decoder
    // set-up, the 20 ms pause, preset 1, the save switch) and the programme buttons; the displays start at
    // step 13.
    FullInitialisationView view;
    view.memo = [this](const std::string& line) { Memo1Add(line); };
    view.setNbBufferTxt = [this](const std::string& text) { NbBufferTxt->setText(QString::fromStdString(text)); };
    view.setCalibrationPpmTxt = [this](const std::string& text) {
        calibration_ppmTxt->setText(QString::fromStdString(text));
    };
    view.applySwitchesAndModes = [this](const ConfigReadResult& read) {
        configRead_ = read;
        ApplyConfiguredCaptions();
        ApplyConfiguredSwitches();
        ApplyConfiguredModes();
    };
    // The read's first step: the failed-report count, the analysis tries and the Oscar panel's place.
    reports_->ResetFailureCount();
    programmeList_->AnalysisTries = 0;
    OscarPanel->move(PanelCommandesTuner->x() + PanelCommandesTuner->width() + 1,
                     PanelInstruments->y() - OscarPanel->height() - 2);
    configRead_ = FullInitialisation(state_, devices_, fileLocations_.configDirectory, configFileName_, view);
    // The I/Q scope's scale, the timing-lock detection levels, the baseband gain, the symbol rate and the
    // decoder set-up with its read-backs.
    refreshTick_->setOscilloScale();
    expert_->GetTimingLockDetectLevel();
    ApplyConfiguredBasebandGain();
    ApplyConfiguredSymbolRate();
    ApplyConfiguredDecoder();
    // A 20 ms pause; a failed wait ends the read here, without the preset, the PIDs and the report start.
    // Otherwise: frequency preset 1, the tuner's gain and bandwidth read back, the error counter's source,
    // no PIDs for the demultiplexer and the save switch (the report thread restarts, with a data log when
    // saving is on).
    if (WaitMicroseconds(20'000)) {
        presets_->btnConfigureFreqClick(1);
        tuner_->ReadBackGainAndBandwidthByKind();
        carrierLoop_->getDerotatorSetup();
        pictures_->setVitesseCapture();
        measurements_->SetErrorTypeControl();
        layout_->SetAffichage();
        selection_->ResetGraphPids();
        reports_->ApplySaveSwitch(configRead_.Step15Final.SaveOnOffOn);
    }
    selection_->TabloBtnStationCreate();

    // 13. The front-panel displays the configuration asked for, with what the tuning entries show.
    frontend::FrontPanelStart panel;
    panel.nimName = NimNameTxt->text().toStdString();
    panel.inputB = tunerControls_->FplugChoiceRg->ItemIndex() == 1;
    panel.frequency = tuningControls_->mskFrequency->Text().toStdString();
    panel.symbolRate = tuningControls_->mskSymbolRate->Text().toStdString();
    displays_->StartUp(panel);

    // 14. The UDP output and its switch, then the configuration messages' listener on the local address
    // the UDP output settled.
    stream::StreamOutputs& outputs = streamControls_->Outputs();
    outputs.InitTS_UDP();
    outputs.SetUdpSwitch(state_.ConfigSettings.get("udp_switch").value_or("0") != "0");
    messages_->SetUDPClientmulticast(outputs.LocalAddresses());

    // 15. The programme choice starts from the configuration's programmes.
    selection_->StartupSelection();

    // 16. The playback graph, with the build's or the installation's plugin folder besides GStreamer's own path.
    std::string playbackError;
    if (!stream::InitPlayback(receiver::PluginFolder(fileLocations_, programDirectory_).string(), &playbackError))
        Memo1Add("GStreamer: " + playbackError);
    selection_->StartupGraph();

    // 17. The constellation is drawn on the main thread at the end of each refresh tick: there is no
    // drawing thread to replace. 18. The programme sound at the audio level bar's; the first refresh tick
    // initialises the carrier-offset trace.
    expert_->setAudioLevel();
    offsetTrace_->MarkNotInitialised();

    // 19. The automatic programme list.
    programmeList_->StartupAutoPid(state_.ConfigSettings.get("AutoPID").value_or("yes"));
    // 20. No photo before bytes arrive.
    refreshControls_->ClickPhoto->setEnabled(false);
    return true;
}

bool MainWindow::IdentifyFrontEnd()
{
    const NimIdentification id = IdentifyNim(state_.NimKind, state_.BoardEdition.load(), state_.FirstChannelDescription);
    Memo1Add(id.memoLine);
    NimNameTxt->setText(QString::fromStdString(id.nimName));
    if (id.incompatible) {
        // The program ends at once; the window's clean-up still runs.
        resize(0, 0);
        hide();
        ShowMessage("Hardware incompatible, we quit");
        FormDestroy();
        handlersDetached_ = true;
        exitCode_ = 1;
        return false;
    }
    if (id.rendaxName)
        RendaxNameTxt->setText(QString::fromStdString(*id.rendaxName));
    if (id.v1)
        state_.BoardEdition.V1 = true;
    if (id.express)
        state_.BoardEdition.Express = true;
    if (id.lnbEnabled)
        RgLNB->setEnabled(*id.lnbEnabled);
    if (id.tone22kEnabled)
        Rg22kHz->setEnabled(*id.tone22kEnabled);

    // 7. The hint stays up while the rest of start-up runs.
    const std::string lineBreak = "\n\r";
    ShowSplashHint(lineBreak + HintText(id) + lineBreak);
    return true;
}

void MainWindow::ShowSplashHint(const std::string& text)
{
    FreeSplashHint();
    auto hint = std::make_unique<QLabel>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    hint->setObjectName("SplashHint");
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    hint->setText(shown);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::Window, Qt::white);
    hint->setPalette(palette);
    hint->setAutoFillBackground(true);
    QFont large = font();
    if (large.pointSizeF() > 0)
        large.setPointSizeF(large.pointSizeF() * 2);
    else
        large.setPixelSize(large.pixelSize() * 2);
    hint->setFont(large);
    // As large as the text needs, at most as wide as the window, centred on it.
    const QRect needed = hint->fontMetrics().boundingRect(QRect(0, 0, width(), 0), Qt::TextWordWrap, shown);
    hint->resize(std::min(needed.width() + 8, std::max(width(), 1)), needed.height() + 8);
    hint->move(x() + (width() - hint->width()) / 2, y() + (height() - hint->height()) / 2);
    hint->show();
    hint->repaint();
    splashHint_ = std::move(hint);
    lastHintText_ = text;
}

void MainWindow::FreeSplashHint() { splashHint_.reset(); }

void MainWindow::FatalStop(const std::string& message)
{
    resize(0, 0);
    hide();
    handlersDetached_ = true;
    // Channels opened before the stop are given back at once.
    CloseOpenedChannels();
    ShowMessage(message);
    exitCode_ = 1;
}

bool MainWindow::EndedBySignal()
{
    // A signal came while the command line's message waited (its box closed with it): start-up goes no
    // further and the program ends (status 0); nothing has been opened yet. A signal later in start-up ends
    // the program once its window's loop runs, through the window's clean-up.
    if (!widgets::EndSignalled())
        return false;
    handlersDetached_ = true;
    exitCode_ = 0;
    return true;
}

void MainWindow::CloseOpenedChannels()
{
    devices_.CloseDeviceAIfOpen();
    devices_.CloseDeviceBIfOpen();
    state_.ChannelsClosed = true;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!windowShown_ && !handlersDetached_)
        FormShow();
}

void MainWindow::FormShow()
{
    windowShown_ = true;
    programmeList_->AutoPIDbtn->setFocus();
    presets_->btnConfigureSRClick(3);
    presets_->btnConfigureSRClick(1);
    refreshTick_->Start();
    constellation_->Start();
    layout_->ArmTitleBarPause();
    layout_->SetAffichage();
    // The stream reader starts paused; the refresh tick resumes it at the stream lock.
    streamControls_->Outputs().StartGetTSThread();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    FormDestroy();
    event->accept();
}

void MainWindow::btnExitClick()
{
    if (!CleanUp(true))
        return; // a timed wait failed: the window stays, and Quit can be pressed again
    destroyed_ = true; // the destroy handler is detached
    close();
}

void MainWindow::FormDestroy()
{
    if (destroyed_ || handlersDetached_)
        return;
    destroyed_ = true;
    CleanUp(false);
    // The application ends with its window (nothing happens when its event loop is not running).
    QCoreApplication::quit();
}

// The clean-up's steps on this window's areas and the bridge.
class MainWindow::CleanUpSteps final : public ShutDownSteps {
public:
    explicit CleanUpSteps(MainWindow& w) : w_(w) {}

    void StopGraphFeed() override { w_.state_.GraphRunning = false; }
    bool AwaitFeedEnd(uint32_t boundMicros) override { return stream::AwaitHandOverEnd(boundMicros).precise; }
    void StopTimers() override
    {
        w_.layout_->ShutDownBegun(); // no title-bar release starts a timer again
        w_.programmeList_->TmrAnalyseDVB->stop();
        w_.refreshTick_->Stop();
        w_.constellation_->Stop(); // TmrConstell
        w_.messages_->Stop();      // TimerSendMessage, and the listener: no message is taken any more
        // TimerPhoto too, and no report is posted any more: the steps below wait, and a post that
        // started meanwhile would go out after the stop.
        w_.pictures_->StopForExit();
        w_.reports_->StopPostingForExit();
    }
    bool StopReader(bool exitButton) override { return outputs().StopGetTSThread(exitButton); }
    void ClearAnalysisReset() override { w_.analysis_->AnalysisResetRequest = 0; }
    void FreeGraph() override { stream::FreeDirectShowGraph(); }
    void ReleaseUdp() override { outputs().ReleaseUdp(); }
    void CloseRecording() override { outputs().CloseRecordingForExit(); }
    void SwitchesOff(bool clearUdpOutput) override
    {
        // TimerPhoto stopped with the other timers.
        w_.refreshControls_->ClickPhoto->setEnabled(false);
        if (clearUdpOutput)
            outputs().SetUdpSwitch(false); // UdpOutputOn too
        else
            w_.streamControls_->UDPOnOff->SetTag(0);
        outputs().SetRecordSwitch(false);
        w_.reports_->SwitchSaveOffForExit();
    }
    void BridgeOff() override { SwitchBridgeOff(w_.devices_, w_.i2cMaster_->gpio, w_.state_); }
    // No constellation thread: the constellation is drawn on the main thread.
    void StopThreads() override { w_.reports_->StopWebThreadForExit(); }
    void CloseChannels(bool exitButton) override
    {
        CloseBridgeChannels(w_.devices_, w_.i2cMaster_->gpio, w_.state_, exitButton);
    }
    void CloseDataLog() override { w_.reports_->CloseDataLog(); }
    void DestroyTables() override { w_.analysis_->DestroyDvbTables(); }

private:
    stream::StreamOutputs& outputs() { return w_.streamControls_->Outputs(); }
    MainWindow& w_;
};

bool MainWindow::CleanUp(bool exitButton)
{
    CleanUpSteps steps(*this);
    if (exitButton)
        return QuitCleanUp(steps);
    DestroyCleanUp(steps);
    return true;
}

} // namespace ondrel::app
