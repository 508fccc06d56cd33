#pragma once
// The main-thread side of the stream reader and its outputs: the reader's creation and replacement, the
// UDP sender set-up, the UDP and recording switches, and the main-thread operations the reader asks for
// (through the mailbox, which the window drains). Plain C++: the window hands in its controls and log
// through StreamOutputsView.
#include "receiver/receiver_state.h"
#include "hardware/bridge_devices.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/reader/get_ts_thread.h"
#include "stream/reader/graph_feed.h"
#include "stream/reader/main_thread_mailbox.h"
#include "stream/reader/recording_output.h"
#include "stream/reader/ts_reader.h"
#include "stream/reader/udp_sender.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::stream {

// A two-picture switch or lamp of the window: its state is its Tag (0 off, 1 on).
class TagControl {
public:
    virtual ~TagControl() = default;
    virtual int Tag() const = 0;
    // Sets the Tag and shows the picture that goes with it.
    virtual void SetTag(int tag) = 0;
};

// What the window lends the stream outputs. Everything here is used on the main thread only.
struct StreamOutputsView {
    TagControl* UDPOnOff = nullptr;       // the UDP switch
    TagControl* RecordOnOffBtn = nullptr; // the recording switch
    TagControl* LedUDP = nullptr;         // lamp: the UDP sender is connected and its datagrams leave
    TagControl* LedRecord = nullptr;      // lamp: recording asked
    std::function<void(const std::string&)> memo;    // one line to Memo1
    std::function<void(const std::string&)> message; // a modal message
    std::function<void(bool)> analysisTimer;         // TmrAnalyseDVB enabled or not
    // The stream device has gone: zLedTSdataStatus black, and LedTSDataPresent toggled off when it is on.
    std::function<void()> streamDeviceLost;
};

// A port number written in decimal (1 to 65535, digits only); nothing for any other text.
std::optional<uint16_t> PortNumberFromText(const std::string& text);
// The number written in TS_Port; 1234 (the setting's default) when it is not a port number.
uint16_t UdpPortFromText(const std::string& text);
// An IPv4 address of this machine's loopback network (127.0.0.0/8), written as four decimal bytes.
bool IsLoopbackAddress(const std::string& text);

// Whether the reader withholds the stream from UDP for its rate (DVB-S2 at TsReader::UdpLimitKs kS/s and
// above), as the window shows it: while no lock tells the mode it stays as it was, unless the symbol rate
// entered is now below the limit.
bool UdpWithheldForRate(bool wasWithheld, int32_t symbolRateKs, uint8_t demodLockMode);

// The configuration's text settings by key (the window's settings table). `get` also runs on the reader,
// for the station's OM_ID when a recording begins, so it must be safe from any thread.
struct StreamSettings {
    std::function<std::optional<std::string>(const std::string& key)> get;
    std::function<void(const std::string& key, const std::string& value)> set;
};

struct StreamOutputsOptions {
    StreamSettings settings;                                  // none: every setting has its default
    RecordingOptions recording;                               // its owner defaults to the OM_ID setting
    GraphFeed* graph = nullptr;                               // the playback graph when none is given
    std::function<std::vector<std::string>()> localAddresses; // LocalIpv4Addresses when empty
    std::function<int()> stackAddressCount;                   // StackIpv4AddressCount when empty
};

class StreamOutputs final : public ReaderMainSide {
public:
    // The longest the control operations wait for the reader to acknowledge an end asked of it; each
    // wait ends as soon as the reader has ended.
    static constexpr int64_t ReaderAcknowledgeMicros = 500'000;
    static constexpr int64_t ExitResumeMicros = 20'000;

    // Built on the main thread (the mailbox's).
    StreamOutputs(hw::BridgeDevices& devices, receiver::ReceiverState& state, TsAnalysis& analysis,
                  StreamOutputsView view, StreamOutputsOptions options = StreamOutputsOptions());
    // Ends the reader when one is left.
    ~StreamOutputs() override;

    // Drained by the window's event loop.
    MainThreadMailbox& Mailbox() { return mailbox_; }

    // Sets up the UDP sender (FormCreate).
    void InitTS_UDP();
    // OnClick of UDPOnOff.
    void UDPswitch();
    // OnClick of RecordOnOffBtn.
    void RecordOnOffBtnDblClick();
    // Applies RecordOnOffBtn's state (also after the configuration's record_switch).
    void imgRecordClick();
    // Replaces the reader by a new one, paused (FormShow). False when a wait failed (the operation then
    // ended at that point).
    bool StartGetTSThread();
    // The reader, or none. The refresh tick pauses and resumes it.
    TGetTSThread* FGetTSThread() { return reader_.get(); }

    // Shut-down, stream reader step: ends the reader and waits for it. With `exitButton` a failed wait
    // ends the operation (false; the reader stays); otherwise a failed wait counts as a plain pause.
    bool StopGetTSThread(bool exitButton);
    // Shut-down: the UDP sender is disconnected.
    void ReleaseUdp() { udp_.Disconnect(); }
    // Shut-down, recording step: when a file is open, the switch and its lamp go off, RecordingOn := 0,
    // and after 500 ms (without RecordingLock) the file is closed; "Recording stopped." in the log.
    void CloseRecordingForExit();
    // UDPOnOff on or off with its picture, and UdpOutputOn to match (start-up, shut-down).
    void SetUdpSwitch(bool on);
    // RecordOnOffBtn on or off with its picture (the configuration's record_switch, shut-down).
    void SetRecordSwitch(bool on);

    // Reader's requests (ReaderMainSide), run on the main thread.
    void EnableAnalysisTimerSync() override;
    void ShowStreamDeviceLost() override;
    void ShowReaderMessage(const std::string& text) override;
    void RecordingEnded(const std::string& line) override;
    void UdpRefused(const std::string& line) override;
    void UdpResumed() override;
    void StreamLoss(const std::string& line) override;

    // Every refresh tick: the UDP lamp off, and one line in the log, when the reader stops forwarding
    // for the carrier's rate; lit again, and one line, when forwarding resumes.
    void ShowUdpForwarding();
    bool UdpWithheld() const { return udpWithheld_; }

    // Local IPv4 addresses found by InitTS_UDP: their number, and the addresses in the system's order.
    uint8_t LocalIpCount() const { return localIpCount_; }
    const std::vector<std::string>& LocalAddresses() const { return localAddressList_; }
    std::atomic<uint8_t> AnalysisTimerRequest{0};
    RecordingOutput& RecordingFile() { return recording_; }
    UdpSender& TsUdpClient() { return udp_; }

    // The hooks it was handed, for the completeness check after wiring.
    const StreamOutputsView& View() const { return view_; }

private:
    ReaderLinks Links();
    std::string Setting(const char* key, const char* fallback) const;
    void SetSetting(const char* key, const std::string& value);
    void Memo(const std::string& line);
    static void SetTag(TagControl* control, int tag);
    // LedUDP: lit while the sender is connected, the system takes its datagrams and the carrier's rate
    // lets the reader forward.
    void ShowUdpLamp();

    hw::BridgeDevices& devices_;
    receiver::ReceiverState& state_;
    TsAnalysis& analysis_;
    StreamOutputsView view_;
    StreamSettings settings_;
    MainThreadMailbox mailbox_;
    RecordingOutput recording_;
    UdpSender udp_;
    PlaybackGraphFeed playbackFeed_;
    GraphFeed* graph_;
    std::function<std::vector<std::string>()> localAddresses_;
    std::function<int()> stackAddressCount_;
    uint8_t localIpCount_ = 0;
    bool udpRefusing_ = false; // the system refused the last datagram the reader sent
    bool udpWithheld_ = false; // the reader forwards nothing for the carrier's rate
    std::vector<std::string> localAddressList_;
    std::unique_ptr<TGetTSThread> reader_; // last: ends first
};

} // namespace ondrel::stream
