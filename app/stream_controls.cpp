#include "stream_controls.h"

namespace ondrel::app {

namespace {

// A backstop for the queued drain that every queued call asks for.
constexpr int DrainIntervalMs = 50;

} // namespace

StreamControls::StreamControls(hw::BridgeDevices& devices, receiver::ReceiverState& state, stream::TsAnalysis& analysis,
                               QWidget* panel, StreamWindowHooks hooks, stream::StreamOutputsOptions options)
    : UDPOnOff(new ImageSwitch(panel, "UDPOnOff")), RecordOnOffBtn(new ImageSwitch(panel, "RecordOnOffBtn")),
      LedUDP(new ImageLed(panel, "LedUDP")), LedRecord(new ImageLed(panel, "LedRecord"))
{
    stream::StreamOutputsView view;
    view.UDPOnOff = UDPOnOff;
    view.RecordOnOffBtn = RecordOnOffBtn;
    view.LedUDP = LedUDP;
    view.LedRecord = LedRecord;
    view.memo = std::move(hooks.memo);
    view.message = std::move(hooks.message);
    view.analysisTimer = std::move(hooks.analysisTimer);
    view.streamDeviceLost = std::move(hooks.streamDeviceLost);
    if (!options.settings.get)
        options.settings.get = [&state](const std::string& key) { return state.ConfigSettings.get(key); };
    if (!options.settings.set)
        options.settings.set = [&state](const std::string& key, const std::string& value) {
            state.ConfigSettings.set(key, value);
        };
    outputs_ = std::make_unique<stream::StreamOutputs>(devices, state, analysis, std::move(view), std::move(options));

    connect(UDPOnOff, &ImageSwitch::clicked, this, [this] { outputs_->UDPswitch(); });
    connect(RecordOnOffBtn, &ImageSwitch::clicked, this, [this] { outputs_->RecordOnOffBtnDblClick(); });

    // A queued call asks the event loop for a drain at once; the timer is a backstop.
    outputs_->Mailbox().SetNotify(
        [this] { QMetaObject::invokeMethod(this, &StreamControls::DrainMailbox, Qt::QueuedConnection); });
    drainTimer_.setInterval(DrainIntervalMs);
    connect(&drainTimer_, &QTimer::timeout, this, &StreamControls::DrainMailbox);
    drainTimer_.start();
}

StreamControls::~StreamControls()
{
    drainTimer_.stop();
    // The reader's last calls are served by the wait for its end, not by the event loop.
    outputs_->Mailbox().SetNotify(nullptr);
    outputs_.reset();
}

void StreamControls::DrainMailbox() { outputs_->Mailbox().Drain(); }

} // namespace ondrel::app
