#pragma once
// The controls of the receiver window that take the tuning inputs: the frequency, LNB offset and symbol
// rate entries with the offset sign, the low-symbol-rate and wide-scan boxes, the LNB supply and 22 kHz
// tone radios; on the settings panel the symbol-rate range and scan radios, the carrier scan width, the
// low-symbol-rate tuning offset, the automatic loop boxes and the tuner frequency texts; on the debug
// panel, which is never shown, the bit view of DMDCFGMD and the master clock text. The window gives the
// panels; the controls live as long as they do.
#include "widgets/mask_edit.h"
#include "widgets/radio_group.h"
#include "widgets/track_bar.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ondrel::frontend {

// Field colours: their status.
inline const QColor EntryEditing{192, 192, 192};  // silver: the symbol rate is being edited
inline const QColor EntryEditingFrequency{192, 220, 192}; // money green: a frequency field is being edited
inline const QColor EntryApplied{0, 255, 0};      // lime: set
inline const QColor EntryRefused{128, 128, 128};  // grey: the tuner refused it
inline const QColor EntryOutOfRange{255, 0, 0};   // red: out of range or not a number

class TuningControls {
public:
    // The entries and boxes go in one block (`Box`) on `tunerPanel`, at its top-left until the window
    // moves it; RgLNB and Rg22kHz go on `tunerPanel` for the window to place.
    TuningControls(QWidget* tunerPanel, QWidget* settingsPanel, QWidget* debugPanel);
    TuningControls(const TuningControls&) = delete;
    TuningControls& operator=(const TuningControls&) = delete;

    QWidget* Box = nullptr;
    widgets::MaskEdit* mskFrequency = nullptr;  // "########", kHz; "01255000" until a preset sets it
    widgets::MaskEdit* MskLNBOffset = nullptr;  // "########", kHz; "00000000"
    QPushButton* OffsetSignBtn = nullptr;       // "-" subtracts the offset, "+" adds it
    widgets::MaskEdit* mskSymbolRate = nullptr; // "#####", kS/s; empty until the configuration sets it
    QCheckBox* LowSRcheck = nullptr;            // "Low SR"
    QCheckBox* WideSRScan = nullptr;            // "Wide scan"
    widgets::RadioGroup* RgLNB = nullptr;       // "LNB volt": "  0 ", "13(V)", "18(H)"; disabled
    widgets::RadioGroup* Rg22kHz = nullptr;     // "22kHz": "OFF", "ON", "TS"; item 0

    // Settings panel.
    QCheckBox* autoPllCorrQPSK = nullptr; // "auto" each: automatic carrier-loop presets
    QCheckBox* Autopllcorr8PSK = nullptr;
    QCheckBox* AutopllcorrAPSK = nullptr;
    QCheckBox* AutoPllCorrQPSK2 = nullptr;
    widgets::RadioGroup* RgTuningRange = nullptr;   // "SRmax": 'mclk/2', 'mclk/4', 'mclk/8'; disabled
    widgets::RadioGroup* SRminiTuningRg = nullptr;  // "SRmini": 'mclk/32' ... 'mclk/2048'; disabled
    widgets::RadioGroup* RgSRfix = nullptr;         // "mode": 'fixed', 'scan'; item 1
    widgets::RadioGroup* FreqScanWidthRg = nullptr; // "Scan Width": "+/- 8000 kHz" ... "+/-125 kHz"
    widgets::TrackBar* OffsetFreqBar = nullptr;     // -800..800 Hz per kS/s
    QLabel* FreqOffsetTxt = nullptr;                // "000kHz"
    QLabel* FrequenceIFDemandeeTxt = nullptr;       // the tuner frequency asked
    QLabel* FreqWithLNBAsked = nullptr;             // the frequency entered
    QLabel* DeviationCibleTxt = nullptr;            // the carrier offset aimed at
    QLabel* FreqMiseTxt = nullptr;                  // the tuner frequency read back
    QLabel* Freq2MiseTxt = nullptr;                 // the second STV6120 tuner's

    // Debug panel: DMDCFGMD bits 7 ... 0 ("S2", "S", "", "SR", "CFR", "", "1", "0"), by bit number.
    std::array<QCheckBox*, 8> DMDCFGMDchk{};
    QPushButton* readDMDCFGMDbtn = nullptr;
    QLabel* DMDCFGMDtxt = nullptr;
    QLabel* MasterClockTxt = nullptr; // the demodulator master clock in Hz
};

} // namespace ondrel::frontend
