#pragma once
// What the 100 ms refresh tick needs of the rest of the window: the stream reader it pauses and resumes,
// the programme areas' controls it reads and moves, the video panel, and the window's position and panels.
// The displays it runs in its order are one interface of their own (frontend/tick_displays.h).
// Every hook may be left empty: an empty hook does nothing, a question with no answer gets the answer
// given beside it (frontend/tuning_view.h's Run and Ask).
#include "hardware/event_wait.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ondrel::widgets {
class ImageLed;
class RadioGroup;
class TzScope;
} // namespace ondrel::widgets

namespace ondrel::frontend {

// The stream reader as the refresh tick pauses and resumes it; there is none before the window shows.
class StreamReaderControl {
public:
    virtual ~StreamReaderControl() = default;
    virtual bool Exists() const = 0;
    virtual bool Suspended() const = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // Bounded waits for the reader's acknowledgement: it has left its pause (runs), or it has parked
    // after a pause was asked. Each ends as soon as the reader has done it, or after `boundMicros`.
    virtual EventWaitResult AwaitRunning(int64_t boundMicros) = 0;
    virtual EventWaitResult AwaitParked(int64_t boundMicros) = 0;
};

struct RefreshView {
    std::function<void(const std::string&)> memo; // one line to the log memo
    std::function<bool()> frenchTexts;            // the [Language] setting is "Français" (false when unanswered)

    StreamReaderControl* reader = nullptr;
    // The bridge's device A has gone (false when unanswered): the tick then only reads one register, which
    // the engine lets through once a second, to see whether it answers again.
    std::function<bool()> frontEndLost;

    // The running total of the bytes that have reached the stream channel (device B) from the chip, read
    // or not; false when the channel cannot tell (unanswered: the reader's own count stands for it).
    std::function<bool(uint64_t& bytes)> streamBytesArrived;

    // Controls of the programme areas (none: the step that uses it is passed over).
    widgets::ImageLed* LedGetTSthreadON = nullptr; // the stream reader runs
    widgets::RadioGroup* ChoixCodecVideo = nullptr; // the video codec radio
    widgets::RadioGroup* RgFormat = nullptr;        // "4/3", "16/9", "1/1", "auto"
    widgets::TzScope* zScope1 = nullptr;            // the I/Q power scope

    // The video panel and the playback graph.
    std::function<bool()> graphBuilt;   // LedGraphe on (false when unanswered)
    // Waits, at most the bound, until the graph's last state change has completed (unanswered: the whole
    // bound is waited).
    std::function<EventWaitResult(int64_t boundMicros)> awaitGraphSettled;
    std::function<bool()> pictureShown; // pnlVideo holds a picture it got from the graph (false when unanswered)
    // ResizeVideo: fits the video into pnlVideo and gives the picture's native size.
    std::function<void(int& width, int& height)> ResizeVideo;

    // The window.
    std::function<void(int& top, int& left)> windowPosition;
    std::function<bool()> extraPanelVisible;    // ExtraPanel (false when unanswered)
    std::function<bool()> settingsPanelShowing; // PanelReglages (false when unanswered)
};

} // namespace ondrel::frontend
