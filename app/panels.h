#pragma once
// The window's panels and the controls of its own that no area makes (the log memo, the names of the module
// and board, the scopes, the equaliser's bars, the sound controls), built once with the areas' controls on
// them. Qt owns the widgets through their parents.
class QFrame;
class QLabel;
class QMainWindow;

namespace ondrel::widgets {
class TzBitmap;
class TzcMemo;
class TzcSpectrum;
class TzcWaveVolume;
class TzMovePanel;
class TzScope;
class VideoPanelWidget;
} // namespace ondrel::widgets

namespace ondrel::app {

class Areas;
class ImageSwitch;

struct Panels {
    QFrame* PanelCommandesTuner = nullptr;
    QFrame* CadreEcran = nullptr;
    widgets::VideoPanelWidget* pnlVideo = nullptr;
    QFrame* PanelDecodage = nullptr;
    QFrame* PanelInstruments = nullptr;
    QFrame* PanelQuit = nullptr;
    QFrame* PanelReglages = nullptr;
    // The floating panels, which the user may drag about the client.
    widgets::TzMovePanel* ExtraPanel = nullptr;
    widgets::TzMovePanel* OscarPanel = nullptr;
    widgets::TzMovePanel* PanelMemo1 = nullptr;
    widgets::TzMovePanel* LicensePanel = nullptr;
    QFrame* PanelDebug = nullptr;
    QFrame* DVB_S2_Panel = nullptr;
    QFrame* STV0910Panel = nullptr;
    widgets::TzcMemo* Memo1 = nullptr;
    // The equaliser taps on the expert panel: positive ones and negative ones.
    widgets::TzcSpectrum* zcSpectrum1 = nullptr;
    widgets::TzcSpectrum* zcSpectrum2 = nullptr;
    // The carrier-offset trace picture (never shown).
    widgets::TzBitmap* TraceDerot = nullptr;
    // The program's own sound volume.
    widgets::TzcWaveVolume* zcWaveVolume2 = nullptr;
    QLabel* NimNameTxt = nullptr;         // the module's name
    QLabel* RendaxNameTxt = nullptr;      // the board's name
    widgets::TzScope* zScope1 = nullptr;  // I/Q power
    widgets::TzScope* zScope3 = nullptr;  // noise
    ImageSwitch* BtnSound = nullptr;      // the C/N tone
    QLabel* NbBufferTxt = nullptr;        // bytes per hand-over to the playback graph
    QLabel* calibration_ppmTxt = nullptr; // the frequency correction in force and its source
};

// The panels in `window`, and the front-end areas' controls on them (into `areas`), in focus order.
Panels BuildPanels(QMainWindow& window, Areas& areas);

} // namespace ondrel::app
