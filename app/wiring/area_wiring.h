#pragma once
// The wiring of the front-end and programme areas, one function per area in the order the window calls
// them: each makes its area from the areas before it and the panels, and connects its hooks. The reports,
// the messages and the layout are wired beside their areas (app/reports/, app/messages/, app/layout/).
#include "app/presets.h"

namespace ondrel::app {

class Areas;
class WindowLink;
struct Panels;

void WireFrontEnd(Areas& a, const Panels& p, WindowLink& w);
void WireTuningHooks(Areas& a, const Panels& p, WindowLink& w);
void WireMeasurements(Areas& a, const Panels& p);
void WireTuningAndSearch(Areas& a);
void WireExpertPanels(Areas& a, const Panels& p);
// The presets; returns the tuning hooks a configuration message and a memory write through.
PresetTuningView WirePresets(Areas& a, const Panels& p);
void WireStreamControls(Areas& a, const Panels& p, WindowLink& w);
void WireProgrammes(Areas& a, const Panels& p, WindowLink& w);
void WireDisplays(Areas& a, const Panels& p, WindowLink& w);

} // namespace ondrel::app
