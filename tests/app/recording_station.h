/*
 * Builds a set of window callbacks that write what they are asked to do into a list of strings, so
 * that a test can compare both the calls and their order. The setters and handlers append to the
 * trace, while the two LNB queries read the station's fields at the moment of the call, so a test
 * may change them after View(). The callbacks hold a pointer to the station, which must stay in
 * place as long as a view from it is in use.
 */
#pragma once
// The receiver window's controls that a configuration message writes, as a trace of what was done to
// them, in order ("Freq 01255000", "Tone 1", "mskFrequencyChange", ...).
#include "app/messages/station_view.h"

#include <string>
#include <vector>

namespace ondrel::testing {

using Trace = std::vector<std::string>;

struct RecordingStation {
    bool lnbEnabled = true;
    int lnbItem = 0;
    Trace trace;

    app::StationView View()
    {
        app::StationView v;
        auto add = [this](std::string entry) { trace.push_back(std::move(entry)); };
        auto item = [add](const char* what) { return [add, what](int i) { add(std::string(what) + " " + std::to_string(i)); }; };
        auto text = [add](const char* what) { return [add, what](const std::string& t) { add(std::string(what) + " " + t); }; };
        auto box = [add](const char* what) { return [add, what](bool on) { add(std::string(what) + (on ? " on" : " off")); }; };
        auto handler = [add](const char* what) { return [add, what] { add(what); }; };
        v.tuning.keepItChecked = [] { return false; };
        v.tuning.setOffsetSign = text("Sign");
        v.tuning.setLnbOffsetText = text("Offset");
        v.tuning.setFrequencyText = text("Freq");
        v.tuning.frequencyChange = handler("mskFrequencyChange");
        v.tuning.setDoppler = box("Doppler");
        v.tuning.setFplugItem = item("Fplug");
        v.tuning.lnbEnabled = [this] { return lnbEnabled; };
        // The item is kept as well as traced, so that v.lnbItem() answers with the last one set.
        v.tuning.setLnbItem = [this, add](int i) {
            lnbItem = i;
            add("LNB " + std::to_string(i));
        };
        v.tuning.setTone22kItem = item("Tone");
        v.tuning.readBackBandwidth = handler("readBackBandwidth");
        v.tuning.setSymbolRateText = text("SR");
        v.tuning.symbolRateChange = handler("mskSymbolRateChange");
        v.lnbItem = [this] { return lnbItem; };
        v.setDvbModeItem = item("DVBmode");
        v.setWideScan = box("Wide");
        v.setLowSR = box("LowSR");
        v.memo = text("Memo1");
        v.memoStation = text("MemoStation");
        return v;
    }
};

} // namespace ondrel::testing
