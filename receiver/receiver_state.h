#pragma once
// The receiver window's shared state: the variables that more than one handler, thread or area reads or
// writes, with their values at program start. The window owns one ReceiverState.
//
// Threads: the main thread runs every handler, timer and all register and GPIO traffic. The stream
// reader and the report thread share the values marked "shared" below; each is a SharedValue, one atomic
// word read and written whole without a lock, so a reader may see a value one tick old. The settings
// table has a lock of its own. Everything not marked shared belongs to the main thread.
//
// The table analysis keeps its own state (the capture buffer, AnalysisBlockCount published with release
// ordering, AnalysisDone, AnalysisResetRequest, LastPmtPid in its tables): stream::TsAnalysis, owned by
// the stream area.
//
// Held elsewhere: the window's own ConfigFileName and WindowShown (MainWindow); the snapshots' folder
// (PictureDirectory, in the picture reports' options); the thread objects, the recording file, the UDP
// client and its buffer, the playback graph, the data log file and the programme buttons belong to the
// area that runs them.
#include "receiver/shared_value.h"

#include "receiver/config_settings.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::receiver {

// A board edition as read at start-up.
struct Edition {
    bool Plus = false;  // "+"
    bool Plain = false; // plain Rendax
    bool Pro = false;
    bool Pro2 = false;
    bool Pikdax = false;
    bool Express = false;
    bool V1 = false;
    friend bool operator==(const Edition&, const Edition&) = default;
};

// The edition flags (shared: the report thread reads them). Set at start-up, never changed afterwards.
struct BoardEditionFlags {
    SharedValue<bool> Plus;
    SharedValue<bool> Plain;
    SharedValue<bool> Pro;
    SharedValue<bool> Pro2;
    SharedValue<bool> Pikdax;
    SharedValue<bool> Express;
    SharedValue<bool> V1;

    void clear() { store({}); }
    void store(const Edition& e)
    {
        Plus = e.Plus;
        Plain = e.Plain;
        Pro = e.Pro;
        Pro2 = e.Pro2;
        Pikdax = e.Pikdax;
        Express = e.Express;
        V1 = e.V1;
    }
    Edition load() const { return {Plus, Plain, Pro, Pro2, Pikdax, Express, V1}; }
};

// The configuration's text settings by key, keys matched without regard to case (shared: the report
// thread reads them).
class ConfigSettingsTable {
public:
    ConfigSettingsTable() = default;
    ConfigSettingsTable(const ConfigSettingsTable& other) : values_(other.snapshot()) {}
    ConfigSettingsTable& operator=(const ConfigSettingsTable& other)
    {
        assign(other.snapshot());
        return *this;
    }

    std::optional<std::string> get(const std::string& key) const
    {
        std::lock_guard lock(mutex_);
        if (const std::string* value = values_.Find(key))
            return *value;
        return std::nullopt;
    }
    void set(const std::string& key, std::string value)
    {
        std::lock_guard lock(mutex_);
        values_.Set(key, std::move(value));
    }
    // Replaces the whole table (the configuration read).
    void assign(ConfigSettings values)
    {
        std::lock_guard lock(mutex_);
        values_ = std::move(values);
    }
    ConfigSettings snapshot() const
    {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    mutable std::mutex mutex_;
    ConfigSettings values_;
};

// The constellation's display points: the latest 1024 samples as pixels from the centre of the
// constellation panel, written 16 at a time from position 0, 16, .., 1008 and round again.
struct ConstellationRing {
    static constexpr size_t Size = 1024;
    static constexpr size_t Batch = 16;
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    std::array<Point, Size> points{};
    uint16_t position = 0; // where the next batch goes

    void Clear()
    {
        points.fill({});
        position = 0;
    }
};

struct ReceiverState {
    static constexpr size_t AnalysisBlockLimitMax = 9360;

    // Window, threads and start-up.
    bool ChannelsClosed = true;          // no bridge channel left to close (set before the channel choice)
    bool I2cChannelFound = false;        // channel A was opened during the channel choice
    uint32_t DeviceIndexA = 0;           // device-list index of the I2C channel
    uint32_t DeviceIndexB = 0;           // device-list index of the stream channel
    std::string FirstChannelDescription; // description of the first channel opened
    BoardEditionFlags BoardEdition;      // shared
    std::array<uint8_t, 5> DisplayValueColumns{}; // Digole columns: input, frequency, SR, RF level, MER

    // Front end and tuning.
    SharedValue<uint8_t> NimKind;           // front-end module kind 0 to 7; shared
    uint32_t MinSymbolRate = 0;             // S/s
    uint32_t TuningRangeMin = 0;            // kHz
    uint32_t TuningRangeMax = 0;            // kHz
    uint32_t SymbolRate = 0;                // S/s; start-up sets 4,000,000
    SharedValue<uint32_t> SymbolRateKs;     // kS/s; shared
    uint32_t Frequency = 0;                 // kHz
    uint32_t LnbOffset = 0;                 // kHz
    uint32_t RequestedIntermediateFreq = 0; // kHz
    uint32_t TunedIntermediateFreq = 0;     // kHz
    int32_t LowSrTuningOffset = 0;          // Hz
    uint32_t TunerFrequency = 0;            // kHz, read back from the tuner
    uint32_t FreqMise = 0;                  // kHz, the frequency last set on the tuner
    double CalibrationPpm = 0.0;            // tuner frequency correction
    std::array<double, 4> ModulationAdjustDb{}; // DVB-S2 QPSK, 8PSK, 16APSK, 32APSK adjustments of the C/N target
    int32_t TargetCarrierOffset = 0;        // kHz
    int32_t FoundCarrierOffset = 0;         // kHz
    uint32_t FoundSymbolRate = 0;           // S/s, the symbol rate the demodulator found
    int32_t SymbolRateOffset = 0;           // S/s, its offset as the demodulator found it
    bool LockActionsPending = false;
    bool ColdStartLockSeen = false;
    bool WarmStartFlag = false;
    bool LockTimePending = false;
    uint32_t LockTimeStart = 0;         // tick count, ms
    SharedValue<uint8_t> DemodLockMode; // 0 none, 1 DVB-S, 2 DVB-S2; shared
    bool TsPresent = false;
    double RollOff = 0.0; // 0.35 from every configuration read
    uint8_t Modcod = 0;
    uint8_t ModcodFrame = 0;  // the frame found with Modcod: bit 1 short frames, bit 0 pilots
    uint8_t DvbSCodeRate = 0; // the DVB-S code rate found, numerator and denominator in its nibbles (0x34: 3/4)
    double CnNeeded = 0.0;         // dB
    bool CnNeededKnown = true;     // cleared while the need's text reads as no number or the MODCOD has none
    SharedValue<int32_t> CnTenths; // tenths of dB; shared
    uint8_t Agc2Reference = 0;     // 56, 87 or 211
    uint16_t BbGainAgc2Threshold = 0;
    uint16_t BbGainAgc1High = 0;
    uint16_t BbGainAgc1LowOffset = 0;
    uint8_t LnbVoltageInputA = 0; // 0, 13 or 18
    uint8_t LnbVoltageInputB = 0;
    uint8_t Tone22kInputA = 0; // 0 off, 1 on, 2 TS
    uint8_t Tone22kInputB = 0;
    int32_t SearchCount = 0; // back to 0 after 65000
    double ConstellScale = 1.2;
    struct ConstellationSamples {
        std::array<SharedValue<int32_t>, 16> I{};
        std::array<SharedValue<int32_t>, 16> Q{};
    };
    ConstellationSamples ConstellIQ; // the 16 latest scaled samples; shared
    ConstellationRing ConstellRing;  // the points the constellation draws
    bool ConstellDrawPending = false; // set while a refresh tick runs; the constellation draws once when cleared

    // Stream reader, analysis and programmes.
    SharedValue<bool> TsThreadRunning;          // shared
    SharedValue<bool> FastReadMode;             // shared
    SharedValue<uint32_t> TsBytesTotal;         // shared
    SharedValue<int32_t> Totalbuffers{10};      // blocks per hand-over, 2 to 30; shared
    SharedValue<bool> RecordingOn;              // shared
    SharedValue<bool> UdpOutputOn;              // shared
    SharedValue<bool> AnalysisCaptureOn;        // shared
    SharedValue<uint16_t> AnalysisBlockLimit;    // at most AnalysisBlockLimitMax; shared
    // Programmes on the six buttons: name, video PID, audio PID, video codec, audio codec, provider.
    std::array<std::array<std::string, 6>, 6> ProgramTable;
    uint8_t IniProgramCount = 0; // programmes of the configuration's [PIDs] section, 0 to 6
    std::array<std::array<std::string, 5>, 6> IniProgramTable;

    // Playback.
    SharedValue<bool> GraphRunning; // shared
    std::string VideoCodecName;     // "Mpeg2", "H264", "H265"; start-up sets "Mpeg2"
    std::string AudioCodecName;     // "MPA", "AAC", "AC3"; start-up sets "MPA"
    uint16_t SelectedVideoPid = 0;
    uint16_t SelectedAudioPid = 0;
    uint16_t GraphVideoPid = 0xFFFF;
    uint16_t GraphAudioPid = 0xFFFF;
    bool VideoChangeGuard = false;
    bool AudioChangeGuard = false;

    // Window arrangement and displays.
    uint8_t DisplayMode = 0; // 0 normal .. 4 adapted
    int32_t SavedWindowTop = 0;
    int32_t SavedWindowLeft = 0;
    bool DualScreen = false; // the "maxi" layout keeps the window's left edge
    std::string DetectedFormatText; // "4/3", "16/9", "1/1"
    uint32_t DetectedFormatIndex = 0;
    uint16_t DefinitionWidth = 720; // the video definition the layout scales (getHVdefinition)
    uint16_t DefinitionHeight = 540;
    int32_t LastClientWidth = 1070; // the client size the last layout set
    int32_t LastClientHeight = 730;
    uint32_t LayoutPassCount = 0;   // layouts since the configuration read
    bool OledDisplayOn = false;
    bool DigoleDisplayOn = false;

    // Settings, messages and reports.
    ConfigSettingsTable ConfigSettings;    // shared
    SharedValue<uint8_t> ActiveFreqPreset; // 1 to 8; shared
    std::array<std::string, 37> ConfigMessageFields;
    bool ConfigMessagePending = false;
    SharedValue<bool> DataLogOpen;       // shared
    SharedValue<uint16_t> WebErrorCount; // wraps; incremented with fetch_add; shared
    uint8_t PictureSource = 3; // the picture step's source: 0 video, 1 the QSL picture, 3 none
};

} // namespace ondrel::receiver
