#include "app/unwired_hooks.h"

#include "app/areas.h"

#include <functional>

namespace ondrel::app {

namespace {

constexpr size_t Hook = sizeof(std::function<void()>);
constexpr size_t Pointer = sizeof(void*);
// A member added to a view without a line below changes its size and stops the build here.
static_assert(sizeof(frontend::TuningView) == 24 * Hook, "list the new TuningView member below");
static_assert(sizeof(frontend::MeasurementView) == 8 * Hook, "list the new MeasurementView member below");
static_assert(sizeof(frontend::RefreshView) == 27 * Hook + 5 * Pointer, "list the new RefreshView member below");

// Names each member left empty.
struct Check {
    template <typename Member>
    void operator()(const Member& member, const char* name)
    {
        if (!member)
            unwired.emplace_back(name);
    }
    std::vector<std::string> unwired;
};

} // namespace

std::vector<std::string> UnwiredHooks(const Areas& areas)
{
    Check check;
#define HOOK(view, member) check(view.member, #view "." #member)
    const frontend::TuningView& tuningView = areas.tuningView;
    HOOK(tuningView, memo); HOOK(tuningView, showFrequency); HOOK(tuningView, showSymbolRate);
    HOOK(tuningView, windowShown); HOOK(tuningView, ChangeVideoCodec); HOOK(tuningView, setProviderTxt);
    HOOK(tuningView, setProgramRcvTxt); HOOK(tuningView, autoPidButtonOn); HOOK(tuningView, switchAutoPidButtonOn);
    HOOK(tuningView, ButtonGetPidSwitched); HOOK(tuningView, focusAutoPidButton);
    HOOK(tuningView, streamReaderLedOn); HOOK(tuningView, lockLedOn); HOOK(tuningView, clearMemoStation);
    HOOK(tuningView, Activate_modcod_Full);
    HOOK(tuningView, SetLDPCmode); HOOK(tuningView, StopLDPCmode); HOOK(tuningView, SetErrorTypeControl);
    HOOK(tuningView, AGC2RefBarChange); HOOK(tuningView, AfficheDerotatorConfig);
    HOOK(tuningView, AfficheDerotCarrierOffsetInit); HOOK(tuningView, AfficheSymbolrateDeviationAndCarrierWidth);
    HOOK(tuningView, ChangeDerotatorConfig); HOOK(tuningView, RgDCoffsetCompClick);
    const frontend::MeasurementView& measurementView = areas.measurementView;
    HOOK(measurementView, memo); HOOK(measurementView, lockLedOn); HOOK(measurementView, showRfLevel);
    HOOK(measurementView, showMer); HOOK(measurementView, noiseScope); HOOK(measurementView, soundTag);
    HOOK(measurementView, setSoundTag); HOOK(measurementView, ChangeDerotatorConfig);
    const frontend::RefreshView& refreshView = areas.refreshView;
    HOOK(refreshView, memo); HOOK(refreshView, frenchTexts); HOOK(refreshView, reader);
    HOOK(refreshView, frontEndLost); HOOK(refreshView, LedGetTSthreadON); HOOK(refreshView, ChoixCodecVideo);
    HOOK(refreshView, RgFormat); HOOK(refreshView, zScope1); HOOK(refreshView, graphBuilt);
    HOOK(refreshView, awaitGraphSettled); HOOK(refreshView, pictureShown); HOOK(refreshView, ResizeVideo);
    HOOK(refreshView, windowPosition); HOOK(refreshView, extraPanelVisible);
    HOOK(refreshView, settingsPanelShowing); HOOK(refreshView, ShowUdpForwarding);
    HOOK(refreshView, AfficheRFlevelSTV0903); HOOK(refreshView, AfficheMER); HOOK(refreshView, AfficheNoise);
    HOOK(refreshView, AfficheVber); HOOK(refreshView, AfficheErreurs); HOOK(refreshView, CnToneTick);
    HOOK(refreshView, AfficheFec); HOOK(refreshView, AfficheAndOptimiseModCod);
    HOOK(refreshView, AfficheTimingLock); HOOK(refreshView, AfficheEqualizer); HOOK(refreshView, getIQswapState);
    HOOK(refreshView, suspendConstellation); HOOK(refreshView, resumeConstellation);
    HOOK(refreshView, traceInitialised); HOOK(refreshView, InitTraceDerot); HOOK(refreshView, dessineTraceDerot);
#undef HOOK
    return check.unwired;
}

} // namespace ondrel::app
