#pragma once
// The receiver window's arrangement and its switches: the zoom radio, the click on the video and Esc that
// walk the display modes, the format radio, the expert view switch, the log ("Info"), licence and
// transponder-grid panels, Ctrl+A and Ctrl+Q, the title-bar pause of the timers, the window title and the
// English captions. SetAffichage lays the window out (app/layout/screen_layout.h) and puts the plan on
// the widgets. Main thread only.
#include "app/layout/layout_applier.h"
#include "app/layout/window_event_filter.h"

#include "receiver/receiver_state.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace ondrel::widgets {
class ImageSwitch;
class RadioGroup;
class SegmentDisplay;
class TzcCheckBox;
class VideoPanelWidget;
} // namespace ondrel::widgets

namespace ondrel::app {
using widgets::VideoPanelWidget;
}

namespace ondrel::app::layout {

// The window's panels.
struct WindowPanels {
    QMainWindow* window = nullptr;  // frmMain
    QWidget* tuner = nullptr;       // PanelCommandesTuner
    QWidget* settings = nullptr;    // PanelReglages
    QWidget* frame = nullptr;       // CadreEcran
    VideoPanelWidget* video = nullptr; // pnlVideo
    QWidget* decoding = nullptr;    // PanelDecodage
    QWidget* instruments = nullptr; // PanelInstruments
    QWidget* quit = nullptr;        // PanelQuit
    QWidget* extra = nullptr;       // ExtraPanel
    QWidget* oscar = nullptr;       // OscarPanel
    QWidget* memo = nullptr;        // PanelMemo1
    QWidget* licence = nullptr;     // LicensePanel
    QWidget* debug = nullptr;       // PanelDebug
    // Movable panels on the fixed panels, put back where designed by every layout.
    QWidget* constellation = nullptr; // zConstell, on PanelInstruments
    QWidget* trace = nullptr;         // ImageTrace, on PanelReglages
};

// Controls of other areas that the layout reads and sets.
struct WindowLayoutControls {
    widgets::RadioGroup* RgFormat = nullptr;     // "4/3", "16/9", "1/1", "auto"
    QLabel* FormatTxt = nullptr;
    QLabel* largeurTxt = nullptr;                // the picture's native size, "????" while unknown
    QLabel* hauteurTxt = nullptr;
    widgets::ImageSwitch* ExpertOnOff = nullptr; // Tag 1: the expert view
};

// What the layout needs of the rest of the window; an empty hook does nothing.
struct WindowLayoutView {
    std::function<void()> dessineTraceDerot;   // the carrier-offset trace
    std::function<void()> resetTraceCounter;   // the refresh tick's trace counter := 0
    std::function<bool()> graphBuilt;          // LedGraphe on (false when unanswered)
    std::function<void()> ResizeVideo;         // the playback graph fits the video to pnlVideo
};

class WindowLayout final : public QObject {
    Q_OBJECT
public:
    WindowLayout(receiver::ReceiverState& state, WindowPanels panels, WindowLayoutControls controls,
                 WindowLayoutView view);
    ~WindowLayout() override;
    WindowLayout(const WindowLayout&) = delete;
    WindowLayout& operator=(const WindowLayout&) = delete;

    // Lays the window out. Every panel goes to its place in the new arrangement: a panel the user dragged
    // stays where it was dropped only until the next layout.
    void SetAffichage();
    // The constellation's and the trace's places now are where each layout puts them back (called once the
    // window's controls have their designed places).
    void KeepDesignedPlaces();
    // The window was moved or resized: when the window system now tells another frame than the last
    // layout took, lays the window out again for it.
    void FrameKnown();
    // DefinitionWidth / DefinitionHeight from RgFormat and the native size texts.
    void getHVdefinition();

    // Handlers.
    void ChangeFormatAffichage(); // a click on the video, Esc
    void BtnAffichageChange();    // RgAffichage
    void PresetAffichage();       // RgFormat
    void ExpertOnOffClick();      // ExpertOnOff
    void VoirInfos();             // CheckInfo
    void Oscar100BtnClick();      // Oscar100Btn
    void SeeLicenseBtnClick();    // SeeLicenseBtn and LicensePanel's Button2
    // OnKeyDown of the window (seen before its controls): Ctrl+A places and toggles ExtraPanel, Ctrl+Q
    // toggles OscarPanel; OnKeyPress: Esc steps the display mode.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormKeyPress(int key);

    // The window title by NimKind and the English captions, on the controls that exist, in their order.
    void LangueChangeGB(uint8_t nimKind);
    // The station's call sign (the cut OM_ID) in ILSegmentCALL, one column per character, above "Quit".
    void ShowCallSign(const std::string& callSign);

    // The title-bar pause: the timers it stops and starts again; Arm when they first run (the window
    // shows); ShutDownBegun when the shut-down starts.
    void AddPausedTimer(QTimer* timer) { pause_.AddTimer(timer); }
    void ArmTitleBarPause() { pause_.Arm(); }
    void ShutDownBegun() { pause_.ShutDownBegun(); }
    const TitleBarPause& titleBarPause() const { return pause_; }

    widgets::RadioGroup* RgAffichage = nullptr; // "Zoom": "adapt", "x1", "maxi"
    widgets::TzcCheckBox* CheckInfo = nullptr;  // "info": the log panel
    QPushButton* SeeLicenseBtn = nullptr;       // "License"
    QPushButton* Oscar100Btn = nullptr;         // "Oscar 100": the transponder grid
    QPlainTextEdit* LicenceTxt = nullptr;       // on LicensePanel
    QPushButton* Button2 = nullptr;             // LicensePanel's "Close"
    QLabel* KaffichageTxt = nullptr;            // LayoutPassCount
    QLabel* couleurTxt = nullptr;               // the video panel's colour at (3, 3)
    widgets::SegmentDisplay* ILSegmentCALL = nullptr; // the call sign, on the quit panel

    // The hooks it was handed, for the completeness check after wiring.
    const WindowLayoutView& View() const { return view_; }

private:
    bool Expert() const;
    void SetExpert(bool on);
    // The common end of a layout: the colour probe, the graph's fit, the format texts.
    void FinishLayout();
    // The log and licence panels placed again for the new arrangement, shown while the quit panel shows.
    void FollowLayout();
    void PlaceLog();
    void PlaceLicence();
    // A floating panel's place kept clear of the quit panel (when it shows).
    Rect ClearOfQuit(Rect panel, bool followsItsSize) const;
    QRect QuitPanelRect() const;
    // Shows a floating panel over the client, under the quit panel.
    void ShowFloating(QWidget* panel);

    receiver::ReceiverState& state_;
    WindowPanels panels_;
    WindowLayoutControls c_;
    WindowLayoutView view_;
    LayoutApplier applier_;
    TitleBarPause pause_;
    std::unique_ptr<WindowEventFilter> filter_;
    QSize memoSize_, licenceSize_; // the log's and the licence's designed sizes, once first placed
    QRect constellationAt_, traceAt_; // their designed places (empty: not kept)
    bool licenceOpen_ = false;     // "License" opened it (it hides while the quit panel does)
    Size layoutMargins_;           // the frame the last layout took
    bool laying_ = false;
};

} // namespace ondrel::app::layout
