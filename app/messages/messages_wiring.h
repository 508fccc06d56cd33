#pragma once
// The configuration messages and the memories, which write the tuning, search, tuner and programme
// controls (`stationTuning`: the presets' hooks into the tuning entries).
#include "app/presets.h"

namespace ondrel::app {

class Areas;
class WindowLink;
struct Panels;

void WireMessages(Areas& a, const Panels& p, WindowLink& w, const PresetTuningView& stationTuning);

} // namespace ondrel::app
