#pragma once
// The configuration message applier: a "[GlobalMsg]" message's fields turned into settings of the
// receiver window, in a fixed order, through the same controls and handlers a user works. Pure: the
// controls are reached through a StationView.
#include "app/messages/config_message.h"
#include "app/messages/station_view.h"

#include <string>
#include <string_view>

namespace ondrel::app {

// The fields of a "[GlobalMsg]" message after its marker, in order, each reduced to its value.
struct GlobalSetup {
    std::string Freq;     // frequency, kHz
    std::string offset;   // LNB offset, kHz
    std::string Doppler;  // "yes" or "1" for on
    std::string SR;       // symbol rate, kS/s
    std::string widescan; // "yes" for on
    std::string lowSR;    // "yes" for on
    std::string DVBmode;  // "DVB-S", "DVB-S2" or "Auto"
    std::string Fplug;    // "A" or "B"
    std::string Volt;     // "0", "13" or "18"
    std::string F22kHz;   // "Off", "On" or "TS"
};
GlobalSetup GlobalSetupOfFields(const MessageFields& fields);

// The input ("A", "B"), the LNB supply ("0", "13", "18") (only while RgLNB is enabled) and the tone of a message or memory. The tone
// goes to item 0 when the text is "Off" or the supply is off (item 0), then to item 1 for "On" or 2 for
// "TS": so "On" or "TS" with the supply off switches the tone off first, then on.
void ApplyInputSupplyAndTone(const StationView& view, std::string_view fplug, std::string_view volt,
                             std::string_view tone);
// DVBmodeRg set to no item, then to the mode's item, so that its handler runs even when the item was
// selected already. False, and nothing changed, for a text that names no mode.
bool SelectDvbModeAfresh(const StationView& view, std::string_view mode);
// The wide-scan and low-symbol-rate boxes checked exactly when their text is "yes"; the Doppler box when
// its text is "yes" or "1".
void ApplySearchBoxes(const StationView& view, std::string_view widescan, std::string_view lowSR,
                      std::string_view doppler);

// Applies the fields of a "[GlobalMsg]" message. A record with another marker is logged ("not Global
// message") and nothing of it is applied. Numbers that do not parse leave their entry as it shows, but the
// frequency and symbol-rate change handlers still run; texts that match no item leave their control.
void ConfigureGlobalStation(const MessageFields& fields, const StationView& view);

} // namespace ondrel::app
