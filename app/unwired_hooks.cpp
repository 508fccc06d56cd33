/*
 * Reports which callbacks and control pointers of the areas' views were left empty, in two stages.
 * At build time the size of each view is compared with a count of hooks and pointers, so the lists
 * further down cannot silently fall behind a view that grows. At run time one function walks the
 * views reachable from Areas, another the view made for the configuration read, and both collect
 * names in a Check and return them. Nothing is called or filled in here, so a result is only
 * meaningful once the wiring being checked has been done.
 */
#include "app/unwired_hooks.h"

#include "app/areas.h"
#include "app/full_initialisation.h"
#include "app/layout/window_layout.h"
#include "app/messages/station_messages.h"
#include "app/presets.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/stream_controls.h"
#include "frontend/expert_registers.h"
#include "frontend/front_end_init.h"
#include "frontend/live_displays.h"
#include "frontend/tuner_handling.h"

#include <functional>
#include <memory>

namespace ondrel::app {

namespace {

// The sums below count on a std::function having one size whatever its signature, so void() stands
// for them all. With a library where that did not hold, the build would stop at the asserts.
constexpr size_t Hook = sizeof(std::function<void()>);
constexpr size_t Pointer = sizeof(void*);
// A member added to a view without a line below changes its size and stops the build here.
static_assert(sizeof(frontend::TuningView) == 24 * Hook, "list the new TuningView member below");
static_assert(sizeof(frontend::MeasurementView) == 8 * Hook, "list the new MeasurementView member below");
// For example, where a std::function takes 32 bytes and a pointer 8, this is 11 * 32 + 5 * 8 =
// 392, matching the 16 RefreshView lines below. The assert only compares sizes: raising the count
// without adding a HOOK line compiles, and the new member then goes unchecked.
static_assert(sizeof(frontend::RefreshView) == 11 * Hook + 5 * Pointer, "list the new RefreshView member below");
static_assert(sizeof(frontend::FrontEndView) == 4 * Hook, "list the new FrontEndView member below");
static_assert(sizeof(frontend::TunerView) == 8 * Hook + 2 * Pointer, "list the new TunerView member below");
static_assert(sizeof(frontend::ExpertView) == 1 * Hook + 1 * Pointer, "list the new ExpertView member below");
static_assert(sizeof(frontend::LiveView) == 1 * Hook + 2 * Pointer, "list the new LiveView member below");
// The stream controls hand their hooks on in the outputs' view, which is what is checked.
static_assert(sizeof(StreamWindowHooks) == 4 * Hook, "hand the new StreamWindowHooks member on and list it below");
// The StreamControls constructor moves the four StreamWindowHooks in here and adds its two
// switches and two lamps, which gives the four hooks and four pointers.
static_assert(sizeof(stream::StreamOutputsView) == 4 * Hook + 4 * Pointer, "list the new StreamOutputsView member below");
static_assert(sizeof(ProgrammeSelectionView) == 1 * Hook, "list the new ProgrammeSelectionView member below");
static_assert(sizeof(ProgrammeListView) == 2 * Hook, "list the new ProgrammeListView member below");
// A new member here needs two lines below, one under presetView and one under stationView, because
// StationView carries the same struct as its tuning member.
static_assert(sizeof(PresetTuningView) == 13 * Hook, "list the new PresetTuningView member below");
// Measured relative to PresetTuningView, so a member added there stops the build at the assert
// above and not here; this one counts only StationView's own six hooks.
static_assert(sizeof(StationView) == sizeof(PresetTuningView) + 6 * Hook, "list the new StationView member below");
static_assert(sizeof(StationMessagesView) == 2 * Hook, "list the new StationMessagesView member below");
static_assert(sizeof(layout::WindowLayoutView) == 4 * Hook, "list the new WindowLayoutView member below");
static_assert(sizeof(FullInitialisationView) == 4 * Hook, "list the new FullInitialisationView member below");

// Names each member left empty.
struct Check {
    // One template serves both kinds of member, since ! is true for an empty std::function as well
    // as for a null pointer. A plain bool or number would not fit: its false or zero would be
    // reported as unwired.
    template <typename Member>
    void operator()(const Member& member, const char* name)
    {
        if (!member)
            unwired.emplace_back(name);
    }
    // Whether the area holding a view was made; one missing is named by its view as a whole.
    template <typename Area>
    bool made(const std::unique_ptr<Area>& area, const char* view)
    {
        // A missing area adds a single entry such as "tunerView", without a dot, instead of one
        // for each of its members.
        if (!area)
            unwired.emplace_back(view);
        // The caller must skip the area's members on false, because reading its view would go
        // through a null pointer.
        return area != nullptr;
    }
    // Names in the order they were checked; it stays empty when everything is wired.
    std::vector<std::string> unwired;
};

} // namespace

// Goes through the three views Areas holds itself, then through those owned by the separate areas,
// each of these behind made(). An empty hook does not end the walk, so one run gives the whole
// list.
std::vector<std::string> UnwiredHooks(const Areas& areas)
{
    // HOOK, defined next, builds the reported name from its arguments' spelling: HOOK(tuningView,
    // memo) tests tuningView.memo and reports "tuningView.memo". The local references below
    // therefore have to keep the names of their views, as renaming one changes the report.
    Check check;
#define HOOK(view, member) check(view.member, #view "." #member)
    // The tuning, measurement and refresh views are members of Areas, so they exist whenever it
    // does and need no made() test.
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
    HOOK(refreshView, frontEndLost); HOOK(refreshView, streamBytesArrived); HOOK(refreshView, LedGetTSthreadON); HOOK(refreshView, ChoixCodecVideo);
    HOOK(refreshView, RgFormat); HOOK(refreshView, zScope1); HOOK(refreshView, graphBuilt);
    HOOK(refreshView, awaitGraphSettled); HOOK(refreshView, pictureShown); HOOK(refreshView, ResizeVideo);
    HOOK(refreshView, windowPosition); HOOK(refreshView, extraPanelVisible);
    HOOK(refreshView, settingsPanelShowing);
    // The views each area was handed when it was made.
    if (check.made(areas.frontEnd, "frontEndView")) {
        const frontend::FrontEndView& frontEndView = areas.frontEnd->View();
        HOOK(frontEndView, memo); HOOK(frontEndView, setBandWidthMaximum); HOOK(frontEndView, clearLockLeds);
        HOOK(frontEndView, tsErrorBitItem);
    }
    if (check.made(areas.tuner, "tunerView")) {
        const frontend::TunerView& tunerView = areas.tuner->View();
        HOOK(tunerView, memo); HOOK(tunerView, setNimName); HOOK(tunerView, digoleText); HOOK(tunerView, oledText);
        HOOK(tunerView, RgLNB); HOOK(tunerView, Rg22kHz);
        HOOK(tunerView, AfficheContenuSTV6110); HOOK(tunerView, AfficheContenuSTB6100);
        HOOK(tunerView, AfficheContenuSTV6111); HOOK(tunerView, AfficheContenuSTV6120);
    }
    if (check.made(areas.expert, "expertView")) {
        const frontend::ExpertView& expertView = areas.expert->View();
        HOOK(expertView, memo); HOOK(expertView, zcWaveVolume2);
    }
    if (check.made(areas.liveDisplays, "liveView")) {
        const frontend::LiveView& liveView = areas.liveDisplays->View();
        HOOK(liveView, memo); HOOK(liveView, zcSpectrum1); HOOK(liveView, zcSpectrum2);
    }
    if (check.made(areas.streamControls, "streamView")) {
        // The view is read from the StreamOutputs object, where the hooks ended up; the
        // StreamWindowHooks they came in were moved from during construction.
        const stream::StreamOutputsView& streamView = areas.streamControls->Outputs().View();
        HOOK(streamView, UDPOnOff); HOOK(streamView, RecordOnOffBtn); HOOK(streamView, LedUDP);
        HOOK(streamView, LedRecord); HOOK(streamView, memo); HOOK(streamView, message);
        HOOK(streamView, analysisTimer); HOOK(streamView, streamDeviceLost);
    }
    if (check.made(areas.selection, "selectionView")) {
        const ProgrammeSelectionView& selectionView = areas.selection->View();
        HOOK(selectionView, memo);
    }
    if (check.made(areas.programmeList, "listView")) {
        const ProgrammeListView& listView = areas.programmeList->View();
        HOOK(listView, viterbiLockTag); HOOK(listView, frenchTexts);
    }
    if (check.made(areas.presets, "presetView")) {
        const PresetTuningView& presetView = areas.presets->View();
        HOOK(presetView, keepItChecked); HOOK(presetView, setOffsetSign); HOOK(presetView, setLnbOffsetText);
        HOOK(presetView, setFrequencyText); HOOK(presetView, frequencyChange); HOOK(presetView, setDoppler);
        HOOK(presetView, setFplugItem); HOOK(presetView, lnbEnabled); HOOK(presetView, setLnbItem);
        HOOK(presetView, setTone22kItem); HOOK(presetView, readBackBandwidth); HOOK(presetView, setSymbolRateText);
        HOOK(presetView, symbolRateChange);
    }
    if (check.made(areas.messages, "messagesView")) {
        // This area holds two views. If it was not made, only "messagesView" is reported and
        // nothing is said of stationView.
        const StationMessagesView& messagesView = areas.messages->View();
        HOOK(messagesView, memo); HOOK(messagesView, selectBlindMode);
        const StationView& stationView = areas.messages->Station();
        // The member argument may be a path: this tests stationView.tuning.keepItChecked and
        // reports it under that full name. These are checked apart from presetView's, since one
        // copy can be filled while the other is not.
        HOOK(stationView, tuning.keepItChecked); HOOK(stationView, tuning.setOffsetSign);
        HOOK(stationView, tuning.setLnbOffsetText); HOOK(stationView, tuning.setFrequencyText);
        HOOK(stationView, tuning.frequencyChange); HOOK(stationView, tuning.setDoppler);
        HOOK(stationView, tuning.setFplugItem); HOOK(stationView, tuning.lnbEnabled);
        HOOK(stationView, tuning.setLnbItem); HOOK(stationView, tuning.setTone22kItem);
        HOOK(stationView, tuning.readBackBandwidth); HOOK(stationView, tuning.setSymbolRateText);
        HOOK(stationView, tuning.symbolRateChange);
        HOOK(stationView, lnbItem); HOOK(stationView, setDvbModeItem); HOOK(stationView, setWideScan);
        HOOK(stationView, setLowSR); HOOK(stationView, memo); HOOK(stationView, memoStation);
    }
    if (check.made(areas.layout, "layoutView")) {
        const layout::WindowLayoutView& layoutView = areas.layout->View();
        HOOK(layoutView, dessineTraceDerot); HOOK(layoutView, resetTraceCounter); HOOK(layoutView, graphBuilt);
        HOOK(layoutView, ResizeVideo);
    }
#undef HOOK
    return check.unwired;
}

// This view is a local of the start-up step that reads the configuration and is not reachable from
// Areas, hence the separate overload. The step calls it after filling the view and before the
// read, prints each name to standard error and carries on.
std::vector<std::string> UnwiredHooks(const FullInitialisationView& view)
{
    Check check;
    // The names are written out because the parameter is called view, which HOOK would have
    // reported as "view.memo". A renamed member needs its text changed by hand.
    check(view.memo, "fullInitialisationView.memo");
    check(view.setNbBufferTxt, "fullInitialisationView.setNbBufferTxt");
    check(view.setCalibrationPpmTxt, "fullInitialisationView.setCalibrationPpmTxt");
    check(view.applySwitchesAndModes, "fullInitialisationView.applySwitchesAndModes");
    return check.unwired;
}

} // namespace ondrel::app
