#pragma once
// The carrier-offset trace on the settings panel: a scrolling history of the carrier offset found at each
// drawing (FoundCarrierOffset) against the offset fixed at lock (TargetCarrierOffset), newest on the
// bottom row, over a centre line that stands for the target. The picture is held by the bitmap control
// TraceDerot and shown on ImageTrace (364 x 130) through zCompCanvas4.
//
// The refresh tick draws it on its cadence while the settings panel shows, and the layout and expert-view
// handlers when they change the view. A new offset is stored only while the expert view is on. The
// history holds one entry per row of ImageTrace (at most 1000) and starts again when ImageTrace changes
// size. Main thread only.
#include "frontend/offset_trace_rules.h"

#include "receiver/receiver_state.h"
#include "widgets/comp_canvas.h"
#include "widgets/move_panel.h"

class QWidget;

namespace ondrel::widgets {
class ImageSwitch;
class RadioGroup;
class TzBitmap;
} // namespace ondrel::widgets

namespace ondrel::frontend {

class OffsetTrace {
public:
    static constexpr int ImageWidth = 364;
    static constexpr int ImageHeight = 130;

    // ImageTrace goes on `settingsPanel`; the expert switch says whether offsets are stored and the scan
    // width radio gives the trace's range.
    OffsetTrace(receiver::ReceiverState& state, QWidget* settingsPanel, widgets::TzBitmap& traceDerot,
                const widgets::ImageSwitch& expertOnOff, const widgets::RadioGroup& freqScanWidthRg);
    OffsetTrace(const OffsetTrace&) = delete;
    OffsetTrace& operator=(const OffsetTrace&) = delete;

    // A black picture the size of ImageTrace, shown; the history emptied.
    void InitTraceDerot();
    // Stores FoundCarrierOffset as the newest entry.
    void MemoriseTraceDerot();
    // Initialises the trace when it is not (or ImageTrace changed size), else stores the offset while the
    // expert view is on; then draws the history and shows it.
    void dessineTraceDerot();

    bool TraceInitialised() const { return traceInitialised_; }
    // Start-up: the first refresh tick initialises the trace.
    void MarkNotInitialised() { traceInitialised_ = false; }
    const CarrierOffsetRing& History() const { return trace_; }

    // A black panel the user may drag elsewhere on the settings panel.
    widgets::TzMovePanel* ImageTrace = nullptr;
    // Draws on ImageTrace itself, so the picture follows it wherever the layout or the user puts it.
    widgets::TzCompCanvas zCompCanvas4;

private:
    void Show(const QImage& picture);

    receiver::ReceiverState& state_;
    widgets::TzBitmap& TraceDerot;
    const widgets::ImageSwitch& expertOnOff_;
    const widgets::RadioGroup& freqScanWidthRg_;
    CarrierOffsetRing trace_;
    bool traceInitialised_ = false;
};

} // namespace ondrel::frontend
