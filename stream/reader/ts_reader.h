#pragma once
// The stream reader's work: it reads blocks of TsBlockSize bytes (seven 188-byte packets) from the
// bridge's stream channel (device B), realigns on sync bytes and hands every good block, in this order,
// to the capture buffer of the table analysis, the recording file, the UDP forwarder and the batches of
// the playback graph. TGetTSThread runs it on its own thread; tests drive the steps one by one.
//
// Threads: everything here runs on the reader. What must happen on the main thread (the analysis timer,
// the LEDs, messages, the record switch) goes through the mailbox; the reader holds no lock across such
// a call. The values it shares with the main thread are atomics (receiver::ReceiverState) or under their
// locks (RecordingLock, the graph's hand-over lock).
#include "receiver/receiver_state.h"
#include "hardware/bridge_devices.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/reader/graph_feed.h"
#include "stream/reader/main_thread_mailbox.h"
#include "stream/reader/pause_gate.h"
#include "stream/reader/recording_output.h"
#include "stream/reader/udp_sender.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace ondrel::stream {

// What the reader asks the main thread to do; each runs there, through the mailbox, while the reader
// waits.
class ReaderMainSide {
public:
    virtual ~ReaderMainSide() = default;
    // The analysis timer on when AnalysisTimerRequest is 1, off otherwise; the request is then cleared.
    virtual void EnableAnalysisTimerSync() = 0;
    // The stream device has gone (driver I/O error): the stream LEDs show it.
    virtual void ShowStreamDeviceLost() = 0;
    // A modal message.
    virtual void ShowReaderMessage(const std::string& text) = 0;
    // The recording was ended by the reader (write or device failure): the record switch and its lamp go
    // off and `line` goes to the log.
    virtual void RecordingEnded(const std::string& line) = 0;
    // The system refuses the UDP datagrams: nothing leaves. `line`, when not empty, goes to the log (the
    // first refusal of the sender's run, with its reason).
    virtual void UdpRefused(const std::string& line) = 0;
    // UDP datagrams leave again after refusals.
    virtual void UdpResumed() = 0;
    // Bytes of the stream were lost before the reader took them, or broken blocks were dropped: `line`
    // goes to the log, once for each spell of such losses.
    virtual void StreamLoss(const std::string& line) = 0;
};

// Everything the reader reaches.
struct ReaderLinks {
    hw::BridgeDevices& devices;
    receiver::ReceiverState& state;
    TsAnalysis& analysis;
    RecordingOutput& recording;
    UdpSender& udp;
    GraphFeed& graph;
    MainThreadMailbox& mailbox;
    ReaderMainSide& mainSide;
    std::atomic<uint8_t>& AnalysisTimerRequest;
};

class TsReader {
public:
    static constexpr int32_t BlockSize = hw::BridgeDevices::TsBlockSize;
    static constexpr int MaxGraphBlocks = 30;        // the largest Totalbuffers
    static constexpr int CompletionReads = 200;      // reads that may complete one aligned block...
    static constexpr int64_t CompletionMicros = 2'000'000; // ...within this time
    static constexpr int64_t ChannelRetryMicros = 1'000'000; // a failed channel is tried again this often
    static constexpr int32_t UdpLimitKs = 27500;     // DVB-S2 at this rate and above is not forwarded
    // Losses are said once the stream has come whole for this long after the last of them.
    static constexpr int64_t LossQuietMicros = 1'000'000;

    TsReader(const ReaderLinks& links, PauseGate& gate);

    // The read loop, until the gate is terminated.
    void Execute();

    // One read attempt; true when TsBlock holds a new aligned block whose seven packets all begin with
    // the sync byte (a block that does not, or that would span bytes the driver lost, is dropped, and the
    // next attempt aligns anew). Starts at the safe point.
    bool ReadTsBlock();
    // Copies delivered bytes of the read buffer into TsBlock; the count is cut so that neither end
    // passes the block.
    void CopyAlignedBlock(uint16_t destination, uint16_t source, uint16_t count);
    // Polls the receive queue every 8 ms until it holds `minimum` bytes or `limitMs` has passed (or a
    // pause or the end is asked, or the channel fails). True when the minimum is there.
    bool WaitChannelBQueue(uint16_t minimum, uint16_t limitMs);
    // Readies the stream channel before streaming.
    void PrepareChannelB();
    // Reaction to a failing stream channel: the recording ends, the LEDs show a gone device, and the
    // channel is left alone (tried again every ChannelRetryMicros, quietly) until it works again.
    void StopOnUsbError();
    // Hands TsBlock to the four outputs.
    void ProcessBlock();

    const std::array<uint8_t, BlockSize>& TsBlock() const { return tsBlock_; }
    int32_t LastReadCount() const { return lastReadCount_; }
    int GraphSlot() const { return graphSlot_; }
    uint32_t ByteTotal() const { return byteTotal_; }
    // Since the reader started: bytes the driver said were lost (counted, and reckoned), bytes of broken
    // blocks dropped, and the graph batches dropped because the graph's owner held it for too long.
    uint64_t BytesLost() const { return lostTotal_; }
    uint64_t BytesDropped() const { return droppedTotal_; }
    uint64_t GraphBatchesDropped() const { return graphBatchesDropped_; }
    d2xx::Status LastDriverStatus() const { return lastStatus_; }
    bool ChannelFailed() const { return channelFailed_; }

private:
    bool SafePoint();
    bool RetryChannel();
    void AddToTotals();
    void Capture();
    void Record();
    void FlushRecording(bool onlyWhenDue);
    void RecordingEnded(const std::string& failure);
    void Forward();
    void FeedGraph();
    void SetGraphBuffer();
    // Accounting of the bytes each device read brought: a loss the driver says lay before them, and the
    // bytes that reached no output since the last block that did.
    // True when bytes were lost just before those of the read.
    bool NoteRead(uint32_t got);
    void NoteBrokenBlock();
    void NoteGoodBlock();
    // Says the losses gathered since the last time, when the stream has come whole for a while since
    // (or at once with `now`).
    void SayLosses(bool now);
    void Ask(void (ReaderMainSide::*operation)());
    void Tell(const std::string& text);
    // What a hand-over leaves to the main thread: a graph to stop, a message to show.
    void AfterHandOver(const SourceCallResult& result);

    ReaderLinks links_;
    PauseGate& gate_;
    std::array<uint8_t, BlockSize> tsBlock_{};
    std::array<uint8_t, BlockSize * MaxGraphBlocks> graphBatch_{};
    int graphSlot_ = 0;
    uint32_t byteTotal_ = 0;
    int32_t lastReadCount_ = 0;
    uint32_t captureGeneration_ = 0; // of the analysis capture when the block in TsBlock began to be read
    bool setBufferDue_ = false;      // the graph's buffer is announced at the first hand-over that can
    uint64_t graphBatchesDropped_ = 0;
    // Losses: bytes read since the last block that went out, whether something was lost or broken since,
    // and what was lost and dropped since the losses were last said.
    uint64_t unsent_ = 0;
    bool broken_ = false;
    struct Losses {
        uint64_t counted = 0;   // bytes lost, as the driver counted them
        uint64_t reckoned = 0;  // bytes lost, as the driver reckoned them
        bool unknown = false;   // some were lost, the driver does not know how many
        uint64_t dropped = 0;   // bytes of broken blocks dropped
        int64_t lastAt = 0;     // clock time of the last one
        bool any() const { return counted || reckoned || unknown || dropped; }
    } losses_;
    uint64_t lostTotal_ = 0;
    uint64_t droppedTotal_ = 0;
    d2xx::Status lastStatus_ = d2xx::status::ok;
    bool channelFailed_ = false;
};

} // namespace ondrel::stream
