#pragma once
// The controls of the expert register panels: on the expert panel (ExtraPanel, shown and hidden with
// Ctrl+A) the I/Q compensations, the equaliser, the constellation's point of measure, the noise
// estimator's speed, the I/Q swap and register texts and the audio level; on the settings panel the
// stream's error bit; on the debug panel, which is never shown, the AGC loop settings, the I/Q mode, the
// constellation mode, the Viterbi thresholds, the timing-lock detection levels and the TS1/TS2 switch,
// which only hold settings. The window gives the panels; the controls live as long as they do.
#include "widgets/light_on_off.h"
#include "widgets/radio_group.h"
#include "widgets/track_bar.h"

class QLabel;
class QWidget;

namespace ondrel::frontend {

class ExpertControls {
public:
    // The expert panel's controls go in one block (`Box`) on `extraPanel`, at its top-left until the
    // window moves it.
    ExpertControls(QWidget* extraPanel, QWidget* settingsPanel, QWidget* debugPanel);
    ExpertControls(const ExpertControls&) = delete;
    ExpertControls& operator=(const ExpertControls&) = delete;

    // Expert panel.
    QWidget* Box = nullptr;
    widgets::RadioGroup* RgIQImbComp = nullptr; // "Ampli": 'Off', 'On', 'Off last', 'On fixed'
    widgets::RadioGroup* RgQuadComp = nullptr;  // "Quadrature", the same items
    QLabel* AGC1CFGtxt = nullptr;
    widgets::RadioGroup* RgEquaCfg = nullptr;      // "Equalizer": 'Off', 'frozen', 'very slow', 'median', 'fastest'
    widgets::RadioGroup* RgPointMeasure = nullptr; // the constellation's point of measure, nine items; item 0
    widgets::RadioGroup* RgNOSspeed = nullptr;     // "NOS speed": '2^20slow' ... '2^0fast'; item 4 ('2^12')
    QLabel* EtatIQswapTxt = nullptr;               // "ON" / "OFF"
    QLabel* FECMtxt = nullptr;
    QLabel* DemodTxt = nullptr;
    widgets::TrackBar* AudioLevelBar = nullptr;    // 0..65535, at 65535

    // Settings panel.
    widgets::RadioGroup* RgTSerrorBit = nullptr; // "TS error Bit": 'ON', 'OFF'; item 0

    // Debug panel.
    widgets::TrackBar* AGC1betaBar = nullptr;    // 0..7
    QLabel* AGC1betaTxt = nullptr;
    widgets::RadioGroup* RgAGC1Speed = nullptr;  // "Period": 'Clk/64', 'Clk/16'
    widgets::TrackBar* AGC2coefBar = nullptr;    // 0..7
    QLabel* AGC2coefTxt = nullptr;
    widgets::RadioGroup* IQmode = nullptr;       // "IQmode": 'Auto', 'Auto+reset', 'normal', 'inverted'
    widgets::RadioGroup* RgConstellMode = nullptr; // "Constell Mode": 'normal', 'inverse', 'superpose', 'staggered'; item 0
    widgets::TrackBar* KDIV78Bar = nullptr;      // 0..127
    QLabel* KDIV78txt = nullptr;
    widgets::TrackBar* VTH78Bar = nullptr;       // 5..250
    QLabel* VTH78txt = nullptr;
    widgets::TrackBar* TrackBarThRise = nullptr; // 0..255
    widgets::TrackBar* TrackBarThFall = nullptr; // 0..255
    QLabel* TmgRiseTxt = nullptr;
    QLabel* TmgFallTxt = nullptr;
    widgets::TzcLightOnOff* TScroiseBtn = nullptr; // "TS1/TS2": the two stream outputs crossed; off
};

} // namespace ondrel::frontend
