#pragma once
// The controls of the receiver window that the refresh tick drives: the lock lamps (two-picture lamps
// whose Tag is their state: the sky pair for the timing, carrier and definitive lock, the cyan pair for
// the others), the hidden stream-lock lamp, the carrier-lock gauge, the received frequency with its two
// copy buttons, the timing text, the cycle time, the picture format texts, the I/Q power texts and the
// scope's scale box, the DC-offset and I/Q-imbalance texts, the photo button and the expert view switch.
// The window gives the panels and places the blocks; the controls live as long as the panels.
#include "widgets/image_led.h"
#include "widgets/image_switch.h"
#include "widgets/led.h"

#include <QColor>

#include <array>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace ondrel::frontend {

// The grounds of the two lamp pairs.
inline const QColor SkyGround{166, 202, 240};
inline const QColor CyanGround{0, 255, 255};

class RefreshControls {
public:
    // The lamps go in one row (`LampBox`) on `tunerPanel` at its top-left until the window moves it, the
    // carrier-lock gauge and the cycle time (`GaugeBox`) on `instrumentsPanel` likewise; the format texts,
    // the photo button and the expert switch (`DecodingBox`) on `decodingPanel`; ledFEC and
    // zLedTSdataStatus on `debugPanel`, which is never shown; the rest on `settingsPanel`.
    RefreshControls(QWidget* tunerPanel, QWidget* settingsPanel, QWidget* decodingPanel, QWidget* instrumentsPanel,
                    QWidget* debugPanel);
    RefreshControls(const RefreshControls&) = delete;
    RefreshControls& operator=(const RefreshControls&) = delete;

    QWidget* LampBox = nullptr;
    widgets::ImageLed* LedTimingLock = nullptr;    // sky
    widgets::ImageLed* LedCar_lock = nullptr;      // sky
    widgets::ImageLed* LedLockDefinitif = nullptr; // sky
    widgets::ImageLed* LedViterbiOuLDPC = nullptr; // cyan, and the four below
    widgets::ImageLed* LedTS_OK = nullptr;
    widgets::ImageLed* LedTSDataPresent = nullptr;
    widgets::ImageLed* LedBytesReceived = nullptr;

    // Debug panel.
    widgets::ImageLed* ledFEC = nullptr;        // cyan
    widgets::TzLed* zLedTSdataStatus = nullptr; // lctRed unlocked, lctGreen locked, lctUser black: device gone

    // Instruments panel.
    QWidget* GaugeBox = nullptr;
    QProgressBar* PanelCarrierLock = nullptr; // 0..100
    QLabel* DeltaAfficheTimeTxt = nullptr;    // the cycle time

    // Settings panel.
    QLabel* StFreqReal = nullptr; // the received frequency, lime
    QPushButton* CopyFreqBtn = nullptr;       // "Copy Freq found"
    QPushButton* CorrectLNBFreqBtn = nullptr; // "Adapt Offset"
    QLabel* TimingLockTxt = nullptr;          // "timing no locked" ... "timing locked"
    QLabel* IValTxt = nullptr;                // I power
    QLabel* QvalTxt = nullptr;                // Q power
    QCheckBox* CBoxOscilloScale = nullptr;    // the I/Q scope's scale
    QLabel* StIDCoffsetStatus = nullptr;
    QLabel* StQDCOffsetStatus = nullptr;
    QLabel* StIQComp = nullptr;
    QLabel* StIQQuadra = nullptr;

    // Decoding panel.
    QWidget* DecodingBox = nullptr;
    QLabel* FormatTxt = nullptr;   // "?" until the aspect is found
    QLabel* largeurTxt = nullptr;  // the picture's native width, "????" while unknown
    QLabel* hauteurTxt = nullptr;  // its height
    QPushButton* ClickPhoto = nullptr;        // "photo"; disabled
    widgets::ImageSwitch* ExpertOnOff = nullptr; // the expert view (Tag 1 on)

    // The six lamps the front end's InitLed clears.
    std::array<widgets::ImageLed*, 6> lockLeds() const
    {
        return {LedTimingLock, LedCar_lock, ledFEC, LedLockDefinitif, LedViterbiOuLDPC, LedTS_OK};
    }
};

} // namespace ondrel::frontend
