#pragma once
// The constellation: every 10 ms (TmrConstell) 16 demodulated symbols are read, scaled into ConstellIQ
// (which the report thread reads) and stored as pixels in the ring of the latest 1024 points; once per
// refresh tick, when the tick ends, the ring is drawn on the black panel zConstell, which the user may drag
// elsewhere on its panel.
//
// Everything runs on the main thread. The refresh tick brackets itself with Suspend (its first step) and
// Resume (its last step, after it set ConstellDrawPending back to 0): no sampling run starts between the
// two (a message box inside a tick runs a nested event loop in which the timer may fire), and Resume
// draws the picture once and sets ConstellDrawPending to 1, so exactly one drawing follows each tick.
// The timer does not queue runs up: a run that overruns the period is followed by one run, not by the
// ones it missed.
#include "hardware/demod.h"
#include "receiver/receiver_state.h"
#include "widgets/comp_canvas.h"
#include "widgets/move_panel.h"

#include <QTimer>

#include <cstdint>

class QWidget;

namespace ondrel::frontend {

class Constellation {
public:
    static constexpr int SampleIntervalMs = 10;
    static constexpr int PanelSize = 121;

    // zConstell goes on `panel` at its top-left corner until the window places it.
    Constellation(hw::Demod& demod, receiver::ReceiverState& state, QWidget* panel);
    Constellation(const Constellation&) = delete;
    Constellation& operator=(const Constellation&) = delete;

    // TmrConstell on (when the window shows).
    void Start();
    // The shut-down: TmrConstell off, and neither sampling nor drawing from now on.
    void Stop();

    // OnTimer of TmrConstell: one batch of 16 symbols. A failed read leaves its slot in ConstellIQ and in
    // the ring as it was, and ends the run (the slots after it are left as well); the ring's position
    // moves on by the whole batch all the same.
    void rempli_16val_TabloConstellations();
    // The picture of the ring on zCompCanvas1.
    void DrawConstellation();

    // The refresh tick's first and last steps.
    void Suspend();
    void Resume();

    // How many pictures were drawn.
    uint64_t DrawCount() const { return drawCount_; }

    QTimer TmrConstell;
    widgets::TzMovePanel* zConstell = nullptr; // black, 121 x 121, movable
    widgets::TzCompCanvas zCompCanvas1;

private:
    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    bool suspended_ = false;
    bool stopped_ = false;
    uint64_t drawCount_ = 0;
};

} // namespace ondrel::frontend
