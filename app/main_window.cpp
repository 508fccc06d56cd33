#include "main_window.h"

#include "command_line.h"
#include "image_switch.h"
#include "layout/placements.h"
#include "layout/window_texts.h"
#include "nim_identification.h"
#include "presets.h"
#include "shut_down.h"
#include "messages/window_station.h"

#include "widgets/bitmap.h"
#include "widgets/memo.h"
#include "widgets/radio_group.h"
#include "widgets/scope.h"
#include "widgets/spectrum.h"
#include "widgets/wave_volume.h"

#include "frontend/front_end_init.h"
#include "frontend/nim_kinds.h"
#include "hardware/clock.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "hardware/tuners/tuner_probe.h"
#include "stream/playback/audio_gain.h"
#include "stream/playback/playback_graph.h"

#include <filesystem>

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
#include <QScrollBar>
#include <QTextDocument>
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

// The folder where the build puts its GStreamer plugins, when it is there; else none (GStreamer's own
// path then finds the installed plugins).
std::string PlaybackPluginFolder()
{
#ifdef ONDREL_GST_PLUGIN_DIR
    std::error_code error;
    if (std::filesystem::is_directory(ONDREL_GST_PLUGIN_DIR, error))
        return ONDREL_GST_PLUGIN_DIR;
#endif
    return {};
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
    demod_ = std::make_unique<hw::Demod>(i2cMaster_->i2c, i2cMaster_->gpio);
    frontend::FrontEndView view;
    view.memo = [this](const std::string& line) { Memo1Add(line); };
    view.setBandWidthMaximum = [this](int maximum) { TBarBandWidth->setMaximum(maximum); };
    view.clearLockLeds = [this] {
        for (widgets::ImageLed* led : refreshControls_->lockLeds())
            led->SetTag(0);
    };
    view.tsErrorBitItem = [this] { return expertControls_->RgTSerrorBit->ItemIndex(); };
    frontEnd_ = std::make_unique<frontend::FrontEndInit>(*demod_, state_, std::move(view), [this](uint8_t kind, uint8_t address) {
        return hw::ProbeTuner(hw::TunerBus{i2cMaster_->i2c, demod_->DemodI2cAddress}, kind, address);
    });
    displays_ = std::make_unique<frontend::FrontPanelDisplays>(
        hw::DisplayBusOn(i2cMaster_->i2c), state_, [this](const std::string& line) { Memo1Add(line); });
    frontend::TunerView tunerView;
    tunerView.memo = [this](const std::string& line) { Memo1Add(line); };
    tunerView.digoleText = [this](int column, int row, const std::string& text) { displays_->DigoleText(column, row, text); };
    tunerView.oledText = [this](int column, int page, const std::string& text, int font) {
        displays_->OledText(column, page, text, font);
    };
    tunerView.setNimName = [this](const std::string& name) { NimNameTxt->setText(QString::fromStdString(name)); };
    tuner_ = std::make_unique<frontend::TunerHandling>(*demod_, state_, *tunerControls_, std::move(tunerView));
    tuner_->SetInputControls(RgLNB, Rg22kHz);

    // The tuning inputs and the carrier search. The hooks into the measurement and expert areas stay empty
    // until those areas exist; the programme areas are made further down.
    tuningView_.memo = [this](const std::string& line) { Memo1Add(line); };
    tuningView_.windowShown = [this] { return windowShown_; };
    tuningView_.showFrequency = [this](const std::string& text) { displays_->Frequency(text); };
    tuningView_.showSymbolRate = [this](const std::string& text) { displays_->SymbolRate(text); };
    tuningView_.ChangeVideoCodec = [this] { selection_->ChangeVideoCodec(); };
    tuningView_.setProviderTxt = [this](const std::string& text) {
        selection_->ProviderTxt->setText(QString::fromStdString(text));
    };
    tuningView_.setProgramRcvTxt = [this](const std::string& text) {
        selection_->ProgramRcvTxt->setText(QString::fromStdString(text));
    };
    tuningView_.autoPidButtonOn = [this] { return programmeList_->AutoPIDbtn->Tag() == 1; };
    tuningView_.switchAutoPidButtonOn = [this] { programmeList_->AutoPIDbtn->SetTag(1); };
    tuningView_.ButtonGetPidSwitched = [this] { programmeList_->ButtonGetPidSwitched(); };
    tuningView_.focusAutoPidButton = [this] {
        if (PanelDecodage->isVisible())
            programmeList_->AutoPIDbtn->setFocus();
    };
    tuningView_.streamReaderLedOn = [this] { return programmeList_->LedGetTSthreadON->Tag() == 1; };
    tuningView_.lockLedOn = [this](frontend::LockLed led) {
        const frontend::RefreshControls& c = *refreshControls_;
        const widgets::ImageLed* lamp = nullptr;
        switch (led) {
        case frontend::LockLed::CarrierLock: lamp = c.LedCar_lock; break;
        case frontend::LockLed::TimingLock: lamp = c.LedTimingLock; break;
        case frontend::LockLed::DefinitiveLock: lamp = c.LedLockDefinitif; break;
        case frontend::LockLed::Fec: lamp = c.ledFEC; break;
        case frontend::LockLed::ViterbiOrLdpc: lamp = c.LedViterbiOuLDPC; break;
        }
        return frontend::LampOn(*lamp);
    };
    // The measurements and the decoder set-up, which the tuning reaches through its hooks.
    measurementView_.memo = tuningView_.memo;
    measurementView_.lockLedOn = tuningView_.lockLedOn;
    measurementView_.showRfLevel = [this](int dbm) { displays_->RfLevel(dbm); };
    measurementView_.showMer = [this](const std::string& text) { displays_->Mer(text); };
    measurementView_.noiseScope = [this](int value) {
        zScope3->SetChannel1(value);
        if (!zScope3->AutoPush())
            zScope3->Push();
    };
    measurementView_.soundTag = [this] { return BtnSound->Tag(); };
    measurementView_.setSoundTag = [this](int tag) { BtnSound->SetTag(tag); };
    measurementView_.ChangeDerotatorConfig = [this] { frontend::Run(tuningView_.ChangeDerotatorConfig); };
    measurements_ = std::make_unique<frontend::Measurements>(*demod_, state_, *measurementControls_, *searchControls_,
                                                             *tunerControls_, widgets::ProgramAudioOut(),
                                                             measurementView_);
    agcReferences_ = std::make_unique<frontend::AgcReferences>(*demod_, state_, *measurementControls_, *searchControls_,
                                                               displayGuard_);
    decoder_ = std::make_unique<frontend::DecoderSetup>(*demod_, state_, *searchControls_, *decoderControls_,
                                                        measurementView_, &displayGuard_);
    connect(BtnSound, &ImageSwitch::clicked, this, [this] { measurements_->btnSoundClick(); });
    tuningView_.Activate_modcod_Full = [this] { decoder_->Activate_modcod_Full(); };
    tuningView_.SetLDPCmode = [this] { decoder_->SetLDPCmode(); };
    tuningView_.StopLDPCmode = [this] { decoder_->StopLDPCmode(); };
    tuningView_.SetErrorTypeControl = [this] { measurements_->SetErrorTypeControl(); };
    tuningView_.AGC2RefBarChange = [this] { agcReferences_->setSTV0903AGC2Ref(); };
    dmdcfgmd_ = std::make_unique<frontend::DmdcfgmdPanel>(*demod_, *tuningControls_, tuningView_);
    carrierSearch_ = std::make_unique<frontend::CarrierSearch>(*demod_, state_, *tuningControls_, *searchControls_,
                                                               *tunerControls_->FplugChoiceRg, *dmdcfgmd_, tuningView_);
    tuningInputs_ = std::make_unique<frontend::TuningInputs>(*demod_, i2cMaster_->gpio, state_, *tuningControls_,
                                                             *searchControls_, *tunerControls_, *tuner_,
                                                             *carrierSearch_, *dmdcfgmd_, tuningView_);

    // The expert register panels, the carrier loop panel and the live displays, which the tuning, the
    // search, the decoder's correction bars and the refresh tick reach through their hooks.
    frontend::ExpertView expertView;
    expertView.memo = tuningView_.memo;
    expertView.zcWaveVolume2 = zcWaveVolume2;
    expert_ = std::make_unique<frontend::ExpertRegisters>(*demod_, state_, *expertControls_, *searchControls_,
                                                          displayGuard_, std::move(expertView));
    carrierLoop_ = std::make_unique<frontend::CarrierLoop>(*demod_, state_, *loopControls_, *searchControls_,
                                                           *decoderControls_, *carrierSearch_, displayGuard_,
                                                           tuningView_.memo);
    frontend::LiveView liveView;
    liveView.memo = tuningView_.memo;
    liveView.zcSpectrum1 = zcSpectrum1;
    liveView.zcSpectrum2 = zcSpectrum2;
    liveDisplays_ = std::make_unique<frontend::LiveDisplays>(*demod_, state_, *loopControls_, *searchControls_,
                                                             std::move(liveView));
    tuningView_.AfficheDerotatorConfig = [this] { carrierLoop_->AfficheDerotatorConfig(); };
    tuningView_.AfficheDerotCarrierOffsetInit = [this] { carrierLoop_->AfficheDerotCarrierOffsetInit(); };
    tuningView_.AfficheSymbolrateDeviationAndCarrierWidth = [this] {
        liveDisplays_->AfficheSymbolrateDeviationAndCarrierWidth();
    };
    tuningView_.ChangeDerotatorConfig = [this] { carrierLoop_->ChangeDerotatorConfig(); };
    tuningView_.RgDCoffsetCompClick = [this] { expert_->RgDCoffsetCompClick(); };

    // The frequency and symbol-rate presets drive the tuning entries and their handlers.
    PresetTuningView presetView;
    presetView.keepItChecked = [this] { return searchControls_->KeepItcheckbox->isChecked(); };
    presetView.setOffsetSign = [this](const std::string& sign) {
        tuningControls_->OffsetSignBtn->setText(QString::fromStdString(sign));
    };
    presetView.setLnbOffsetText = [this](const std::string& text) {
        tuningControls_->MskLNBOffset->SetText(QString::fromStdString(text));
    };
    presetView.setFrequencyText = [this](const std::string& text) {
        tuningControls_->mskFrequency->SetText(QString::fromStdString(text));
    };
    presetView.frequencyChange = [this] { tuningInputs_->mskFrequencyChange(); };
    presetView.setDoppler = [this](bool on) { searchControls_->DopplerCheckbox->setChecked(on); };
    presetView.setFplugItem = [this](int item) { tunerControls_->FplugChoiceRg->SetItemIndex(item); };
    presetView.lnbEnabled = [this] { return RgLNB->isEnabled(); };
    presetView.setLnbItem = [this](int item) { RgLNB->SetItemIndex(item); };
    presetView.setTone22kItem = [this](int item) { Rg22kHz->SetItemIndex(item); };
    presetView.readBackBandwidth = [this] { tuner_->ReadBackBandwidthByKind(); };
    presetView.setSymbolRateText = [this](const std::string& text) {
        tuningControls_->mskSymbolRate->SetText(QString::fromStdString(text));
    };
    presetView.symbolRateChange = [this] { tuningInputs_->mskSymbolRateChange(); };
    const PresetTuningView stationTuning = presetView; // a message and a memory write the same controls
    presets_ = std::make_unique<Presets>(state_, PanelCommandesTuner, OscarPanel, std::move(presetView));

    // The analysis' notes go to the programme list's memo.
    analysis_ = std::make_unique<stream::TsAnalysis>([this](const std::string& line) {
        if (programmeList_)
            programmeList_->Memo2Add(line);
    });
    StreamWindowHooks streamHooks;
    streamHooks.memo = [this](const std::string& line) { Memo1Add(line); };
    streamHooks.message = [this](const std::string& text) { ShowMessage(text); };
    streamHooks.analysisTimer = [this](bool on) {
        if (programmeList_)
            programmeList_->SetAnalysisTimer(on);
    };
    streamHooks.streamDeviceLost = [this] {
        if (lockTracking_)
            lockTracking_->ShowStreamDeviceLost();
    };
    streamControls_ = std::make_unique<StreamControls>(devices_, state_, *analysis_, PanelDecodage, std::move(streamHooks));
    BtnQuitter = new QPushButton(QStringLiteral("Quit"), PanelQuit);
    BtnQuitter->setObjectName("BtnQuitter");
    connect(BtnQuitter, &QPushButton::clicked, this, [this] { btnExitClick(); });

    // The playback graph's messages are the window's messages.
    stream::SetGraphMessageSink([this](const std::string& text) { ShowMessage(text); });
    ProgrammeSelectionView selectionView;
    selectionView.memo = [this](const std::string& line) { Memo1Add(line); };
    selection_ = std::make_unique<ProgrammeSelection>(state_, *analysis_, PanelDecodage, pnlVideo, std::move(selectionView));
    ProgrammeListView listView;
    listView.viterbiLockTag = [this] { return refreshControls_->LedViterbiOuLDPC->Tag(); };
    // The window's captions are the English ones whatever the [Language] text says, and its own texts
    // follow them: the list's count line and the "no video" caption are English (frenchTexts left empty).
    programmeList_ = std::make_unique<ProgrammeListArea>(state_, *analysis_, *selection_, PanelDecodage, PanelDecodage,
                                                         std::move(listView));

    // The constellation beside the scopes, and the carrier-offset trace on the settings panel.
    constellation_ = std::make_unique<frontend::Constellation>(*demod_, state_, PanelInstruments);
    offsetTrace_ = std::make_unique<frontend::OffsetTrace>(state_, PanelReglages, *TraceDerot,
                                                           *refreshControls_->ExpertOnOff,
                                                           *tuningControls_->FreqScanWidthRg);

    // The refresh tick: it reads the front end, pauses and resumes the stream reader, drives the programme
    // areas' lamps and codec radio and runs the measurements, the decoder's displays, the constellation and
    // the trace. The hooks into the expert areas stay empty until those areas exist.
    frontend::RefreshView& refresh = refreshView_;
    refresh.memo = [this](const std::string& line) { Memo1Add(line); };
    // English like the captions (frenchTexts left empty): "searching", not "recherche".
    readerControl_ = std::make_unique<ReaderControl>(streamControls_->Outputs());
    refresh.reader = readerControl_.get();
    refresh.frontEndLost = [this] { return devices_.Loss.Lost('A'); };
    // A device of the bridge gone: its line, from whichever thread noticed, on the main thread, and the
    // lamps go dark (the tick no longer reads what would put them out).
    devices_.Loss.SetNotice([this](const std::string& line) {
        QMetaObject::invokeMethod(this, [this, line] { ShowDeviceLoss(line); }, Qt::QueuedConnection);
    });
    refresh.LedGetTSthreadON = programmeList_->LedGetTSthreadON;
    refresh.ChoixCodecVideo = selection_->ChoixCodecVideo;
    refresh.RgFormat = selection_->RgFormat;
    refresh.zScope1 = zScope1;
    refresh.graphBuilt = [this] { return selection_->GraphBuilt(); };
    refresh.pictureShown = [this] { return pnlVideo->HasPicture(); };
    refresh.ResizeVideo = [](int& width, int& height) { stream::ResizeVideo(width, height, true); };
    refresh.windowPosition = [this](int& top, int& left) {
        top = y();
        left = x();
    };
    refresh.extraPanelVisible = [this] { return ExtraPanel->isVisible(); };
    refresh.settingsPanelShowing = [this] { return PanelReglages->isVisible(); };
    refresh.AfficheRFlevelSTV0903 = [this] { measurements_->AfficheRFlevelSTV0903(); };
    refresh.AfficheMER = [this] { measurements_->AfficheMER(); };
    refresh.AfficheNoise = [this] { measurements_->AfficheNoise(); };
    refresh.AfficheVber = [this] { measurements_->AfficheVber(); };
    refresh.AfficheErreurs = [this] { measurements_->AfficheErreurs(); };
    refresh.CnToneTick = [this] { measurements_->SoundTick(); };
    refresh.AfficheFec = [this] { decoder_->AfficheFec(); };
    refresh.AfficheAndOptimiseModCod = [this] { decoder_->AfficheAndOptimiseModCod(); };
    refresh.suspendConstellation = [this] { constellation_->Suspend(); };
    refresh.resumeConstellation = [this] { constellation_->Resume(); };
    refresh.traceInitialised = [this] { return offsetTrace_->TraceInitialised(); };
    refresh.InitTraceDerot = [this] { offsetTrace_->InitTraceDerot(); };
    refresh.dessineTraceDerot = [this] { offsetTrace_->dessineTraceDerot(); };
    refresh.AfficheTimingLock = [this] { liveDisplays_->AfficheTimingLock(); };
    refresh.AfficheEqualizer = [this] { liveDisplays_->AfficheEqualizer(); };
    refresh.getIQswapState = [this] { expert_->getIQswapState(); };
    lockTracking_ = std::make_unique<frontend::LockTracking>(*demod_, state_, *tuningControls_, *searchControls_,
                                                             *refreshControls_, *carrierSearch_, *tuningInputs_,
                                                             tuningView_, refreshView_);
    refreshTick_ = std::make_unique<frontend::RefreshTick>(*demod_, i2cMaster_->gpio, state_, *tuningControls_,
                                                           *searchControls_, *refreshControls_, *tuner_,
                                                           *lockTracking_, tuningView_, refreshView_);

    // The reception reports read what the front-end areas show.
    ReportSources sources;
    sources.mskFrequency = tuningControls_->mskFrequency;
    sources.BaseBandGainTxt = tunerControls_->BaseBandGainTxt;
    sources.StAGC1Unit = measurementControls_->StAGC1Unit;
    sources.MeterLevel1 = measurementControls_->MeterLevel1;
    sources.StNoise = measurementControls_->StNoise;
    sources.DVBmodeRg = searchControls_->DVBmodeRg;
    sources.DemodStateTxt = searchControls_->DemodStateTxt;
    sources.GgVber = searchControls_->GgVber;
    sources.NbErr1Txt = measurementControls_->NbErr1Txt;
    sources.NbErr2Txt = measurementControls_->NbErr2Txt;
    sources.NbErr3Txt = searchControls_->NbErr3Txt;
    sources.FecTxt = searchControls_->FecTxt;
    sources.LedCar_lock = refreshControls_->LedCar_lock;
    sources.LedTimingLock = refreshControls_->LedTimingLock;
    sources.zLedTSdataStatus = refreshControls_->zLedTSdataStatus;
    reports_ = std::make_unique<ReceptionReports>(state_, PanelReglages, sources,
                                                  [this](const std::string& line) { Memo1Add(line); });
    // Its report fields become settings through the expert panels' handlers.
    expert_->BindReportFields(reports_->DirAntenne, reports_->GainAntenne, reports_->GainPreampli);

    // The picture reports read the programme and video controls and share the reports' switch and counters.
    PictureSources pictureSources;
    pictureSources.ProgramRcvTxt = selection_->ProgramRcvTxt;
    pictureSources.InfoProgramTxt = searchControls_->InfoProgramTxt;
    pictureSources.largeurTxt = refreshControls_->largeurTxt;
    pictureSources.hauteurTxt = refreshControls_->hauteurTxt;
    pictureSources.RgFormat = selection_->RgFormat;
    pictureSources.mskVideoPid = selection_->mskVideoPid;
    pictureSources.ChoixCodecVideo = selection_->ChoixCodecVideo;
    pictureSources.LedBytesReceived = refreshControls_->LedBytesReceived;
    pictureSources.graphBuilt = [this] { return selection_->GraphBuilt(); };
    pictureSources.WebOnOffBtn = reports_->WebOnOffBtn;
    pictureSources.NbWebErrTxt = reports_->NbWebErrTxt;
    pictureSources.TxtErrorNumber = reports_->TxtErrorNumber;
    pictureSources.ClickPhoto = refreshControls_->ClickPhoto;
    pictures_ = std::make_unique<PictureReports>(state_, ExtraPanel, PanelCommandesTuner->parentWidget(),
                                                 std::move(pictureSources),
                                                 [this](const std::string& line) { Memo1Add(line); });
    TimerPhoto = pictures_->TimerPhoto;

    // The configuration messages on the settings panel and the memories on the tuner panel, which write the
    // tuning, search, tuner and programme controls through their handlers.
    const StationWindowControls stationControls{state_, *tuningControls_, *searchControls_, *refreshControls_,
                                                *selection_, *programmeList_, *tunerControls_->FplugChoiceRg};
    const StationView stationView =
        MakeStationView(stationControls, stationTuning, [this](const std::string& line) { Memo1Add(line); });
    StationMessagesView messagesView;
    messagesView.memo = [this](const std::string& line) { Memo1Add(line); };
    messagesView.selectBlindMode = [this] { searchControls_->Select2ModRg->SetItemIndex(0); };
    messages_ = std::make_unique<StationMessages>(state_, PanelReglages, stationView, std::move(messagesView));
    tuningView_.clearMemoStation = [this] {
        if (messages_)
            messages_->ClearMemoStation();
    };
    memories_ = std::make_unique<Memories>(
        PanelCommandesTuner, [stationControls] { return TakeSoloSnapshot(stationControls); },
        MakeSoloRecallView(stationControls, messages_->Station()));

    io_.memo = [this](const std::string& line) { Memo1Add(line); };
    io_.message = [this](const std::string& text) { ShowMessage(text); };
    io_.repaint = [this]() {
        if (Memo1)
            Memo1->repaint();
    };

    // The window's arrangement: the display modes, the keys, the floating panels, the texts; then every
    // control to its place.
    layout::WindowPanels panels{this,          PanelCommandesTuner, PanelReglages, CadreEcran, pnlVideo,
                                PanelDecodage, PanelInstruments,    PanelQuit,     ExtraPanel, OscarPanel,
                                PanelMemo1,    LicensePanel,        PanelDebug};
    layout::WindowLayoutControls layoutControls;
    layoutControls.RgFormat = selection_->RgFormat;
    layoutControls.FormatTxt = refreshControls_->FormatTxt;
    layoutControls.largeurTxt = refreshControls_->largeurTxt;
    layoutControls.hauteurTxt = refreshControls_->hauteurTxt;
    layoutControls.ExpertOnOff = refreshControls_->ExpertOnOff;
    layout::WindowLayoutView layoutView;
    layoutView.dessineTraceDerot = [this] { frontend::Run(refreshView_.dessineTraceDerot); };
    layoutView.resetTraceCounter = [this] { refreshTick_->ResetTraceCounter(); };
    layoutView.graphBuilt = [this] { return selection_->GraphBuilt(); };
    layoutView.ResizeVideo = [] {
        int width = 0;
        int height = 0;
        stream::ResizeVideo(width, height, true);
    };
    layout_ = std::make_unique<layout::WindowLayout>(state_, panels, layoutControls, std::move(layoutView));
    layout_->AddPausedTimer(&refreshTick_->tmrUpdate);
    layout_->AddPausedTimer(&constellation_->TmrConstell);
    setWindowTitle(QString::fromUtf8(layout::DesignedTitle));
    layout::ApplyPlacements(this);
    // The log as wide as its rules of 70 "x" need on one line, with its frame, margins and scroll bar.
    const int ruleWidth = Memo1->fontMetrics().horizontalAdvance(QString(70, QLatin1Char('x'))) +
                          Memo1->verticalScrollBar()->sizeHint().width() + 2 * Memo1->frameWidth() +
                          2 * int(Memo1->document()->documentMargin()) + 2 * PanelMemo1->frameWidth() + 8;
    PanelMemo1->resize(std::max(PanelMemo1->width(), ruleWidth), PanelMemo1->height());
    // The video panel under every panel but the settings panel, whose frame it fills in the expert view.
    pnlVideo->lower();
    PanelReglages->lower();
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
    QMessageBox::information(isVisible() ? this : nullptr, QStringLiteral("ondrel"), QString::fromStdString(text));
}

bool MainWindow::FormCreate()
{
    // 1. Configuration file name.
    const ConfigFileChoice choice = ChooseConfigFile(parameters_);
    configFileName_ = choice.fileName;
    if (choice.message)
        ShowMessage(*choice.message);

    // 2. Window placement and start values.
    move(0, 0);
    resize(PanelCommandesTuner->width() + PanelReglages->width() + PanelDecodage->width() + 16,
           PanelDecodage->height() + PanelInstruments->height() + 40);
    programDirectory_ = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString();
    pictureDirectory_ = programDirectory_.string() + "/";
    pictures_->SetDirectories(programDirectory_, pictureDirectory_);

    // 3. The log starts.
    Memo1->clear();
    Memo1Add(Rule('x', 70));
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
    configRead_ = FullInitialisation(state_, devices_, programDirectory_, configFileName_, view);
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

    // 16. The playback graph, with the build's plugin folder before GStreamer's own path.
    std::string playbackError;
    if (!stream::InitPlayback(PlaybackPluginFolder(), &playbackError))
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

void MainWindow::ApplyConfiguredCaptions()
{
    // The window title and the English captions, then the captions of the file: the preset buttons and the
    // station's texts.
    layout_->ShowCallSign(configRead_.Step4Captions.OM_ID);
    layout_->LangueChangeGB(state_.NimKind);
    for (const auto& [name, text] : configRead_.Step4Captions.captions) {
        presets_->SetCaption(name, text);
        reports_->SetCaption(name, text);
    }
}

void MainWindow::ApplyConfiguredSwitches()
{
    // In the file's order, each with its log lines in place: the stream outputs' crossing, the search
    // switches, the web and recording switches, the stream error bit, the expert view, the position (set by
    // the read) and the video mode, whose zoom radio lays the window out when its item moves.
    const ConfigStep7Switches& step = configRead_.Step7Switches;
    ApplyConfiguredTsCrossing();
    ApplyConfiguredSearchSwitches();
    if (step.WebOn)
        pictures_->ApplyConfiguredChoixImage(step.ChoixImageIndex);
    reports_->ApplyWebSwitch(step.WebOn);
    streamControls_->Outputs().SetRecordSwitch(step.RecordOn);
    streamControls_->Outputs().imgRecordClick();
    for (const std::string& line : step.tsErrorBitMemo)
        Memo1Add(line);
    ApplyConfiguredTsErrorBit();
    refreshControls_->ExpertOnOff->SetTag(step.ExpertOn ? 1 : 0);
    for (const std::string& line : step.positionMemo)
        Memo1Add(line);
    if (step.videoMode)
        layout_->RgAffichage->SetItemIndex(step.videoMode->RgAffichageIndex);
}

void MainWindow::ApplyConfiguredBasebandGain()
{
    const ConfigStep11BasebandGain& gain = configRead_.Step11BasebandGain;
    if (gain.apply) {
        tunerControls_->CboxBBgain->SetChecked(gain.CboxBBgainChecked);
        if (gain.TbarBaseBandGainPosition) {
            tunerControls_->TbarBaseBandGain->SetPosition(*gain.TbarBaseBandGainPosition);
            switch (gain.setter) {
            case BasebandGainSetter::STV6110: tuner_->setSTV6110BaseBandGain(); break;
            case BasebandGainSetter::STB6100: tuner_->setSTB6100BaseBandGain(); break;
            case BasebandGainSetter::STV6111: tuner_->setSTV6111BaseBandGain(); break;
            case BasebandGainSetter::STV6120: tuner_->setSTV6120BaseBandGain(); break;
            case BasebandGainSetter::None: break;
            }
            if (gain.thenSetTScroise)
                expert_->SetTScroise();
        }
    }
    if (gain.disableCboxBBgain) {
        tunerControls_->CboxBBgain->SetChecked(false);
        tunerControls_->CboxBBgain->setEnabled(false);
    }
}

void MainWindow::ApplyConfiguredSearchSwitches()
{
    // Each box or radio that changes runs its handler: the symbol rate entry again, a search start.
    const ConfigStep7Switches& step = configRead_.Step7Switches;
    for (QCheckBox* box : {tuningControls_->autoPllCorrQPSK, tuningControls_->AutoPllCorrQPSK2,
                           tuningControls_->Autopllcorr8PSK, tuningControls_->AutopllcorrAPSK})
        box->setChecked(step.PllCorrectionOn);
    tuningControls_->WideSRScan->setChecked(step.WideSRScan);
    tuningControls_->RgSRfix->SetItemIndex(step.RgSRfixIndex);
}

void MainWindow::ApplyConfiguredModes()
{
    const ConfigStep8Modes& step = configRead_.Step8Modes;
    for (const int index : step.Select2ModRgIndices)
        searchControls_->Select2ModRg->SetItemIndex(index);
    for (const int index : step.DVBmodeRgIndices)
        searchControls_->DVBmodeRg->SetItemIndex(index);
    messages_->AutoMsgConfigChk->SetChecked(step.AutoMsgConfigChk);
    if (step.EnableRgLNB)
        RgLNB->SetEnabled(true);
}

void MainWindow::ApplyConfiguredSymbolRate()
{
    if (!configRead_.Step12SymbolRate)
        return;
    const ConfigStep12SymbolRate& step = *configRead_.Step12SymbolRate;
    tuningControls_->mskSymbolRate->SetText(QString::fromStdString(step.mskSymbolRateText));
    tuningControls_->LowSRcheck->setChecked(step.LowSRcheck);
    tuningInputs_->LowSRonoff();
}

void MainWindow::ApplyConfiguredTsCrossing()
{
    expertControls_->TScroiseBtn->SetSwitchOn(configRead_.Step7Switches.TScroiseOn);
    expert_->SetTScroise();
}

void MainWindow::ApplyConfiguredTsErrorBit()
{
    const ConfigStep7Switches& step = configRead_.Step7Switches;
    if (!step.RgTSerrorBitIndex)
        return; // a bad value: logged by the read, the bit stays
    // A new item runs the handler; the item already shown is written once all the same.
    if (expertControls_->RgTSerrorBit->ItemIndex() != *step.RgTSerrorBitIndex)
        expertControls_->RgTSerrorBit->SetItemIndex(*step.RgTSerrorBitIndex);
    else
        expert_->RgTSerrorBitClick();
}

void MainWindow::ApplyConfiguredDecoder()
{
    carrierSearch_->DVBmodeRgClick();
    // The read-backs of the expert panels.
    expert_->getViterbiConfig();
    expert_->getSTV0903AGC1betaAndPWM();
    agcReferences_->getSTV0903AGC1Ref();
    expert_->getSTV0903AGC2Coef();
    expert_->getAGC1Speed();
    expert_->getIQCompensationState();
    expert_->AfficheIQmode();
    carrierLoop_->GetSFRInit();
    carrierLoop_->GetSFRUp();
    carrierLoop_->GetSFRLow();
    carrierLoop_->GetCFRInc();
    expert_->GetKDIV78();
    expert_->GetVTH78();
    // A new configuration starts from a cold start.
    state_.ColdStartLockSeen = false;
    state_.WarmStartFlag = false;
    tuningInputs_->ShowMasterClock();
    if (state_.BoardEdition.Pro)
        tuner_->FplugChoiceRgClick();
}

void MainWindow::InitTunersOfKind()
{
    tuner_->SetGainBarByKind();
    tuner_->InitTunerByKind();
    agcReferences_->SetUpForKind(); // the push-pull box and the AGC1 reference of the kind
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
    bool Pause(uint32_t micros) override { return WaitMicroseconds(micros); }
    void StopTimers() override
    {
        w_.layout_->ShutDownBegun(); // no title-bar release starts a timer again
        w_.programmeList_->TmrAnalyseDVB->stop();
        w_.refreshTick_->Stop();
        w_.constellation_->Stop(); // TmrConstell
        w_.messages_->Stop();      // TimerSendMessage, and the listener: no message is taken any more
    }
    bool StopReader(bool exitButton) override { return outputs().StopGetTSThread(exitButton); }
    void ClearAnalysisReset() override { w_.analysis_->AnalysisResetRequest = 0; }
    void FreeGraph() override { stream::FreeDirectShowGraph(); }
    void ReleaseUdp() override { outputs().ReleaseUdp(); }
    void CloseRecording() override { outputs().CloseRecordingForExit(); }
    void SwitchesOff(bool clearUdpOutput) override
    {
        if (w_.TimerPhoto)
            w_.TimerPhoto->stop();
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
