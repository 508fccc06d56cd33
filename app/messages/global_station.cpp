/*
 * Moves the settings of one message onto the window's controls through the callbacks of a
 * StationView. The fields are first copied by position into a GlobalSetup; then helpers set the
 * input, supply, tone, mode and boxes, and the numeric entries follow, with texts written before
 * their change handler is called. The helpers take plain texts and keep no state, so a stored
 * memory can be applied through them as well.
 */
#include "app/messages/global_station.h"

#include "app/messages/station_items.h"

namespace ondrel::app {

namespace {

std::string Value(const MessageFields& fields, size_t index) { return std::string(FieldValue(fields[index])); }

} // namespace

GlobalSetup GlobalSetupOfFields(const MessageFields& fields)
{
    GlobalSetup setup;
    // Entry 0 holds the marker, so the settings start at 1. A short message leaves the later ones
    // empty, and MessageNumber rejects an empty text.
    setup.Freq = Value(fields, 1);
    setup.offset = Value(fields, 2);
    setup.Doppler = Value(fields, 3);
    setup.SR = Value(fields, 4);
    setup.widescan = Value(fields, 5);
    setup.lowSR = Value(fields, 6);
    setup.DVBmode = Value(fields, 7);
    setup.Fplug = Value(fields, 8);
    setup.Volt = Value(fields, 9);
    setup.F22kHz = Value(fields, 10);
    return setup;
}

void ApplyInputSupplyAndTone(const StationView& view, std::string_view fplug, std::string_view volt,
                             std::string_view tone)
{
    if (const std::optional<int> item = ItemOfText(FplugTexts, fplug))
        view.tuning.setFplugItem(*item);
    if (view.tuning.lnbEnabled())
        if (const std::optional<int> item = ItemOfText(VoltTexts, volt))
            view.tuning.setLnbItem(*item);
    // The supply is read back from the control rather than taken from `volt`, because the step
    // above may have been skipped or may have found no item.
    if (tone == "Off" || view.lnbItem() == 0)
        view.tuning.setTone22kItem(0);
    if (tone == "On")
        view.tuning.setTone22kItem(1);
    else if (tone == "TS")
        view.tuning.setTone22kItem(2);
}

bool SelectDvbModeAfresh(const StationView& view, std::string_view mode)
{
    const std::optional<int> item = ItemOfText(DvbModeTexts, mode);
    // An unknown text returns before the selection is cleared, so the current mode stays.
    if (!item)
        return false;
    view.setDvbModeItem(-1);
    view.setDvbModeItem(*item);
    return true;
}

void ApplySearchBoxes(const StationView& view, std::string_view widescan, std::string_view lowSR,
                      std::string_view doppler)
{
    // The boxes are written on each call: an absent or unknown text unchecks them instead of
    // leaving them as they were.
    view.setWideScan(widescan == "yes");
    view.setLowSR(lowSR == "yes");
    view.tuning.setDoppler(doppler == "yes" || doppler == "1");
}

void ConfigureGlobalStation(const MessageFields& fields, const StationView& view)
{
    if (fields[0] != GlobalMarker) {
        // Only a message shown in the station memo is applied: a stray record would uncheck the search
        // boxes and retune to nothing it said.
        view.memo("not Global message");
        return;
    }
    const GlobalSetup setup = GlobalSetupOfFields(fields);
    ApplyInputSupplyAndTone(view, setup.Fplug, setup.Volt, setup.F22kHz);
    SelectDvbModeAfresh(view, setup.DVBmode);
    ApplySearchBoxes(view, setup.widescan, setup.lowSR, setup.Doppler);
    // "Freq=1250000" was reduced to "1250000" and is written as "01250000".
    if (const std::optional<int64_t> frequency = MessageNumber(setup.Freq))
        view.tuning.setFrequencyText(Low32Padded(*frequency, 8));
    if (const std::optional<int64_t> offset = MessageNumber(setup.offset))
        view.tuning.setLnbOffsetText(Low32Padded(*offset, 8));
    // Called once, after both the frequency and the offset are in place, so the handler does not
    // meet a new frequency beside an old offset.
    view.tuning.frequencyChange();
    if (const std::optional<int64_t> symbolRate = MessageNumber(setup.SR))
        view.tuning.setSymbolRateText(Low32Padded(*symbolRate, 5));
    view.tuning.symbolRateChange();
    view.memoStation("***  message applied  ***");
}

} // namespace ondrel::app
