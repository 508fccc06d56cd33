/*
 * Stores the window's set-up as texts in a memory and applies such a memory to the controls again.
 * Storing works on a snapshot; an item that has no text leaves the memory's former text in place.
 * Recall holds the AutoPID setting at "no" for its whole run and sets the reception controls, then
 * PIDs, codecs and format, then names and tuning entries, and the first programme last. It shares
 * the input, mode and box steps with the global message.
 */
#include "app/messages/solo_setup.h"

#include "app/messages/global_station.h"
#include "app/messages/station_items.h"

#include "frontend/frequency_plan.h"
#include "app/preset_rules.h"
#include "stream/programmes/codec_choice.h"

#include <optional>

namespace ondrel::app {

namespace {

// The text of a group's item; a group without a selection leaves `field` as it was.
template <size_t N>
void StoreItem(const std::array<std::string_view, N>& texts, int item, std::string& field)
{
    if (const std::string_view text = TextOfItem(texts, item); !text.empty())
        field = std::string(text);
}

std::string YesNo(bool on) { return on ? "yes" : "no"; }

// Keeps the AutoPID setting aside as "no" and puts it back when it goes.
class AutoPidKeptAside {
public:
    // The setting is read in the initialiser list, before the body overwrites it. The view is held
    // by reference and must outlive this object.
    explicit AutoPidKeptAside(const SoloRecallView& view) : view_(view), kept_(view.autoPidSetting())
    {
        view_.setAutoPidSetting("no");
    }
    ~AutoPidKeptAside() { view_.setAutoPidSetting(kept_); }
    AutoPidKeptAside(const AutoPidKeptAside&) = delete;
    AutoPidKeptAside& operator=(const AutoPidKeptAside&) = delete;

private:
    const SoloRecallView& view_;
    std::string kept_;
};

} // namespace

void MemoriseSoloSetup(const SoloSnapshot& window, SoloSetup& memory)
{
    memory.NomStation = window.ProgramRcvTxt;
    memory.Provider = window.ProviderTxt;
    memory.Freq = window.mskFrequency;
    memory.offset = window.MskLNBOffset;
    memory.Doppler = YesNo(window.DopplerChecked);
    memory.SR = window.mskSymbolRate;
    if (!window.WideScanChecked) {
        memory.widescan = "no";
    } else if (window.TimingLockOn) {
        // The symbol rate the scan found replaces the entry, and the memory tunes it without a scan.
        const int64_t received = int64_t{window.FoundSymbolRate} + window.SymbolRateOffset;
        // Replaces the entry's text copied above: 1499000 found with an offset of 1000 gives
        // 1500000, stored as "01500".
        memory.SR = ZeroPadded(frontend::DivRound(received, 1000), 5);
        memory.widescan = "no";
    } else {
        memory.widescan = "yes";
    }
    memory.lowSR = YesNo(window.LowSRChecked);
    if (window.DVBmodeItem == 2) // automatic: the mode the demodulator found, when it found one
        memory.DVBmode = window.DemodStateTxt == "DVB-S" || window.DemodStateTxt == "DVB-S2" ? window.DemodStateTxt : "Auto";
    else
        StoreItem(DvbModeTexts, window.DVBmodeItem, memory.DVBmode);
    // Tests the mode just stored, so it must follow that step. For another mode the older FEC text
    // stays, which does no harm because recall reads it only for "DVB-S".
    if (memory.DVBmode == "DVB-S")
        memory.FEC = window.FecTxt == UnknownFecText ? "All" : window.FecTxt;
    StoreItem(FplugTexts, window.FplugItem, memory.Fplug);
    StoreItem(VoltTexts, window.LnbItem, memory.Volt);
    StoreItem(ToneTexts, window.Tone22kItem, memory.F22kHz);
    memory.PIDvideo = window.mskVideoPid;
    memory.PIDaudio = window.mskAudioPid;
    if (const std::string_view codec = stream::VideoCodecOfItem(window.VideoCodecItem); !codec.empty())
        memory.CodecVideo = std::string(codec);
    if (const std::string_view codec = stream::AudioCodecOfItem(window.AudioCodecItem); !codec.empty())
        memory.CodecAudio = std::string(codec);
    StoreItem(FormatTexts, window.FormatItem, memory.VideoFormat);
}

void ConfigureSoloSetup(const SoloSetup& memory, const SoloRecallView& view)
{
    const StationView& station = view.station;
    // Needs a name to live until the function returns; an unnamed object would put the setting
    // back at once, before the steps below.
    const AutoPidKeptAside autoPid(view);
    // Comes after the setting was saved, so a change this call makes to it is undone at the end.
    view.switchAutoPidOff();
    view.PidFromIni();

    ApplyInputSupplyAndTone(station, memory.Fplug, memory.Volt, memory.F22kHz);
    // The mode is selected whichever it is; the FEC follows only for "DVB-S", so "DVB-S2" sets the
    // mode and leaves the FEC control alone.
    if (SelectDvbModeAfresh(station, memory.DVBmode) && memory.DVBmode == "DVB-S")
        if (const std::optional<int> fec = ItemOfText(FecTexts, memory.FEC))
            view.setFecItem(*fec);
    ApplySearchBoxes(station, memory.widescan, memory.lowSR, memory.Doppler);

    view.setVideoPidText(memory.PIDvideo);
    view.setAudioPidText(memory.PIDaudio);
    if (const std::optional<int> item = stream::VideoItemOfCodec(memory.CodecVideo))
        view.setVideoCodecItem(*item);
    if (const std::optional<int> item = stream::AudioItemOfCodec(memory.CodecAudio))
        view.setAudioCodecItem(*item);
    // Called once, after both PIDs and both codecs are written, so the handler sees the complete
    // set.
    view.mskPidChange();
    // "Auto" goes to item 3 without a lookup; a text that FormatTexts does not hold leaves the
    // control as it is.
    if (memory.VideoFormat == "Auto")
        view.setFormatItem(3);
    else if (const std::optional<int> item = ItemOfText(FormatTexts, memory.VideoFormat))
        view.setFormatItem(*item);

    view.setProgramRcvTxt(memory.NomStation);
    view.setProviderTxt(memory.Provider);
    // The stored texts go in as they are, without the parsing and padding a message's numbers get,
    // so an empty one is written too.
    station.tuning.setFrequencyText(memory.Freq);
    station.tuning.setLnbOffsetText(memory.offset);
    station.tuning.frequencyChange();
    station.tuning.setSymbolRateText(memory.SR);
    station.tuning.symbolRateChange();

    // Built from the memory rather than read back from the controls, so changes made by the
    // handlers above do not reach it. The values are matched by position, and their order must be
    // kept.
    view.setFirstProgramme(
        {memory.NomStation, memory.PIDvideo, memory.PIDaudio, memory.CodecVideo, memory.CodecAudio, memory.Provider});
}

} // namespace ondrel::app
