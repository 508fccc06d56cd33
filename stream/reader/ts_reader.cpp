#include "stream/reader/ts_reader.h"

#include "hardware/clock.h"
#include "stream/reader/sync_search.h"

#include <algorithm>
#include <cstring>

namespace ondrel::stream {

static_assert(TsBlockBytes == hw::BridgeDevices::TsBlockSize);

TsReader::TsReader(const ReaderLinks& links, PauseGate& gate) : links_(links), gate_(gate) {}

void TsReader::Ask(void (ReaderMainSide::*operation)())
{
    ReaderMainSide& side = links_.mainSide;
    links_.mailbox.Call([&side, operation] { (side.*operation)(); });
}

void TsReader::Tell(const std::string& text)
{
    ReaderMainSide& side = links_.mainSide;
    links_.mailbox.Call([&side, &text] { side.ShowReaderMessage(text); });
}

void TsReader::AfterHandOver(const SourceCallResult& result)
{
    if (!result.released && result.message.empty())
        return;
    // A graph the hand-over took out of use is stopped on the main thread, before its message shows.
    GraphFeed& graph = links_.graph;
    ReaderMainSide& side = links_.mainSide;
    links_.mailbox.Call([&graph, &side, &result] {
        if (result.released)
            graph.FreeReleased();
        if (!result.message.empty())
            side.ShowReaderMessage(result.message);
    });
}

void TsReader::Execute()
{
    receiver::ReceiverState& state = links_.state;
    state.TsThreadRunning = true;
    SetGraphBuffer();
    links_.devices.ShowDeviceErrors = false; // device errors raise no message boxes from now on
    byteTotal_ = 0;
    PrepareChannelB();

    while (!gate_.Terminated()) {
        graphSlot_ = 0; // a partial batch is dropped
        if (ReadTsBlock()) {
            AddToTotals();
            for (;;) {
                ProcessBlock();
                if (gate_.Terminated() || !ReadTsBlock())
                    break;
                AddToTotals();
            }
        }
        if (lastReadCount_ == 0 && !gate_.Interrupted() && !channelFailed_)
            WaitChannelBQueue(uint16_t(BlockSize), 3000);
    }

    FlushRecording(false); // the file stays open (shut-down closes it), with everything written
    SayLosses(true);
    links_.AnalysisTimerRequest.store(0);
    state.TsThreadRunning = false;
    Ask(&ReaderMainSide::EnableAnalysisTimerSync); // the analysis timer goes off
}

void TsReader::AddToTotals()
{
    byteTotal_ += uint32_t(lastReadCount_);
    links_.state.TsBytesTotal = byteTotal_;
}

bool TsReader::SafePoint()
{
    for (;;) {
        if (gate_.Suspended()) {
            FlushRecording(false); // nothing gathered waits through a pause
            SayLosses(true);
        }
        if (!gate_.Pass())
            return false;
        if (!channelFailed_)
            return true;
        // A failed channel is left alone for a while, then tried again quietly.
        if (gate_.Sleep(ChannelRetryMicros) && RetryChannel())
            return true;
    }
}

bool TsReader::RetryChannel()
{
    hw::BridgeDevices& devices = links_.devices;
    devices.StopInTaskB();
    bool ok = (lastStatus_ = devices.PurgeRxB()) == d2xx::status::ok;
    ok = ok && (lastStatus_ = devices.RestartInTaskB()) == d2xx::status::ok;
    ok = ok && (lastStatus_ = devices.SetTimeoutsB(100, 100)) == d2xx::status::ok;
    channelFailed_ = !ok;
    return ok;
}

bool TsReader::ReadTsBlock()
{
    if (!SafePoint())
        return false;
    receiver::ReceiverState& state = links_.state;
    hw::BridgeDevices& devices = links_.devices;
    // Every byte of the block is read from here on: a capture emptied from now on never takes it.
    captureGeneration_ = links_.analysis.Buffer.Generation();
    if (!state.FastReadMode)
        WaitChannelBQueue(2 * TsPacketSize, 1000);

    lastReadCount_ = int32_t(devices.ReadDeviceB(BlockSize));
    NoteRead(uint32_t(lastReadCount_)); // bytes lost before these are passed over by the alignment below
    if (lastReadCount_ < 2 * TsPacketSize) {
        // Fast mode ends by itself on a very short read at a low rate.
        if (state.FastReadMode && state.SymbolRateKs < 400)
            state.FastReadMode = false;
        return false;
    }
    const int b = FindSyncPair(devices.ReadBufferB.data(), lastReadCount_);
    if (b < 0)
        return false;
    const int32_t first = lastReadCount_ - b;
    CopyAlignedBlock(0, uint16_t(b), uint16_t(first));
    lastReadCount_ = first;

    // Completion reads; a pause or the end asked meanwhile drops the partial block.
    Clock& clock = currentClock();
    const int64_t start = clock.nowMicros();
    for (int i = 0; i < CompletionReads && lastReadCount_ < BlockSize; ++i) {
        if (gate_.Interrupted() || clock.nowMicros() - start > CompletionMicros)
            break;
        const int32_t want = BlockSize - lastReadCount_;
        const int32_t k = std::min<int32_t>(int32_t(devices.ReadDeviceB(uint32_t(want))), want);
        if (NoteRead(uint32_t(k)))
            return false; // bytes were lost after the part read so far: it is broken
        CopyAlignedBlock(uint16_t(lastReadCount_), 0, uint16_t(k));
        lastReadCount_ += k;
    }
    if (lastReadCount_ != BlockSize)
        return false;
    // A block that lost bytes somewhere in it has its packets out of step: it goes nowhere.
    if (!AllPacketsStartWithSync(tsBlock_.data())) {
        NoteBrokenBlock();
        return false;
    }
    NoteGoodBlock();
    return true;
}

bool TsReader::NoteRead(uint32_t got)
{
    const d2xx::StreamGap& gap = links_.devices.GapBeforeReadB;
    const bool lost = gap.bytes > 0 || gap.estimated;
    if (lost) {
        (gap.estimated ? losses_.reckoned : losses_.counted) += gap.bytes;
        losses_.unknown = losses_.unknown || (gap.estimated && gap.bytes == 0);
        losses_.lastAt = currentClock().nowMicros();
        lostTotal_ += gap.bytes;
        broken_ = true;
    }
    unsent_ += got;
    return lost;
}

void TsReader::NoteBrokenBlock()
{
    broken_ = true;
    losses_.lastAt = currentClock().nowMicros();
}

void TsReader::NoteGoodBlock()
{
    // What was read since the last block that went out, less this one, reached no output.
    if (broken_) {
        const uint64_t dropped = unsent_ - uint64_t(BlockSize);
        losses_.dropped += dropped;
        droppedTotal_ += dropped;
        broken_ = false;
    }
    unsent_ = 0;
    SayLosses(false);
}

void TsReader::SayLosses(bool now)
{
    if (now && broken_) {
        // The bytes read since the last block that went out will not go out either.
        losses_.dropped += unsent_;
        droppedTotal_ += unsent_;
        unsent_ = 0;
        broken_ = false;
    }
    if (!losses_.any())
        return;
    if (!now && (broken_ || currentClock().nowMicros() - losses_.lastAt < LossQuietMicros))
        return;
    std::string line = "TS stream:";
    const char* separator = " ";
    const auto part = [&](const std::string& text) {
        line += separator + text;
        separator = ", ";
    };
    if (losses_.counted)
        part(std::to_string(losses_.counted) + " bytes lost (the receive queue was full)");
    if (losses_.reckoned)
        part("about " + std::to_string(losses_.reckoned) + " bytes lost on the bridge (no USB transfer waited for them)");
    if (losses_.unknown)
        part("bytes lost on the bridge (how many is not known)");
    if (losses_.dropped)
        part(std::to_string(losses_.dropped) + " bytes of broken blocks dropped");
    losses_ = {};
    ReaderMainSide& side = links_.mainSide;
    links_.mailbox.Post([&side, line = std::move(line)] { side.StreamLoss(line); });
}

void TsReader::CopyAlignedBlock(uint16_t destination, uint16_t source, uint16_t count)
{
    if (destination >= BlockSize || source >= BlockSize)
        return;
    const int cut = std::min({int(count), BlockSize - int(source), BlockSize - int(destination)});
    std::memcpy(tsBlock_.data() + destination, links_.devices.ReadBufferB.data() + source, size_t(cut));
}

bool TsReader::WaitChannelBQueue(uint16_t minimum, uint16_t limitMs)
{
    hw::BridgeDevices& devices = links_.devices;
    const uint32_t start = TickCountMs();
    for (;;) {
        lastStatus_ = devices.GetQueueStatusB();
        if (lastStatus_ != d2xx::status::ok) {
            // A failing channel is not polled on: StopOnUsbError once, then the safe point backs off.
            if (!channelFailed_)
                StopOnUsbError();
            return false;
        }
        const uint32_t queued = devices.QueueBytesB.load(std::memory_order_relaxed);
        const uint32_t elapsed = TickCountMs() - start;
        if (queued < minimum)
            FlushRecording(true); // the stream is slow or has stopped: gathered bytes go out on time
        WaitMicroseconds(8000);
        if (queued >= minimum || elapsed > limitMs)
            return queued >= minimum;
        if (gate_.Interrupted())
            return false;
    }
}

void TsReader::PrepareChannelB()
{
    hw::BridgeDevices& devices = links_.devices;
    lastStatus_ = devices.StopInTaskB(); // result not examined
    lastStatus_ = devices.PurgeRxB();
    if (lastStatus_ != d2xx::status::ok) {
        Tell("no more USB device");
        StopOnUsbError();
    }
    lastStatus_ = devices.RestartInTaskB();
    if (lastStatus_ != d2xx::status::ok)
        Tell("pb restart USB deviceB");
    lastStatus_ = devices.SetTimeoutsB(100, 100);
    if (lastStatus_ != d2xx::status::ok)
        Tell("pb DeviceB timeout");
}

void TsReader::StopOnUsbError()
{
    receiver::ReceiverState& state = links_.state;
    bool wasRecording = false;
    std::string failure; // writing what was gathered may fail too
    {
        std::lock_guard lock(links_.recording.RecordingLock);
        wasRecording = state.RecordingOn || links_.recording.IsOpen();
        failure = links_.recording.CloseLocked();
        state.RecordingOn = false;
    }
    if (lastStatus_ == d2xx::status::ioError)
        Ask(&ReaderMainSide::ShowStreamDeviceLost);
    state.TsThreadRunning = false;
    Ask(&ReaderMainSide::EnableAnalysisTimerSync);
    if (wasRecording)
        RecordingEnded(failure.empty() ? std::string("Recording stopped.") : failure);
    channelFailed_ = true;
}

void TsReader::ProcessBlock()
{
    Capture();
    if (gate_.Terminated())
        return;
    Record();
    Forward();
    FeedGraph();
}

void TsReader::Capture()
{
    const receiver::ReceiverState& state = links_.state;
    TsAnalysis& analysis = links_.analysis;
    if (!state.AnalysisCaptureOn || analysis.AnalysisDone.load(std::memory_order_relaxed))
        return;
    const uint16_t limit = state.AnalysisBlockLimit;
    if (analysis.Buffer.AnalysisBlockCount() > limit)
        return; // (every block that comes here has its seven sync bytes: ReadTsBlock checked them)
    if (analysis.Buffer.AppendBlock(tsBlock_.data(), limit, captureGeneration_) == 1) {
        links_.AnalysisTimerRequest.store(1);
        Ask(&ReaderMainSide::EnableAnalysisTimerSync);
    }
}

void TsReader::Record()
{
    RecordingEnded(links_.recording.Record(tsBlock_.data(), BlockSize, links_.state.RecordingOn));
}

void TsReader::FlushRecording(bool onlyWhenDue)
{
    RecordingEnded(links_.recording.Flush(links_.state.RecordingOn, onlyWhenDue));
}

void TsReader::RecordingEnded(const std::string& failure)
{
    if (failure.empty())
        return;
    ReaderMainSide& side = links_.mainSide;
    links_.mailbox.Call([&side, &failure] { side.RecordingEnded(failure); });
}

void TsReader::Forward()
{
    const receiver::ReceiverState& state = links_.state;
    if (!state.UdpOutputOn || !links_.udp.Connected())
        return;
    // At this rate only a lock that says DVB-S lets the stream out: blocks that come before the lock has
    // told the mode may be of a DVB-S2 carrier, which is not forwarded.
    if (int32_t(state.SymbolRateKs) >= UdpLimitKs && state.DemodLockMode != 1)
        return;
    // Only a change is told, without waiting: the switch's lamp shows whether datagrams leave.
    ReaderMainSide& side = links_.mainSide;
    switch (links_.udp.Send(tsBlock_.data(), BlockSize)) {
    case UdpSendOutcome::Refused:
        links_.mailbox.Post([&side, line = links_.udp.TakeFirstRefusalLine()] { side.UdpRefused(line); });
        break;
    case UdpSendOutcome::Resumed:
        links_.mailbox.Post([&side] { side.UdpResumed(); });
        break;
    default:
        break;
    }
}

void TsReader::SetGraphBuffer()
{
    const receiver::ReceiverState& state = links_.state;
    if (!state.GraphRunning)
        return;
    const int32_t blocks = std::clamp<int32_t>(state.Totalbuffers, 1, MaxGraphBlocks);
    SourceCallResult result;
    {
        // The reader never waits for the graph: while its owner holds it, the buffer is announced with
        // the first batch that finds it free.
        std::unique_lock lock(links_.graph.Lock(), std::try_to_lock);
        if (!lock.owns_lock()) {
            setBufferDue_ = true;
            return;
        }
        if (state.GraphRunning)
            result = links_.graph.SetBuffer(BlockSize * blocks);
    }
    links_.graph.HandOverEnded();
    AfterHandOver(result);
}

void TsReader::FeedGraph()
{
    const receiver::ReceiverState& state = links_.state;
    if (!state.GraphRunning) {
        graphSlot_ = 0;
        return;
    }
    const int blocks = std::clamp<int>(state.Totalbuffers, 1, MaxGraphBlocks);
    std::memcpy(graphBatch_.data() + size_t(graphSlot_) * BlockSize, tsBlock_.data(), BlockSize);
    if (graphSlot_ + 1 < blocks) {
        ++graphSlot_;
        return;
    }
    SourceCallResult result;
    {
        // The reader never waits for the graph either: while its owner holds it (a programme change
        // moves it through its states) the batch grows, up to the room there is, and is dropped after.
        std::unique_lock lock(links_.graph.Lock(), std::try_to_lock);
        if (!lock.owns_lock()) {
            if (graphSlot_ + 1 < MaxGraphBlocks) {
                ++graphSlot_;
            } else {
                graphSlot_ = 0;
                ++graphBatchesDropped_;
            }
            return;
        }
        // A lowered Totalbuffers, or a batch that waited, sends what was gathered at once.
        const int32_t length = (graphSlot_ + 1) * BlockSize;
        graphSlot_ = 0;
        if (state.GraphRunning) {
            if (setBufferDue_) {
                setBufferDue_ = false;
                result = links_.graph.SetBuffer(BlockSize * blocks);
            }
            if (!result.stopFeeding && !result.released)
                result = links_.graph.SendData(graphBatch_.data(), length);
        }
    }
    links_.graph.HandOverEnded();
    AfterHandOver(result);
}

} // namespace ondrel::stream
