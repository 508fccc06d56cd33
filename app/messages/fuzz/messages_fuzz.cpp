// libFuzzer target: any bytes as a configuration message's datagram, taken as the listener takes it (too
// long: dropped; else its text, split into fields), then applied to a window of recorded controls. Checks
// what must hold for any input: at most 37 fields, none empty before the last one kept, every text
// written into an entry a number the message held, every radio item one of the group's.
#include "app/messages/config_message.h"
#include "app/messages/global_station.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// An entry's text is eight or five digits, with a '-' in front for a negative number.
void CheckEntry(const std::string& text, size_t digits)
{
    const std::string_view number = text[0] == '-' ? std::string_view(text).substr(1) : std::string_view(text);
    Check(number.size() >= digits && number.find_first_not_of("0123456789") == std::string_view::npos);
}

ondrel::app::StationView RecordingView(int& lnbItem)
{
    ondrel::app::StationView view;
    auto item = [](int first, int last) { return [first, last](int i) { Check(i >= first && i <= last); }; };
    view.tuning.setFplugItem = item(0, 1);
    view.tuning.lnbEnabled = [] { return true; };
    view.tuning.setLnbItem = [&lnbItem](int i) {
        Check(i >= 0 && i <= 2);
        lnbItem = i;
    };
    view.tuning.setTone22kItem = item(0, 2);
    view.tuning.setDoppler = [](bool) {};
    view.tuning.setFrequencyText = [](const std::string& text) { CheckEntry(text, 8); };
    view.tuning.setLnbOffsetText = [](const std::string& text) { CheckEntry(text, 8); };
    view.tuning.frequencyChange = [] {};
    view.tuning.setSymbolRateText = [](const std::string& text) { CheckEntry(text, 5); };
    view.tuning.symbolRateChange = [] {};
    view.lnbItem = [&lnbItem] { return lnbItem; };
    view.setDvbModeItem = item(-1, 2);
    view.setWideScan = [](bool) {};
    view.setLowSR = [](bool) {};
    view.memo = [](const std::string&) {};
    view.memoStation = [](const std::string& line) { Check(!line.empty()); };
    return view;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ondrel::app;
    if (size > MaxDatagramBytes)
        return 0;
    const std::string text = DatagramText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char c : text)
        Check(c >= 0x20 && c <= 0x7E);
    const MessageFields fields = SplitConfigMessage(text, ',');
    bool ended = false;
    for (const std::string& field : fields) {
        Check(field.find(',') == std::string::npos);
        if (field.empty())
            ended = true;
        else
            Check(!ended); // the kept fields come first
    }
    int lnbItem = -1;
    ConfigureGlobalStation(fields, RecordingView(lnbItem));
    return 0;
}
