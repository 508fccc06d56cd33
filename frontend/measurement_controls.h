#pragma once
// The controls of the receiver window that show the measurements: the C/N and RF level gauges with
// their texts, the error counts and the name of the counted source; and, on the debug panel, which is
// never shown, the AGC settings that hold the AGC1 and AGC2 references and the AGC1 output mode, with
// the AGC1 integrator's text. The window gives the panels; the controls live as long as they do.
#include "widgets/angular_gauge.h"
#include "widgets/track_bar.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace ondrel::frontend {

class MeasurementControls {
public:
    // The gauges and texts go in one block (`Box`) on `instrumentsPanel`, at its top-left until the
    // window moves it.
    MeasurementControls(QWidget* instrumentsPanel, QWidget* debugPanel);
    MeasurementControls(const MeasurementControls&) = delete;
    MeasurementControls& operator=(const MeasurementControls&) = delete;

    QWidget* Box = nullptr;
    widgets::AngularGauge* MeterNoise = nullptr;  // "C/N MER", -5..45
    QLabel* StNoise = nullptr;                    // the C/N as text
    widgets::AngularGauge* MeterLevel1 = nullptr; // "RF Power", -110..-10
    QLabel* StNiveaudBm = nullptr;                // "%ddBm"
    QLabel* Error1Text = nullptr;                 // the counted source's short name
    QLabel* NbErr1Txt = nullptr;                  // error counter 1
    QLabel* NbErr2Txt = nullptr;                  // error counter 2: red while not 0

    // Debug panel.
    widgets::TrackBar* AGC1RefBar = nullptr; // 0..255: the AGC1 reference
    QLabel* AGC1RefTxt = nullptr;
    QLabel* AGC2RefTxt = nullptr;
    QCheckBox* PushPull = nullptr;           // the AGC1 output's push-pull drive; checked
    QLabel* StAGC1Unit = nullptr;            // the AGC1 integrator in decimal
};

} // namespace ondrel::frontend
