#pragma once
// The controls of the carrier loop panel and of the live demodulator displays, on the expert panel
// (ExtraPanel): the derotator loops (the CARCFG bit boxes, the two loop switches and their algorithms,
// the loop coefficient and frequency bars, and the texts of the loop registers, the carrier
// initialisation, the carrier increment and the symbol-rate search limits), and what the demodulator
// found (the symbol rate with its offset and the carrier width, and the timing-lock gauge), and the
// tuner's registers. The window gives the panel; the controls live as long as it does.
#include "widgets/angular_gauge.h"
#include "widgets/check_box.h"
#include "widgets/radio_group.h"
#include "widgets/track_bar.h"

#include <array>

class QLabel;
class QWidget;

namespace ondrel::frontend {

class CarrierLoopControls {
public:
    // The loop panel goes in one block (`LoopBox`) and the live displays in another (`LiveBox`) on
    // `extraPanel`, each at its top-left until the window moves it, and the tuner's registers across the
    // panel.
    explicit CarrierLoopControls(QWidget* extraPanel);
    CarrierLoopControls(const CarrierLoopControls&) = delete;
    CarrierLoopControls& operator=(const CarrierLoopControls&) = delete;

    // Expert panel: the loops.
    QWidget* LoopBox = nullptr;
    std::array<widgets::TzcCheckBox*, 8> bits{}; // bit0 ... bit7: CARCFG by bit number
    widgets::RadioGroup* Rgloop1 = nullptr;     // "loop1": 'Off', 'On'
    widgets::RadioGroup* rgLoop2 = nullptr;     // "loop2": 'Off', 'On'
    widgets::RadioGroup* RgDerotAlgo = nullptr; // "Algo1": 'costas', 'citroen1', 'citroen2'
    widgets::RadioGroup* RgAlgo = nullptr;      // "Algo2": 'CNR>7dB', 'CNR<7dB', 'native'
    widgets::TrackBar* TrackBarACLCm = nullptr;       // 0..3 at 2
    widgets::TrackBar* TrackBarBCLCm = nullptr;       // 0..3 at 1
    widgets::TrackBar* TrackBarCarFreqExp = nullptr;  // 0..15
    widgets::TrackBar* TrackBarCarFreqBeta = nullptr; // 0..15
    widgets::TrackBar* TrackBarRTCalpha = nullptr;    // 1..8
    widgets::TrackBar* TrackBarRTCbeta = nullptr;     // 0..8
    QLabel* PllcorrQPSKTxt = nullptr;
    QLabel* ACLCexpTxt = nullptr;
    QLabel* BCLCexpTxt = nullptr;
    QLabel* PllCorrQPSK2Txt = nullptr;
    QLabel* Pllcorr8PSKTxt = nullptr;
    QLabel* Pllcorr16APSKTxt = nullptr;
    QLabel* CARCFGtxt = nullptr;
    QLabel* CAR2CFGtxt = nullptr;
    QLabel* CARFREQtxt = nullptr;
    QLabel* CARHDRtxt = nullptr;
    QLabel* CARHDRdoublonTxt = nullptr;
    QLabel* RTCtxt = nullptr;
    QLabel* SYNTCTRLtxt = nullptr;
    QLabel* CFRICFGtxt = nullptr;
    QLabel* CFRIncTxt = nullptr;
    QLabel* CFRinc_Txt = nullptr;
    QLabel* CFRinitTxt = nullptr;
    QLabel* CFRIBASEtxt = nullptr;
    QLabel* DecalCFRTxt = nullptr;
    QLabel* decal2CFRtxt = nullptr;
    QLabel* SFRinitTxt = nullptr;
    QLabel* SFRUpTxt = nullptr;
    QLabel* SFRLowTxt = nullptr;

    // Expert panel: what the demodulator found.
    QWidget* LiveBox = nullptr;
    QLabel* stSRlu = nullptr;                // the rate found, S/s
    QLabel* stDeviationSymbolrate = nullptr; // its offset, S/s
    QLabel* SRtrouveTxt = nullptr;           // rate and offset, kS/s
    QLabel* CarrierWidthTxt = nullptr;       // kHz
    widgets::AngularGauge* TimingLock = nullptr; // "SR Lock", 0..100

    // Expert panel: the tuner's registers, as one text that wraps.
    QLabel* RegTunertxt = nullptr;
};

} // namespace ondrel::frontend
