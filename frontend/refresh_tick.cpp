#include "frontend/refresh_tick.h"

#include "frontend/nim_kinds.h"

#include "hardware/clock.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "widgets/scope.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cmath>
#include <cstdio>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

constexpr int Tone22kTs = 2; // Rg22kHz's "TS" item

QString Printf(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromLatin1(text);
}

} // namespace

RefreshTick::RefreshTick(hw::Demod& demod, hw::Gpio& gpio, receiver::ReceiverState& state, TuningControls& tuning,
                         SearchControls& search, RefreshControls& controls, TunerHandling& tuner, LockTracking& lock,
                         const TuningView& tuningView, const RefreshView& view, TickDisplays& displays)
    : demod_(demod), gpio_(gpio), state_(state), tuning_(tuning), search_(search), c_(controls), tuner_(tuner),
      lock_(lock), tuningView_(tuningView), view_(view), displays_(displays)
{
    tmrUpdate.setObjectName("tmrUpdate");
    tmrUpdate.setInterval(IntervalMs);
    QObject::connect(&tmrUpdate, &QTimer::timeout, [this] { AfficheMesures(); });
    oscilloScale_ = QObject::connect(c_.CBoxOscilloScale, &QCheckBox::toggled, [this](bool) { setOscilloScale(); });
}

RefreshTick::~RefreshTick() { QObject::disconnect(oscilloScale_); }

void RefreshTick::Start()
{
    if (!stopped_)
        tmrUpdate.start();
}

void RefreshTick::Stop()
{
    stopped_ = true;
    tmrUpdate.stop();
}

void RefreshTick::AfficheMesures()
{
    if (inTick_ || stopped_)
        return;
    if (Ask(view_.frontEndLost, false)) {
        uint8_t identity = 0;
        if (!demod_.Read(reg::MID, identity) || Ask(view_.frontEndLost, false))
            return; // still gone: nothing else is read, nothing is logged
    }
    inTick_ = true;
    // 1. The constellation waits for the end of the tick, which always comes (14).
    state_.ConstellDrawPending = true;
    displays_.suspendConstellation();
    struct End {
        RefreshTick& tick;
        ~End()
        {
            tick.state_.ConstellDrawPending = false;
            tick.displays_.resumeConstellation();
            tick.inTick_ = false;
        }
    } end{*this};

    using Step = void (RefreshTick::*)();
    static constexpr std::array<Step, 16> steps = {
        &RefreshTick::SaveWindowPosition,
        &RefreshTick::DetectFormat,
        &RefreshTick::ReadLnaRegisters,
        // 5. In this order: RF level, carrier lock level, demodulator lock, stream lock, carrier offset;
        // the symbol-rate deviation, timing lock, MER, noise, BER and error counters follow in
        // CarrierDeviation.
        &RefreshTick::CarrierLockLevel,
        &RefreshTick::DemodStatus,
        &RefreshTick::TsStatus,
        &RefreshTick::CarrierDeviation,
        &RefreshTick::IqPower,
        &RefreshTick::ExtraDisplays,
        &RefreshTick::CnTone,
        &RefreshTick::StreamReaderLamp,
        &RefreshTick::UdpForwarding,
        &RefreshTick::CycleTimeStep,
        &RefreshTick::StreamRate,
        &RefreshTick::OffsetTrace,
        &RefreshTick::Compensations,
    };
    for (const Step step : steps) {
        // A step's message box may have let the shut-down begin.
        if (stopped_)
            return;
        (this->*step)();
    }
}

void RefreshTick::SaveWindowPosition()
{
    if ((state_.DisplayMode == 0 || state_.DisplayMode == 4 || c_.ExpertOnOff->Tag() == 1) && view_.windowPosition) {
        int top = state_.SavedWindowTop;
        int left = state_.SavedWindowLeft;
        view_.windowPosition(top, left);
        state_.SavedWindowTop = top;
        state_.SavedWindowLeft = left;
    }
}

void RefreshTick::DetectFormat()
{
    // Only until the aspect is found, from the picture the video panel got last.
    if (c_.FormatTxt->text() != "?" || !Ask(view_.pictureShown, false) || !Ask(view_.graphBuilt, false) ||
        !view_.ResizeVideo)
        return;
    int width = 0;
    int height = 0;
    view_.ResizeVideo(width, height);
    if (!IsPictureSize(width, height))
        return; // still "?": the radio, the sizes shown and the layout keep the last format
    const PictureFormat format = DetectPictureFormat(width, height);
    c_.largeurTxt->setText(QString::number(format.width));
    c_.hauteurTxt->setText(QString::number(format.height));
    c_.FormatTxt->setText(QString::fromStdString(format.text));
    if (view_.RgFormat)
        view_.RgFormat->SetItemIndex(format.item);
    state_.DetectedFormatText = format.text;
    state_.DetectedFormatIndex = static_cast<uint32_t>(format.item);
}

void RefreshTick::ReadLnaRegisters()
{
    if (state_.NimKind == 6)
        tuner_.ReadLNAregisters();
}

void RefreshTick::CarrierLockLevel()
{
    displays_.AfficheRFlevelSTV0903();
    lock_.AfficheCarrierLockSTV0903();
}

void RefreshTick::DemodStatus() { lock_.AfficheDemodStatus(); }

void RefreshTick::TsStatus() { lock_.AfficheTSStatus(); }

void RefreshTick::CarrierDeviation()
{
    lock_.AfficheCarrierDeviation();
    Run(tuningView_.AfficheSymbolrateDeviationAndCarrierWidth);
    displays_.AfficheTimingLock();
    displays_.AfficheMER();
    displays_.AfficheNoise();
    displays_.AfficheVber();
    displays_.AfficheErreurs();
}

void RefreshTick::IqPower()
{
    uint8_t i = 0;
    uint8_t q = 0;
    if (!hw::ReadIqPower(demod_, i, q))
        return;
    c_.IValTxt->setText(QString::number(i));
    c_.QvalTxt->setText(QString::number(q));
    if (widgets::TzScope* scope = view_.zScope1) {
        scope->SetChannel1(i);
        scope->SetChannel2(q);
        if (!scope->AutoPush())
            scope->Push();
    }
}

void RefreshTick::ExtraDisplays()
{
    if (!Ask(view_.extraPanelVisible, false))
        return;
    displays_.AfficheEqualizer();
    displays_.getIQswapState();
}

void RefreshTick::CnTone()
{
    displays_.CnToneTick();
}

uint16_t RefreshTick::ToneRegister() const
{
    if (state_.NimKind < 5)
        return reg::DISTXCTL;
    // The input in use: on the Pro2 edition the radio's caption names it, input B's tone is path 1's.
    const bool inputB = state_.BoardEdition.Pro2 && tuning_.Rg22kHz->Caption() == "B_22kHz";
    return inputB ? reg::P1_DISTXCFG : reg::P2_DISTXCFG;
}

void RefreshTick::StreamReaderLamp()
{
    widgets::ImageLed* lamp = view_.LedGetTSthreadON;
    if (!lamp)
        return;
    const bool tsMode = tuning_.Rg22kHz->ItemIndex() == Tone22kTs;
    if (state_.TsThreadRunning && !LampOn(*lamp)) {
        ChangeCouleurLedCyan(*lamp);
        gpio_.WriteTsLeds(false, true);
        if (tsMode)
            demod_.Write(ToneRegister(), 0); // the tone on while the reader runs
    } else if (!state_.TsThreadRunning && LampOn(*lamp)) {
        ChangeCouleurLedCyan(*lamp);
        search_.ByteReceivedTxt->setText("000 kb/s");
        gpio_.WriteTsLeds(false, false);
        if (tsMode)
            demod_.Write(ToneRegister(), 2);
    }
}

void RefreshTick::UdpForwarding() { displays_.ShowUdpForwarding(); }

void RefreshTick::CycleTimeStep()
{
    const uint32_t now = TickCountMs();
    deltaMs_ = now - previousTick_; // the count wraps like a 32-bit tick count
    previousTick_ = now;
    if (const std::optional<std::string> text = cycle_.add(deltaMs_))
        c_.DeltaAfficheTimeTxt->setText(QString::fromStdString(*text));
}

StreamCarrier RefreshTick::Carrier() const
{
    StreamCarrier carrier;
    carrier.symbolRate = state_.FoundSymbolRate != 0 ? state_.FoundSymbolRate : state_.SymbolRate;
    carrier.mode = state_.DemodLockMode;
    carrier.codeKnown = LampOn(*c_.ledFEC);
    carrier.modcod = state_.Modcod;
    carrier.frame = state_.ModcodFrame;
    carrier.dvbsCode = state_.DvbSCodeRate;
    return carrier;
}

std::optional<uint64_t> RefreshTick::ArrivedBytes()
{
    uint64_t total = 0;
    const std::optional<uint64_t> previous = previousArrived_;
    previousArrived_.reset();
    if (!view_.streamBytesArrived || !view_.streamBytesArrived(total))
        return std::nullopt;
    previousArrived_ = total;
    // A channel opened again counts from 0: that tick says nothing.
    if (!previous || total < *previous)
        return std::nullopt;
    return total - *previous;
}

void RefreshTick::StreamRate()
{
    const uint32_t total = state_.TsBytesTotal;
    const uint32_t deltaBytes = total - previousBytes_; // a running total: right across its wrap
    previousBytes_ = total;
    // The bytes lamp looks at what reached the channel too: a reader held up is no stopped stream.
    const std::optional<uint64_t> arrived = ArrivedBytes();
    const StreamRateWatch::Step step = rate_.tick(deltaMs_, deltaBytes, arrived.value_or(deltaBytes),
                                                  LampOn(*c_.LedBytesReceived), SilenceWindowMs(Carrier(), IntervalMs));
    if (step.text)
        search_.ByteReceivedTxt->setText(QString::fromStdString(*step.text));
    switch (step.lamp) {
    case BytesLamp::SwitchOn:
        ChangeCouleurLedCyan(*c_.LedBytesReceived);
        c_.ClickPhoto->setEnabled(true);
        break;
    case BytesLamp::SwitchOff:
        ChangeCouleurLedCyan(*c_.LedBytesReceived);
        c_.ClickPhoto->setEnabled(false);
        // The reader runs and the stream is locked, yet no bytes came for the carrier's window: the
        // decoding is rebuilt once per fall, and only over a graph that was built (a build that keeps
        // failing is not retried here).
        if (view_.LedGetTSthreadON && LampOn(*view_.LedGetTSthreadON) && LampOn(*c_.LedTSDataPresent) &&
            Ask(view_.graphBuilt, false))
            BounceCodec();
        break;
    case BytesLamp::Keep: break;
    }
}

void RefreshTick::BounceCodec()
{
    widgets::RadioGroup* codec = view_.ChoixCodecVideo;
    if (!codec)
        return;
    const int item = codec->ItemIndex();
    if (item < 0 || item > 2)
        return;
    codec->SetItemIndex(CodecBounceItem(item));
    // The graph built for the other codec settles (100 ms at most) before the codec goes back.
    constexpr int64_t SettleMicros = 100'000;
    if (view_.awaitGraphSettled)
        view_.awaitGraphSettled(SettleMicros);
    else
        WaitMicroseconds(SettleMicros);
    if (!stopped_)
        codec->SetItemIndex(item);
}

void RefreshTick::OffsetTrace()
{
    if (!Ask(view_.settingsPanelShowing, false))
        return;
    if (!displays_.traceInitialised())
        displays_.InitTraceDerot();
    const bool readerRuns = view_.LedGetTSthreadON && LampOn(*view_.LedGetTSthreadON);
    if (trace_.tick(readerRuns))
        displays_.dessineTraceDerot();
}

void RefreshTick::Compensations()
{
    if (!Ask(view_.extraPanelVisible, false))
        return;
    int32_t i = 0;
    int32_t q = 0;
    if (!hw::ReadDcOffsets(demod_, i, q))
        return;
    c_.StIDCoffsetStatus->setText(QString::number(i) + " ");
    c_.StQDCOffsetStatus->setText(QString::number(q) + " ");
    uint8_t amplitude = 0;
    if (!hw::ReadAgc1Amplitude(demod_, amplitude))
        return;
    c_.StIQComp->setText(Printf("%.2f ", amplitude / 128.0));
    uint8_t quadrature = 0;
    if (!hw::ReadAgc1Quadrature(demod_, quadrature))
        return;
    c_.StIQQuadra->setText(Printf("%.2f ", quadrature / 128.0));
}

void RefreshTick::setOscilloScale()
{
    widgets::TzScope* scope = view_.zScope1;
    if (!scope)
        return;
    const bool fine = c_.CBoxOscilloScale->isChecked();
    scope->SetMax(fine ? 128 : 256);
    scope->SetGridYstep(fine ? 13 : 25);
}

} // namespace ondrel::frontend
