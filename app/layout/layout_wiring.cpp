// The layout's wiring: the window's arrangement, its display modes, keys, floating panels and texts, then
// every control to its place.
#include "app/main_window.h"

#include "app/layout/placements.h"
#include "app/layout/window_layout.h"
#include "app/layout/window_texts.h"
#include "app/programme_selection.h"
#include "frontend/constellation.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "stream/playback/playback_graph.h"
#include "widgets/memo.h"
#include "widgets/video_panel_widget.h"
#include <QFrame>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace ondrel::app {

void MainWindow::WireLayout()
{
    // The window's arrangement: the display modes, the keys, the floating panels, the texts; then every
    // control to its place.
    layout::WindowPanels panels{this,          PanelCommandesTuner, PanelReglages, CadreEcran, pnlVideo,
                                PanelDecodage, PanelInstruments,    PanelQuit,     ExtraPanel, OscarPanel,
                                PanelMemo1,    LicensePanel,        PanelDebug};
    layout::WindowLayoutControls layoutControls;
    layoutControls.RgFormat = selection_->RgFormat;
    layoutControls.FormatTxt = refreshControls_->FormatTxt;
    layoutControls.largeurTxt = refreshControls_->largeurTxt;
    layoutControls.hauteurTxt = refreshControls_->hauteurTxt;
    layoutControls.ExpertOnOff = refreshControls_->ExpertOnOff;
    layout::WindowLayoutView layoutView;
    layoutView.dessineTraceDerot = [this] { frontend::Run(refreshView_.dessineTraceDerot); };
    layoutView.resetTraceCounter = [this] { refreshTick_->ResetTraceCounter(); };
    layoutView.graphBuilt = [this] { return selection_->GraphBuilt(); };
    layoutView.ResizeVideo = [] {
        int width = 0;
        int height = 0;
        stream::ResizeVideo(width, height, true);
    };
    layout_ = std::make_unique<layout::WindowLayout>(state_, panels, layoutControls, std::move(layoutView));
    layout_->AddPausedTimer(&refreshTick_->tmrUpdate);
    layout_->AddPausedTimer(&constellation_->TmrConstell);
    setWindowTitle(QString::fromUtf8(layout::DesignedTitle));
    layout::ApplyPlacements(this);
    // The log as wide as its rules of 70 "x" need on one line, with its frame, margins and scroll bar.
    const int ruleWidth = Memo1->fontMetrics().horizontalAdvance(QString(70, QLatin1Char('x'))) +
                          Memo1->verticalScrollBar()->sizeHint().width() + 2 * Memo1->frameWidth() +
                          2 * int(Memo1->document()->documentMargin()) + 2 * PanelMemo1->frameWidth() + 8;
    PanelMemo1->resize(std::max(PanelMemo1->width(), ruleWidth), PanelMemo1->height());
    // The video panel under every panel but the settings panel, whose frame it fills in the expert view.
    pnlVideo->lower();
    PanelReglages->lower();
}

} // namespace ondrel::app
