/*
 * Gives the window's controls their parent, place and size from one table built at compile time.
 * Hand-written rows come first, and BuildTable appends the rows that ButtonGrid computes for the
 * preset and programme buttons. ApplyPlacements walks the table once, finds widgets by object
 * name, makes a caption label where a named one is absent, and moves what it finds under the row's
 * parent. Coordinates count from the parent's top left corner, so a box can move without its
 * contents being edited. Names are the only link to the widgets: a renamed control is passed over
 * without a message.
 */
#include "app/layout/placements.h"

#include "widgets/radio_group.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <array>

namespace ondrel::app::layout {

namespace {

// Rows of buttons: the first `count` of `names`, `perRow` to a row, `step` apart across and down.
template <size_t N>
constexpr void ButtonGrid(std::array<Placement, N>& rows, size_t& at, const std::array<const char*, 8>& names,
                          const char* parent, int count, int perRow, int x, int y, int width, int height,
                          int stepAcross, int stepDown)
{
    for (int i = 0; i < count; ++i)
        rows[at++] = {names[static_cast<size_t>(i)], parent, x + stepAcross * (i % perRow),
                      y + stepDown * (i / perRow), width, height};
}

// The order is the position: the first name gets the top left cell. The spelling has to match the
// object names, case included, because findChild compares them exactly.
constexpr std::array<const char*, 8> FreqButtons{"Freq1Btn", "Freq2Btn", "Freq3Btn", "Freq4Btn",
                                                 "Freq5Btn", "Freq6Btn", "Freq7Btn", "Freq8Btn"};
constexpr std::array<const char*, 8> SymbolRateButtons{"SR1Btn", "SR2Btn", "SR3Btn", "SR4Btn",
                                                       "SR5Btn", "SR6Btn", "SR7Btn", "SR8Btn"};
// The two null entries pad the list to the 8 names ButtonGrid takes and are not reached, as
// BuildTable passes a count of 6. Raising that count means filling them first and enlarging
// GridRows by as many.
constexpr std::array<const char*, 8> ProgramButtons{"program1Btn", "program2Btn", "program3btn", "program4btn",
                                                    "program5btn", "program6btn", nullptr, nullptr};

// clang-format off
constexpr Placement Fixed[] = {
    // ---- The panels as designed (the layout moves them and sizes the video) ----
    {"PanelCommandesTuner", nullptr,   0,   0, 240, 580},
    {"PanelReglages",       nullptr, 240,   0, 720, 580},
    {"PanelDecodage",       nullptr, 960,   0, 240, 580},
    {"PanelInstruments",    nullptr,   0, 580, 960, 190},
    {"PanelQuit",           nullptr, 960, 580, 240, 190},
    {"PanelMemo1",          nullptr, 479,  71, 480, 400},
    {"LicensePanel",        nullptr, 479,  71, 480, 400},
    {"CadreEcran",          "PanelReglages", 4, 4, 412, 200},

    // ---- Tuner panel: tuning entries, search, tuner, presets, LNB supply and tone, lamps ----
    {"TuningBox",        "PanelCommandesTuner", 2,   2, 236, 96},
    {"StaticText3",      "TuningBox",   2,  4, 116, 16},
    {"mskFrequency",     "TuningBox", 120,  0, 100, 22},
    {"LnbOffsetTitle",   "TuningBox",   2, 28,  92, 16},
    {"OffsetSignBtn",    "TuningBox",  96, 24,  22, 22},
    {"MskLNBOffset",     "TuningBox", 120, 24, 100, 22},
    {"SymbolRateTitle",  "TuningBox",   2, 52,  92, 16},
    {"mskSymbolRate",    "TuningBox", 120, 48,  70, 22},
    {"LowSRcheck",       "TuningBox",   2, 76, 100, 18},
    {"WideSRScan",       "TuningBox", 110, 76, 110, 18},

    {"SearchBox",        "PanelCommandesTuner", 2, 100, 236, 104},
    {"DVBmodeRg",        "SearchBox",   2,  0, 232, 44, 3},
    {"Button3",          "SearchBox",   2, 48,  60, 36},
    {"Onesearch",        "SearchBox",  66, 48,  80, 36},
    {"ResetColdBtn",     "SearchBox", 150, 48,  60, 22},
    {"ColdWarmTxt",      "SearchBox", 150, 72,  60, 16},
    {"nbSSCTxt",         "SearchBox",   2, 86,  40, 16},
    {"NbOneSearchTxt",   "SearchBox",  46, 86,  40, 16},
    {"LockTimeTxt",      "SearchBox",  90, 86, 110, 16},

    {"TunerBox",         "PanelCommandesTuner", 2, 206, 236, 136},
    {"FplugChoiceRg",    "TunerBox",   2,   0,  84, 44},
    {"LNAgainTxt",       "TunerBox",  92,   4, 100, 16},
    {"LNAoverload",      "TunerBox", 216,   4,  16, 16},
    {"Read_LNA_btn",     "TunerBox",  90,  22,  70, 22},
    {"VGLNAinitBtn",     "TunerBox", 164,  22,  70, 22},
    {"StaticText37",     "TunerBox",   2,  46, 120, 16},
    {"TbarBaseBandGain", "TunerBox",   2,  62, 128, 24},
    {"BaseBandGainTxt",  "TunerBox", 134,  66,  28, 16},
    {"CboxBBgain",       "TunerBox", 166,  64,  60, 20},
    {"StaticText40",     "TunerBox",   2,  90, 120, 16},
    {"TBarBandWidth",    "TunerBox",   2, 106, 160, 24},
    {"BandWidthTxt",     "TunerBox", 166, 110,  60, 16},

    // The memories: the write row beside the last frequency presets, the recall row beside the last
    // symbol-rate presets.
    {"MemoryWriteBox",     "PanelCommandesTuner", 160, 390,  80, 20},
    {"MemoryRecallBox",    "PanelCommandesTuner", 160, 458,  80, 20},
    {"RgLNB",              "PanelCommandesTuner",   2, 482, 116, 74, 1},
    {"Rg22kHz",            "PanelCommandesTuner", 122, 482, 116, 74, 1},
    {"LampBox",            "PanelCommandesTuner",   4, 560, 140, 16},
    {"calibration_ppmTxt", "PanelCommandesTuner", 150, 560,  86, 16},

    // ---- Decoding panel: programme, buttons, codecs, PIDs, format, notes, switches, board ----
    {"Label4",            "PanelDecodage",   6,   4,  54, 16, 0, "Program"},
    {"ProgramRcvTxt",     "PanelDecodage",  62,   4, 172, 16},
    {"ProviderTxt",       "PanelDecodage",   6,  22, 112, 16},
    {"Label5",            "PanelDecodage", 122,  22,  42, 16, 0, "infos :"},
    {"InfoProgramTxt",    "PanelDecodage", 166,  22,  68, 16},
    {"CodecTxt",          "PanelDecodage",   6,  40, 200, 16},
    {"LedGraphe",         "PanelDecodage", 218,  41,  14, 14},
    {"ResetGraphBtn",     "PanelDecodage",   6, 116,  60, 22},
    {"GetInfoIni",        "PanelDecodage",  70, 116,  96, 22},
    {"AutoPIDbtn",        "PanelDecodage", 170, 117,  36, 20},
    {"LedGetTSthreadON",  "PanelDecodage", 212, 120,  14, 14},
    {"ChoixCodecVideo",   "PanelDecodage",   6, 142, 112, 78},
    {"ChoixCodecAudio",   "PanelDecodage", 122, 142, 112, 78},
    {"StaticText48",      "PanelDecodage",   6, 222,  72, 16, 0, "PID Video"},
    {"StaticText49",      "PanelDecodage",  82, 222,  72, 16, 0, "PID audio"},
    {"StaticText64",      "PanelDecodage", 158, 222,  76, 16, 0, "PIDs"},
    {"mskVideoPid",       "PanelDecodage",   6, 240,  72, 20},
    {"mskAudioPid",       "PanelDecodage",  82, 240,  72, 20},
    {"txtPacketCount",    "PanelDecodage", 158, 242,  76, 16},
    // The decoders' names, which come from the media library, on two lines each.
    {"VideoDecoderCodectxt", "PanelDecodage", 6, 264, 228, 30, 0, nullptr, true},
    {"AudioDecoderCodectxt", "PanelDecodage", 6, 296, 228, 30, 0, nullptr, true},
    {"RgFormat",          "PanelDecodage",   6, 328, 228, 40, 4},
    {"Memo2",             "PanelDecodage",   6, 372, 228, 66},
    {"DecodingBox",       "PanelDecodage",   6, 442, 228, 44},
    {"FormatTxt",         "DecodingBox",   0,  3,  36, 16},
    {"StaticText51",      "DecodingBox",  40,  3,  48, 16, 0, "Width :"},
    {"largeurTxt",        "DecodingBox",  88,  3,  38, 16},
    {"StaticText52",      "DecodingBox", 128,  3,  54, 16, 0, "Height :"},
    {"hauteurTxt",        "DecodingBox", 184,  3,  40, 16},
    {"ClickPhoto",        "DecodingBox",   0, 22,  56, 22},
    {"ExpertOnOff",       "DecodingBox",  62, 23,  36, 20},
    {"ExpertOnOffTxt",    "DecodingBox", 102, 25,  60, 16, 0, "Expert"},
    {"UDPOnOff",          "PanelDecodage",   6, 490,  36, 20},
    {"LedUDP",            "PanelDecodage",  46, 493,  14, 14},
    {"UDPOnOffTxt",       "PanelDecodage",  64, 492,  40, 16, 0, "UDP"},
    {"RecordOnOffBtn",    "PanelDecodage", 110, 490,  36, 20},
    {"LedRecord",         "PanelDecodage", 150, 493,  14, 14},
    {"REcordOnOffTxt",    "PanelDecodage", 168, 492,  64, 16, 0, "Record"},
    {"NbBufferTxt",       "PanelDecodage",   6, 514, 228, 16},
    {"NimNameTxt",        "PanelDecodage",   6, 534, 228, 18},
    {"RendaxNameTxt",     "PanelDecodage",   6, 556, 228, 18},

    // ---- Instruments: scopes, lock gauge, constellation, C/N and RF gauges, decoder ----
    {"zScope1",           "PanelInstruments",   4,   4, 180, 120},
    {"zScope3",           "PanelInstruments", 188,   4, 180, 120},
    {"GaugeBox",          "PanelInstruments",   4, 128, 180,  40},
    {"StaticText21",      "GaugeBox",           0,   0,  46,  14, 0, "Carrier"},
    {"PanelCarrierLock",  "GaugeBox",          50,   0, 130,  14},
    {"DeltaAfficheTimeTxt", "GaugeBox",         0,  20,  80,  16},
    {"ByteReceivedTxt",   "PanelInstruments", 188, 148, 100,  16},
    {"zConstell",         "PanelInstruments", 372,   4, 121, 121},
    {"MeasurementBox",    "PanelInstruments", 500,   4, 206, 180},
    {"BtnSound",          "MeasurementBox",   108, 120,  36,  20},
    {"StaticText29",      "MeasurementBox",     0, 160, 100,  16, 0, "Error counter"},
    {"DecoderBox",        "PanelInstruments", 710,   4, 246, 182},
    {"FecTxt",            "DecoderBox",   0,   0, 110, 16},
    {"ReportTxt",         "DecoderBox", 114,   0,  36, 16},
    {"CNbadIcon",         "DecoderBox", 154,   0,  16, 16},
    {"CNmustbeTxt",       "DecoderBox",   0,  20,  96, 16},
    {"CNneededTxt",       "DecoderBox", 100,  20,  70, 16},
    {"StVber",            "DecoderBox",   0,  40,  40, 16},
    {"GgVber",            "DecoderBox",  44,  40, 150, 16},
    {"GvberTxt",          "DecoderBox", 198,  40,  46, 16},
    {"NbErr3Txt",         "DecoderBox",   0,  60, 100, 16},
    {"FecSQPSKrg",        "DecoderBox",   0,  82, 246, 60, 4},

    // ---- Quit panel: zoom, log, licence, transponder grid, quit ----
    {"RgAffichage",       "PanelQuit",   6,   4, 228, 44, 3},
    {"CheckInfo",         "PanelQuit",   6,  56,  60, 20},
    {"SeeLicenseBtn",     "PanelQuit",  70,  54,  80, 24},
    {"Oscar100Btn",       "PanelQuit", 154,  54,  80, 24},
    {"BtnQuitter",        "PanelQuit",  80, 130,  80, 40},
    {"LicenceTxt",        "LicensePanel",   4,   4, 472, 360},
    {"Button2",           "LicensePanel", 396, 368,  80,  26},
    {"KaffichageTxt",     "PanelDebug",     0,  60,  60,  16},
    // The automatic gain loops' titles, on the row of their bars.
    {"StaticText15",      "PanelDebug",   558,   3, 110,  16, 0, "compensation speed"},
    {"StaticText13",      "PanelDebug",   558,  73, 110,  16, 0, "compensation speed"},
    {"StaticText14",      "PanelDebug",   558, 143, 110,  16, 0, "post Nyquist Ref."},
    {"Seuil",             "PanelDebug",   558, 173, 110,  16, 0, "Referency"},
    {"StaticText61",      "PanelDebug",   558, 203,  60,  16, 0, "AGC1 ="},
    {"StaticText62",      "PanelDebug",   558, 223,  60,  16, 0, "AGC2 ="},
    {"couleurTxt",        "PanelDebug",    64,  60,  90,  16},

    // ---- Settings panel (expert view): the video's frame, the carrier texts, the offset trace, the
    // scan and decoder choices, the error counter ----
    {"StaticText83",      "PanelReglages", 424,   4,  66, 16, 0, "Freq --->"},
    {"StFreqReal",        "PanelReglages", 494,   4, 110, 16},
    {"CopyFreqBtn",       "PanelReglages", 424,  22, 124, 22},
    {"CorrectLNBFreqBtn", "PanelReglages", 552,  22, 100, 22},
    {"StaticText82",      "PanelReglages", 424,  48,  66, 16, 0, "Freq. set:"},
    {"FreqMiseTxt",       "PanelReglages", 494,  48, 100, 16},
    {"Freq2MiseTxt",      "PanelReglages", 598,  48, 100, 16},
    {"Label15",           "PanelReglages", 424,  66,  66, 16, 0, "Deviation:"},
    {"Label14",           "PanelReglages", 494,  66,  70, 16, 0, "Target dev."},
    {"DeviationCibleTxt", "PanelReglages", 566,  66, 100, 16},
    {"FrequenceIFDemandeeTxt", "PanelReglages", 424, 84, 100, 16},
    {"FreqWithLNBAsked",  "PanelReglages", 528,  84, 100, 16},
    {"StaticText9",       "PanelReglages", 424, 102,  66, 16, 0, "TV mode:"},
    {"DemodStateTxt",     "PanelReglages", 494, 102, 100, 16},
    {"DMDCFG2txt",        "PanelReglages", 598, 102,  60, 16},
    {"TimingLockTxt",     "PanelReglages", 424, 120, 230, 16},
    {"IValTxt",           "PanelReglages", 424, 138,  60, 16},
    {"QvalTxt",           "PanelReglages", 488, 138,  60, 16},
    {"CBoxOscilloScale",  "PanelReglages", 552, 138,  60, 18},
    {"StIDCoffsetStatus", "PanelReglages", 424, 158,  50, 16},
    {"StQDCOffsetStatus", "PanelReglages", 478, 158,  50, 16},
    {"StaticText17",      "PanelReglages", 532, 158,  46, 16, 0, "Imbal="},
    {"StIQComp",          "PanelReglages", 580, 158,  56, 16},
    {"StIQQuadra",        "PanelReglages", 640, 158,  56, 16},
    {"DopplerCheckbox",   "PanelReglages", 424, 176, 110, 18},
    {"KeepItcheckbox",    "PanelReglages", 538, 176,  80, 18},
    {"ISSCheckBox",       "PanelReglages", 622, 176,  60, 18},
    {"autoPllCorrQPSK",   "PanelReglages", 424, 196,  66, 18},
    {"Autopllcorr8PSK",   "PanelReglages", 492, 196,  66, 18},
    {"AutopllcorrAPSK",   "PanelReglages", 560, 196,  66, 18},
    {"AutoPllCorrQPSK2",  "PanelReglages", 628, 196,  66, 18},
    {"OffsetFreqBar",     "PanelReglages", 424, 216, 200, 24},
    {"FreqOffsetTxt",     "PanelReglages", 628, 220,  70, 16},
    // The carrier-offset trace at its designed 364 x 130: one pixel of it is 1/182 of the scan width's
    // half-range. The scan width radio that the symbol rate sets lies on the hidden panel, as designed.
    {"ImageTrace",        "PanelReglages",   4, 208, 364, 130},
    {"FreqScanWidthRg",   "PanelDebug",      4, 300, 236, 94, 2},
    // The configuration messages: the station memo, its line count, "Apply", "auto" and the group.
    {"StationMessagesBox", "PanelReglages", 372, 244, 236, 94},
    {"MemoStation",       "StationMessagesBox",   0,   0, 236,  48},
    {"NblignesStation",   "StationMessagesBox",   0,  53,  34,  16},
    {"ConfigStationBtn",  "StationMessagesBox",  38,  50,  60,  22},
    {"AutoMsgConfigChk",  "StationMessagesBox", 104,  50,  76,  22},
    {"MulticastGroupTxt", "StationMessagesBox",   0,  76, 236,  16},
    {"RgTuningRange",     "PanelReglages", 612, 244, 104, 94, 1},
    {"ErrTypeGroupDVBS",  "PanelReglages",   4, 342, 440, 160},
    {"ErrTypeGroupDVBS2", "PanelReglages",   4, 342, 440, 160},
    {"NbrOfEventGrp",     "PanelReglages",   4, 506, 440,  62, 4},
    {"RgDCoffsetComp",    "PanelReglages", 448, 342, 150,  56, 2},
    {"RgSRfix",           "PanelReglages", 602, 342, 114,  56, 1},
    {"SRminiTuningRg",    "PanelReglages", 448, 402, 190,  90, 2},
    {"RgTSerrorBit",      "PanelReglages", 640, 402,  76,  56},
    // The reception reports: the web and save switches, the report's size and errors, the station.
    // The entries' titles sit above them.
    {"ReportsBox",        "PanelReglages", 448, 496, 268, 84},
    {"WebOnOffBtn",       "ReportsBox",   0,  0,  36, 20},
    {"StaticText78",      "ReportsBox",  40,  2,  44, 16, 0, "Lg Msg"},
    {"SizeMemStream",     "ReportsBox",  86,  2,  64, 16},
    {"NbWebErrTxt",       "ReportsBox", 154,  2,  50, 16},
    {"TxtErrorNumber",    "ReportsBox", 208,  2,  60, 16},
    {"SaveOnOffBtn",      "ReportsBox",   0, 22,  36, 20},
    {"StaticText42",      "ReportsBox",  40, 24,  96, 16, 0, "Web Station ID:"},
    {"Station_IDTxt",     "ReportsBox", 138, 24, 130, 16},
    {"DirAntenneTxt",     "ReportsBox", 126, 44,  54, 16, 0, "Ant. Dir."},
    {"StaticText76",      "ReportsBox", 184, 44,  36, 16, 0, "Gain"},
    {"StaticText77",      "ReportsBox", 222, 44,  46, 16, 0, "Preamp"},
    {"LocatorTxt",        "ReportsBox",   0, 64,  60, 16},
    {"VilleTxt",          "ReportsBox",  62, 64,  60, 16},
    {"DirAntenne",        "ReportsBox", 126, 62,  54, 20},
    {"GainAntenne",       "ReportsBox", 184, 62,  36, 20},
    {"GainPreampli",      "ReportsBox", 222, 62,  46, 20},

    // ---- Expert panel (Ctrl+A): the equaliser taps and what the demodulator found, the expert registers,
    // the carrier loops, the tuner's registers ----
    {"ExtraPanel",        nullptr,        0,   0, 600, 466},
    {"zcSpectrum1",       "ExtraPanel",   8,   8,  63,  50},
    {"zcSpectrum2",       "ExtraPanel",   8,  64,  63,  50},
    // What the demodulator found, each after its title, and the timing lock's gauge.
    {"LiveBox",           "ExtraPanel",  80,   8, 220, 100},
    {"StaticText89",      "LiveBox",      0,   0,  86, 16, 0, "SR set:"},
    {"stSRlu",            "LiveBox",     88,   0,  68, 16},
    {"StaticText7",       "LiveBox",      0,  20,  86, 16, 0, "Deviation:"},
    {"stDeviationSymbolrate", "LiveBox", 88,  20,  68, 16},
    {"StaticText91",      "LiveBox",      0,  40,  86, 16, 0, "SR --->"},
    {"SRtrouveTxt",       "LiveBox",     88,  40,  68, 16},
    {"StaticText101",     "LiveBox",      0,  60,  86, 16, 0, "Carrier Width:"},
    {"CarrierWidthTxt",   "LiveBox",     88,  60,  68, 16},
    {"TimingLock",        "LiveBox",    158,   0,  62, 62},
    // The picture reports: the source, the last picture document's size and the period in seconds.
    {"PicturesBox",       "ExtraPanel", 304,   8, 288,  74},
    {"ChoixImage",        "PicturesBox",  0,   0, 288,  44, 4},
    {"Label6",            "PicturesBox",  0,  52,  50,  16, 0, "Lg Pic"},
    {"SizeString",        "PicturesBox", 54,  52,  60,  16},
    {"VitesseCaptureTxt", "PicturesBox", 124, 50,  24,  20},
    {"Label9",            "PicturesBox", 152, 52,  30,  16, 0, "sec"},
    // The tuner's registers under what the demodulator found, two lines for the longest listing (the
    // STV6120's 25 registers). Near the panel's top: a short screen hides the panel's foot under the quit
    // panel, and in full screen pushes its top above the client by less than this.
    {"RegTunertxt",       "ExtraPanel",  80, 112, 512,  36, 0, nullptr, true},
    {"ExpertBox",         "ExtraPanel",   8, 152, 584, 170},
    {"LoopBox",           "ExtraPanel",   4, 332, 590, 128},
};
// clang-format on

constexpr size_t GridRows = 8 + 8 + 6;

// Runs at compile time, as Table is constexpr, and that checks the size one way: if the grids
// write more rows than GridRows allows, the write past the array stops the build. Too few rows go
// unnoticed and leave entries without a name at the end, so GridRows, now 22, has to equal the sum
// of the counts passed to ButtonGrid.
constexpr std::array<Placement, std::size(Fixed) + GridRows> BuildTable()
{
    std::array<Placement, std::size(Fixed) + GridRows> rows{};
    // The next free row, handed by reference from grid to grid once the hand-written rows are in.
    size_t at = 0;
    for (const Placement& p : Fixed)
        rows[at++] = p;
    // The presets under the tuner block, three to a row: frequencies, then symbol rates.
    ButtonGrid(rows, at, FreqButtons, "PanelCommandesTuner", 8, 3, 2, 346, 78, 20, 79, 22);
    // Lines at 414, 436 and 458: SR8Btn falls at x = 2 + 79 = 81, y = 458, which leaves the third
    // cell, at x = 160, to MemoryRecallBox. The frequencies run the same way from 346 to 390,
    // where MemoryWriteBox takes the third cell. Moving a grid or changing its steps therefore
    // means moving that box's row too. The last line ends at 478, 4 pixels above RgLNB.
    ButtonGrid(rows, at, SymbolRateButtons, "PanelCommandesTuner", 8, 3, 2, 414, 78, 20, 79, 22);
    // The programme buttons, three to a row.
    ButtonGrid(rows, at, ProgramButtons, "PanelDecodage", 6, 3, 6, 60, 74, 24, 76, 28);
    // The programme grid has lines at 60 and 88 and ends at 112, so it just fits between CodecTxt,
    // which ends at 56, and ResetGraphBtn at 116. Its third column ends at 158 + 74 = 232 on a
    // panel 240 wide.
    return rows;
}

// Held in static storage, so both functions that follow work on the same rows and a view of them
// stays valid while the program runs.
constexpr auto Table = BuildTable();

} // namespace

// A view, not a copy, in table order: hand-written rows, frequencies, symbol rates, programmes.
std::span<const Placement> WindowPlacements() { return Table; }

// The widgets have to exist under window with their object names set. WireLayout calls this before
// it widens PanelMemo1 to the log's rules, since that panel's row would set the width back to 480,
// and before KeepDesignedPlaces. A later call would put the panels back to the table's places too,
// undoing what LayoutApplier::Apply had set.
void ApplyPlacements(QWidget* window)
{
    // A box and its contents may come in either order, because the places are relative and the
    // contents travel with their box.
    for (const Placement& row : Table) {
        // The search covers the whole tree under window, so a nested box such as TuningBox is
        // found as well as a panel. A null parent in the row and a parent name that matches
        // nothing come out the same: the control stays under its present parent and the
        // coordinates count from there.
        QWidget* parent = row.parent ? window->findChild<QWidget*>(QString::fromLatin1(row.parent)) : nullptr;
        // Names need to be unique in the tree: one match is returned, and another widget of the
        // same name would stay unplaced.
        QWidget* control = window->findChild<QWidget*>(QString::fromLatin1(row.name));
        // The caption counts only when no widget has the name; an existing control keeps its own
        // text. Label4, for one, becomes a label reading "Program" on PanelDecodage if nothing of
        // that name was built. The parent is required because a QLabel without one would be a
        // separate window that nothing owns.
        if (!control && row.caption && parent) {
            // The parent owns the label and deletes it, so no pointer is kept.
            auto* label = new QLabel(QString::fromUtf8(row.caption), parent);
            // With the name set, a later call finds this label instead of laying a second one over
            // it.
            label->setObjectName(QString::fromLatin1(row.name));
            control = label;
        }
        // Reached when there is no widget and no caption or parent to make a label from; the other
        // rows still apply.
        if (!control)
            continue;
        // The move comes before setGeometry because setParent puts a widget at (0, 0) of its new
        // parent, and the row's coordinates are meant for that parent.
        if (parent && control->parentWidget() != parent) {
            // A new parent hides a control: it shows again unless it was hidden on purpose.
            const bool hidden = control->isHidden();
            // The state is read before the move, and with isHidden: isVisible is false for every
            // control until the window shows, so it would leave them all hidden here.
            control->setParent(parent);
            if (!hidden)
                control->show();
        }
        // A width or height of 0 or less in a row keeps the size the control has already, so a row
        // can set the place alone.
        control->setGeometry(row.x, row.y, row.width > 0 ? row.width : control->width(),
                             row.height > 0 ? row.height : control->height());
        // A count of 0 leaves the group's own arrangement. The cast gives null for a widget that
        // is not a RadioGroup, so a count there has no effect. RgLNB, for example, stacks its
        // choices in 1 column and FecSQPSKrg spreads its own over 4.
        if (row.columns > 0)
            if (auto* group = qobject_cast<widgets::RadioGroup*>(control))
                group->SetColumns(row.columns);
        // The rows that wrap are 30 or 36 pixels high, for two lines; without wrapping a long text
        // would be cut at the right edge. False does not switch wrapping off, so a label that
        // wraps already goes on doing so.
        if (row.wrap)
            if (auto* label = qobject_cast<QLabel*>(control))
                label->setWordWrap(true);
    }
}

} // namespace ondrel::app::layout
