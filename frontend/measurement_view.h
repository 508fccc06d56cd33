#pragma once
// What the measurements and the decoder set-up need of the rest of the window: the log memo, the lock
// LEDs, the front-panel displays, the noise scope, the sound button and the loop handler of the expert
// panels. Every member may be left empty: an empty hook does nothing, a question with no answer gets the
// answer given beside it.
#include "frontend/tuning_view.h"

#include <functional>
#include <string>

namespace ondrel::frontend {

struct MeasurementView {
    std::function<void(const std::string&)> memo; // one line to the log memo
    std::function<bool(LockLed)> lockLedOn;       // Tag 1 (off when unanswered)

    // The front-panel displays: the RF level in dBm and the C/N as its label shows it.
    std::function<void(int)> showRfLevel;
    std::function<void(const std::string&)> showMer;
    // Channel 1 of the noise scope (zScope3).
    std::function<void(int)> noiseScope;
    // BtnSound's Tag (0 when unanswered) and its change (the switch shows its picture).
    std::function<int()> soundTag;
    std::function<void(int)> setSoundTag;

    // Expert panels: OnChange of the carrier-loop correction bars.
    std::function<void()> ChangeDerotatorConfig;
};

} // namespace ondrel::frontend
