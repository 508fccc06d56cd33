#pragma once
// Puts a layout plan on the receiver window: border, position, panels, video and client size, in the
// plan's order, and reads back what the plan needs of the window (panel sizes, screen, frame margins).
#include "app/layout/screen_layout.h"

class QWidget;

namespace ondrel::app::layout {

struct LayoutWidgets {
    QWidget* window = nullptr;      // frmMain: its size is the client size
    QWidget* tuner = nullptr;       // PanelCommandesTuner
    QWidget* settings = nullptr;    // PanelReglages
    QWidget* decoding = nullptr;    // PanelDecodage
    QWidget* instruments = nullptr; // PanelInstruments
    QWidget* quit = nullptr;        // PanelQuit
    QWidget* frame = nullptr;       // CadreEcran, on PanelReglages
    QWidget* video = nullptr;       // pnlVideo
};

class LayoutApplier {
public:
    explicit LayoutApplier(LayoutWidgets widgets) : w_(widgets) {}

    // The panels' sizes and places, the window's screen and position, and the frame margins of a bordered
    // window as last seen (none before the window was shown with a border).
    DesignedPanels Panels() const;
    Size Screen() const;
    // What of the screen a bordered window may take: the desktop's panels left out.
    Size AvailableScreen() const;
    // The width of a scroll bar in the window's style.
    int ScrollBar() const;
    Point WindowPosition() const;
    Size FrameMargins();

    void Apply(const LayoutPlan& plan);

private:
    void SetBorder(Border border);

    LayoutWidgets w_;
    Size margins_;
};

} // namespace ondrel::app::layout
