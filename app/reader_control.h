#pragma once
// The stream outputs' reader as the refresh tick pauses and resumes it.
#include "frontend/refresh_view.h"
#include "stream/reader/stream_outputs.h"

namespace ondrel::app {

class ReaderControl final : public frontend::StreamReaderControl {
public:
    explicit ReaderControl(stream::StreamOutputs& outputs) : outputs_(outputs) {}
    bool Exists() const override { return outputs_.FGetTSThread() != nullptr; }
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

private:
    stream::StreamOutputs& outputs_;
};

} // namespace ondrel::app
