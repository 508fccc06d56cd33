#pragma once
// The stream outputs on the receiver window: the UDP and recording switches (two-picture images whose
// Tag is their state), the UDP and recording lamps, and the draining of the stream reader's mailbox on
// the event loop. The behaviour lives in stream::StreamOutputs; this file gives it its Qt controls.
#include "image_switch.h"

#include "receiver/receiver_state.h"

#include "hardware/bridge_devices.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/reader/stream_outputs.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace ondrel::app {

// What the window provides. All run on the main thread.
struct StreamWindowHooks {
    std::function<void(const std::string&)> memo;    // one line to Memo1
    std::function<void(const std::string&)> message; // a modal message
    std::function<void(bool)> analysisTimer;         // TmrAnalyseDVB enabled or not
    // The stream device has gone: zLedTSdataStatus black, and LedTSDataPresent toggled off when it is on.
    std::function<void()> streamDeviceLost;
};

class StreamControls final : public QObject {
    Q_OBJECT
public:
    // The switches and lamps are made as children of `panel`; the window places them. The settings are
    // the state's ConfigSettings unless the options name others. Built on the main thread.
    StreamControls(hw::BridgeDevices& devices, receiver::ReceiverState& state, stream::TsAnalysis& analysis, QWidget* panel,
                   StreamWindowHooks hooks, stream::StreamOutputsOptions options = stream::StreamOutputsOptions());
    // Ends the reader (serving its calls) when one is left.
    ~StreamControls() override;

    stream::StreamOutputs& Outputs() { return *outputs_; }
    const stream::StreamOutputs& Outputs() const { return *outputs_; }

    ImageSwitch* UDPOnOff = nullptr;
    ImageSwitch* RecordOnOffBtn = nullptr;
    ImageLed* LedUDP = nullptr;
    ImageLed* LedRecord = nullptr;

    // Runs the reader's queued calls; also run by the event loop whenever one is queued.
    void DrainMailbox();

private:
    QTimer drainTimer_;
    std::unique_ptr<stream::StreamOutputs> outputs_;
};

} // namespace ondrel::app
