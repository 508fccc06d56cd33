#pragma once
// The controls of the receiver window that set and show the tuner and the LNAs: the baseband-gain and
// bandwidth track bars with their texts, the automatic-gain box, the input choice, the LNA gain texts
// and buttons, and the STV6120 switches, which sit on a panel that is never shown and only hold
// settings. The window gives the two panels; the controls live as long as they do.
#include "widgets/check_box.h"
#include "widgets/radio_group.h"
#include "widgets/track_bar.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ondrel::frontend {

class TunerControls {
public:
    // The shown controls are placed in one block (`Box`) on `tunerPanel`, at its top-left until the
    // window moves it; the STV6120 switches go on `stv0910Panel`.
    TunerControls(QWidget* tunerPanel, QWidget* stv0910Panel);
    TunerControls(const TunerControls&) = delete;
    TunerControls& operator=(const TunerControls&) = delete;

    // The block of shown controls, for the window to move.
    QWidget* Box = nullptr;

    widgets::TrackBar* TbarBaseBandGain = nullptr; // 0..8 at 0
    QLabel* BaseBandGainTxt = nullptr;             // dB
    widgets::TzcCheckBox* CboxBBgain = nullptr;    // "Auto"
    widgets::TrackBar* TBarBandWidth = nullptr;    // 0..31 at 0 (44 set by the detection)
    QLabel* BandWidthTxt = nullptr;                // MHz
    widgets::RadioGroup* FplugChoiceRg = nullptr;  // "Fplug": "A", "B"; disabled, item 0
    QLabel* LNAgainTxt = nullptr;
    QLabel* LNAoverload = nullptr;    // "L", hidden
    QPushButton* Read_LNA_btn = nullptr; // disabled
    QPushButton* VGLNAinitBtn = nullptr;

    // The STV6120 switches. They start as the tuner's register image after its initialisation sets
    // them, so that writing them back changes nothing: Path2, LNA B, LNA C, SD1off and SYN2 ticked,
    // RFinputPath1Rg without a selection, RFinputPath2Rg at "LNA A".
    QCheckBox* Path1 = nullptr;
    QCheckBox* Path2 = nullptr;
    QCheckBox* LNAAonoff = nullptr; // "LNB A"
    QCheckBox* LNABonoff = nullptr; // "A=LNB B"
    QCheckBox* LNAConoff = nullptr; // "B=LNB C"
    QCheckBox* LNADonOff = nullptr; // "LNB D"
    QCheckBox* SD1off = nullptr;
    QCheckBox* SYN1 = nullptr;
    QCheckBox* SD2off = nullptr;
    QCheckBox* SYN2 = nullptr;
    widgets::RadioGroup* RFinputPath1Rg = nullptr; // "RFinput path1": "LNA A", "LNA B"
    widgets::RadioGroup* RFinputPath2Rg = nullptr; // "RFinput path2"
};

} // namespace ondrel::frontend
