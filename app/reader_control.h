/*
 * Forwards the refresh tick's pause, resume and wait calls to the reader thread the stream outputs
 * hold at that moment, fetching the pointer anew in each call so that a reader created or dropped
 * in between is followed.
 */
#pragma once
// The stream outputs' reader as the refresh tick pauses and resumes it.
#include "frontend/refresh_view.h"
#include "stream/reader/stream_outputs.h"

namespace ondrel::app {

class ReaderControl final : public frontend::StreamReaderControl {
public:
    explicit ReaderControl(stream::StreamOutputs& outputs) : outputs_(outputs) {}
    bool Exists() const override { return outputs_.FGetTSThread() != nullptr; }
    // False both for a running reader and for none; Exists tells the two apart.
    bool Suspended() const override { return Exists() && outputs_.FGetTSThread()->Suspended(); }
    void Suspend() override
    {
        if (stream::TGetTSThread* reader = outputs_.FGetTSThread())
            reader->Suspend();
    }
    void Resume() override
    {
        if (stream::TGetTSThread* reader = outputs_.FGetTSThread())
            reader->Resume();
    }

    EventWaitResult AwaitRunning(int64_t boundMicros) override
    {
        stream::TGetTSThread* reader = outputs_.FGetTSThread();
        // Without a reader there is nothing to wait for: both flags come back true at once,
        // whatever the bound.
        return reader ? reader->AwaitRunning(boundMicros) : EventWaitResult{true, true};
    }
    EventWaitResult AwaitParked(int64_t boundMicros) override
    {
        stream::TGetTSThread* reader = outputs_.FGetTSThread();
        return reader ? reader->AwaitParked(boundMicros) : EventWaitResult{true, true};
    }

private:
    stream::StreamOutputs& outputs_;
};

} // namespace ondrel::app
