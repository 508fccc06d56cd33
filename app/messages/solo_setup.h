#pragma once
// The three memories of the tuner panel: a memory stores the window's whole reception set-up (entries,
// search boxes, DVB mode and code rate, input, supply, tone, PIDs, codecs and picture format) and recalls it
// through the same controls and handlers a user works. They live as long as the program runs. Pure: the
// window's state comes in as a snapshot, and the recall reaches the controls through a view.
#include "app/messages/station_view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace ondrel::app {

struct SoloSetup {
    std::string NomStation;  // the programme name
    std::string Provider;
    std::string Freq;        // the entries' texts
    std::string offset;
    std::string Doppler;     // "yes" / "no"
    std::string SR;
    std::string widescan;    // "yes" / "no"
    std::string lowSR;       // "yes" / "no"
    std::string DVBmode;     // "DVB-S", "DVB-S2", "Auto"
    std::string FEC;         // "All", "1/2" ... "7/8" (DVB-S only)
    std::string Fplug;       // "A" / "B"
    std::string Volt;        // "0", "13", "18"
    std::string F22kHz;      // "Off", "On", "TS"
    std::string PIDvideo;
    std::string PIDaudio;
    std::string CodecVideo;  // "Mpeg2", "H264", "H265"
    std::string CodecAudio;  // "MPA", "AAC", "AC3"
    std::string VideoFormat; // "4/3", "16/9", "1/1", "auto"
    friend bool operator==(const SoloSetup&, const SoloSetup&) = default;
};

// Memories 1 to 3, all texts empty at start.
class SoloMemories {
public:
    static constexpr int Count = 3;
    SoloSetup& operator[](int n) { return memories_.at(size_t(n - 1)); }
    const SoloSetup& operator[](int n) const { return memories_.at(size_t(n - 1)); }

private:
    std::array<SoloSetup, Count> memories_{};
};

// What a store reads of the window. Items are -1 when the radio group has no selection.
struct SoloSnapshot {
    std::string ProgramRcvTxt, ProviderTxt;
    std::string mskFrequency, MskLNBOffset, mskSymbolRate;
    bool DopplerChecked = false, WideScanChecked = false, LowSRChecked = false;
    bool TimingLockOn = false;    // LedTimingLock's Tag is 1
    uint32_t FoundSymbolRate = 0; // S/s, as the demodulator measured it
    int32_t SymbolRateOffset = 0; // S/s
    int DVBmodeItem = -1;
    std::string DemodStateTxt; // the demodulator's mode as shown
    std::string FecTxt;        // the DVB-S code rate as shown
    int FplugItem = -1, LnbItem = -1, Tone22kItem = -1;
    std::string mskVideoPid, mskAudioPid;
    int VideoCodecItem = -1, AudioCodecItem = -1, FormatItem = -1;
};

// The code rate text the decoder shows while it knows none.
inline constexpr std::string_view UnknownFecText = "   ??????   ";

// Stores the snapshot into `memory`, field by field. A wide scan with the timing lock stores the symbol
// rate received (kS/s, rounded) and "no" for the wide scan. The code rate is stored only in DVB-S; a radio
// group without a selection leaves its field as it was.
void MemoriseSoloSetup(const SoloSnapshot& window, SoloSetup& memory);

// The controls a recall writes besides those of a message.
struct SoloRecallView {
    StationView station;
    std::function<std::string()> autoPidSetting;            // the [PIDs] AutoPID setting
    std::function<void(const std::string&)> setAutoPidSetting;
    std::function<void()> switchAutoPidOff;                 // AutoPIDbtn off, no handler run
    std::function<void()> PidFromIni;                       // the programme buttons from the configuration
    std::function<void(int)> setFecItem;                    // FecSQPSKrg
    std::function<void(const std::string&)> setVideoPidText; // mskVideoPid
    std::function<void(const std::string&)> setAudioPidText; // mskAudioPid
    std::function<void(int)> setVideoCodecItem;             // ChoixCodecVideo
    std::function<void(int)> setAudioCodecItem;             // ChoixCodecAudio
    std::function<void()> mskPidChange;
    std::function<void(int)> setFormatItem;                 // RgFormat
    std::function<void(const std::string&)> setProgramRcvTxt;
    std::function<void(const std::string&)> setProviderTxt;
    // The first row of the programme table (name, video PID, audio PID, video codec, audio codec,
    // provider) and the first programme button: caption and colour by the video codec.
    std::function<void(const std::array<std::string, 6>&)> setFirstProgramme;
};

// Recalls `memory` into the window. The AutoPID setting is "no" while the recall's handlers run, so that
// a retune does not turn the automatic programme list back on, and is restored on every way out.
void ConfigureSoloSetup(const SoloSetup& memory, const SoloRecallView& view);

} // namespace ondrel::app
