#pragma once
// The configuration read of start-up (`FullInitialisation`), as values. It reads the configuration file,
// fills the settings table and works out, step by step in the order the window applies them, what each step
// sets and which lines it writes to the log memo. It touches no control and no hardware: the window applies
// the steps in order, setting controls (which runs their handlers) and calling the routines named below.
//
// Steps with nothing to work out here are applied by the window alone: 13 (decoder set-up and read-backs,
// master clock text, plug choice) and 14 (the 20 ms wait); step 15 needs only `Step15Final` from here.
#include "app/config/calibration_record.h"
#include "receiver/config_settings.h"
#include "receiver/profile_reader.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::app {

using receiver::ProfileFile;

// What the read needs to know about the board.
struct ConfigReadContext {
    uint8_t NimKind = 0;
    // The edition flags that the read looks at.
    bool EditionPro = false;
    bool EditionPlus = false; // "+"
    bool EditionV1 = false;
    int32_t TsBlockSize = 1316;
    EepromUserAreaRead eeprom; // the user area of bridge device A (ReadEepromUserAreaA)
};

using MemoLines = std::vector<std::string>;

// 1. Resets. The window also sets WebErrorCount := 0, NbWebErrTxt := "0", ConfigMessagePending := false,
// LayoutPassCount := 0, AnalysisTries := 0 and places OscarPanel.
struct ConfigStep1Resets {
    std::string versionText = receiver::VersionText; // the first entry of the settings table
    uint8_t DisplayMode = 0;
    double RollOff = 0.35;
};

// 2. The main file read.
struct ConfigStep2MainFile {
    std::string LanguageText;  // [Language] Langue
    bool FrenchTexts = true;   // "Français" selects the French texts
    MemoLines memo;            // a line when the file exists but cannot be read (a missing file is silent)
    // Then a line for each value of either file that is not taken as it stands, with what is used instead
    // (replaced_values.h).
    MemoLines replacedValues;
};

// 3. Buffers.
struct ConfigStep3Buffers {
    int32_t Totalbuffers = 10;
    std::string NbBufferTxt; // TsBlockSize x Totalbuffers + " bytes"
    MemoLines memo;
};

// 4. Call sign, captions and edit texts (after LangueChangeGB), then a rule line.
struct ConfigStep4Captions {
    std::string OM_ID;              // also the OM_ID setting
    int ILSegmentCALLColumns = 0;   // one column per character
    // Control name and text: Station_IDTxt, LocatorTxt, VilleTxt, DirAntenne, GainAntenne, GainPreampli,
    // SR1Btn..SR8Btn, Freq1Btn..Freq8Btn.
    std::vector<std::pair<std::string, std::string>> captions;
    MemoLines memo;
};

// 6. Modulation adjustments and DVB-S C/N texts (the texts, with "dB", are in the settings table).
// Both are decibels of a carrier-to-noise ratio; no receiver measures one beyond +-50 dB, so a value outside
// that range is refused like a text that is no number (error line, the default kept).
inline constexpr double MaxReportDb = 50.0;
struct ConfigStep6Report {
    double AdjustQPSK = 0, Adjust8PSK = 0, Adjust16APSK = 0, Adjust32APSK = 0; // dB
    MemoLines memo;
};

// 7. Switches, window position and video mode, in the window's order: TS, pllcorrection, SRscanmode,
// SRsearchMode, web_switch, record_switch, TsErrorBit_switch, Expert_switch, Xposition, YPosition,
// DualScreen, Video_mode.
struct ConfigStep7Switches {
    bool TScroiseOn = false;             // TScroiseBtn; then SetTScroise
    bool PllCorrectionOn = false;        // autoPllCorrQPSK, AutoPllCorrQPSK2, Autopllcorr8PSK, AutopllcorrAPSK
    bool WideSRScan = false;
    int RgSRfixIndex = 1;                // 0 "fixed", 1 "scan"
    bool WebOn = false;                  // WebOnOffBtn; when on, ChoixImage, then XMLClick
    std::optional<int> ChoixImageIndex;  // 1..3
    bool RecordOn = false;               // RecordOnOffBtn; then imgRecordClick either way
    std::optional<int> RgTSerrorBitIndex; // then RgTSerrorBitClick; nothing on a bad value
    bool ExpertOn = false;
    std::optional<int32_t> SavedWindowLeft; // nothing on a bad value: unchanged
    std::optional<int32_t> SavedWindowTop;
    bool DualScreen = false;
    struct VideoMode {
        int RgAffichageIndex = 1;
        uint8_t DisplayMode = 0;
    };
    std::optional<VideoMode> videoMode; // nothing: RgAffichage and DisplayMode unchanged
    MemoLines memo; // all of this step's lines, in order
    // The same lines by the setting they belong to, for the window that applies the switches one by one:
    // the stream error bit's line comes after the recording switch, the position lines after the expert
    // switch.
    MemoLines tsErrorBitMemo;
    MemoLines positionMemo;
};

// 8. Modes.
struct ConfigStep8Modes {
    std::array<int, 3> Select2ModRgIndices = {2, 1, 0}; // set one after the other
    std::vector<int> DVBmodeRgIndices;                  // set one after the other; empty: unchanged
    bool AutoMsgConfigChk = false;
    bool EnableRgLNB = false; // true: enable RgLNB; false: leave it
};

// 9. Displays (Pro or "+" edition only).
struct ConfigStep9Displays {
    MemoLines memo;
    bool SetOledDisplayOn = false;   // set only, never cleared here
    bool SetDigoleDisplayOn = false;
};

// 10. The second file: programmes and UDP texts (the texts are in the settings table too).
struct ConfigStep10SecondFile {
    struct IniProgram {
        std::string name, videoPid, audioPid, videoCodec, audioCodec;
    };
    uint8_t IniProgramCount = 0;
    std::array<IniProgram, 6> IniProgramTable;
    MemoLines memo; // a line when the file exists but cannot be read
};

// 11. Baseband gain (after the constellation reset, setOscilloScale, LockActionsPending := 1 and
// GetTimingLockDetectLevel, which the window does).
enum class BasebandGainSetter { None, STV6110, STB6100, STV6111, STV6120 };
// In order: when `apply`, CboxBBgain checked or unchecked, then (manual gain) TbarBaseBandGain's position,
// the setter and SetTScroise; last, whether or not `apply`, CboxBBgain unchecked and disabled when
// `disableCboxBBgain` (kinds 2, 5 and 6, whose tuners have no automatic baseband gain).
struct ConfigStep11BasebandGain {
    bool apply = false;               // BBgainAuto_switch was a valid integer
    bool CboxBBgainChecked = false;   // automatic gain (the value 1)
    std::optional<int> TbarBaseBandGainPosition;
    BasebandGainSetter setter = BasebandGainSetter::None;
    bool thenSetTScroise = false;
    bool disableCboxBBgain = false;
};

// 12. Symbol rate from preset 1; nothing when SR1Value is not an integer.
struct ConfigStep12SymbolRate {
    std::string mskSymbolRateText;
    bool LowSRcheck = false; // then LowSRonoff
};

// 15. What the last step takes from the file.
struct ConfigStep15Final {
    bool SaveOnOffOn = false; // dsave_switch
};

struct ConfigReadResult {
    receiver::ConfigSettings Settings;
    ConfigStep1Resets Step1Resets;
    ConfigStep2MainFile Step2MainFile;
    ConfigStep3Buffers Step3Buffers;
    ConfigStep4Captions Step4Captions;
    CalibrationOutcome Step5Calibration;
    ConfigStep6Report Step6Report;
    ConfigStep7Switches Step7Switches;
    ConfigStep8Modes Step8Modes;
    ConfigStep9Displays Step9Displays;
    ConfigStep10SecondFile Step10SecondFile;
    ConfigStep11BasebandGain Step11BasebandGain;
    std::optional<ConfigStep12SymbolRate> Step12SymbolRate;
    ConfigStep15Final Step15Final;
};

// Converts what the two files hold. `secondFile` gives the [PIDs] programmes and the [UDP] texts; every
// other setting comes from `mainFile`.
ConfigReadResult ConvertConfiguration(const ProfileFile& mainFile, const ProfileFile& secondFile,
                                      const ConfigReadContext& context);

// Reads `configFileName` in `configDirectory`, and the [PIDs] programmes and [UDP] texts from the
// default configuration file there (the same file unless the command line named another), then converts.
// Both files are read completely and closed first.
ConfigReadResult ReadConfiguration(const std::filesystem::path& configDirectory, const std::string& configFileName,
                                   const ConfigReadContext& context);

} // namespace ondrel::app
