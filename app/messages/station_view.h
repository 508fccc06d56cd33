#pragma once
// The controls of the receiver window that a configuration message and a memory recall write, as hooks.
// Setting a radio group's item or a check box's state runs that control's handler when, and only when, the
// value changes; writing an entry's text runs nothing by itself (the change handlers are called apart).
#include "app/presets.h"

#include <functional>
#include <string>

namespace ondrel::app {

struct StationView {
    // The tuning entries and their change handlers, the Doppler box, the input choice (FplugChoiceRg), the
    // LNB supply (RgLNB) and the tone (Rg22kHz): the controls a frequency preset writes too.
    PresetTuningView tuning;
    std::function<int()> lnbItem;                         // RgLNB's item (-1: none)
    std::function<void(int)> setDvbModeItem;              // DVBmodeRg (-1: no item)
    std::function<void(bool)> setWideScan;                // WideSRScan
    std::function<void(bool)> setLowSR;                   // LowSRcheck
    std::function<void(const std::string&)> memo;         // one line to Memo1
    std::function<void(const std::string&)> memoStation;  // one line to MemoStation
};

} // namespace ondrel::app
