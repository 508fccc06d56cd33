// The layout's wiring: the window's arrangement, its display modes, keys, floating panels and texts, then
// every control to its place.
#include "app/layout/layout_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

#include "app/layout/placements.h"
#include "app/layout/window_layout.h"
#include "app/layout/window_texts.h"
#include "app/programme_selection.h"
#include "frontend/constellation.h"
#include "frontend/offset_trace.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "stream/playback/playback_graph.h"
#include "widgets/memo.h"
#include "widgets/move_panel.h"
#include "widgets/video_panel_widget.h"
#include <QFrame>
#include <QLayout>
#include <QMainWindow>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace ondrel::app {

void WireLayout(Areas& a, const Panels& p, WindowLink& w)
{
    // The window's arrangement: the display modes, the keys, the floating panels, the texts; then every
    // control to its place.
    layout::WindowPanels panels{&w.window(),          p.PanelCommandesTuner, p.PanelReglages, p.CadreEcran, p.pnlVideo,
                                p.PanelDecodage, p.PanelInstruments,    p.PanelQuit,     p.ExtraPanel, p.OscarPanel,
                                p.PanelMemo1,    p.LicensePanel,        p.PanelDebug,    a.constellation->zConstell,
                                a.offsetTrace->ImageTrace};
    layout::WindowLayoutControls layoutControls;
    layoutControls.RgFormat = a.selection->RgFormat;
    layoutControls.FormatTxt = a.refreshControls->FormatTxt;
    layoutControls.largeurTxt = a.refreshControls->largeurTxt;
    layoutControls.hauteurTxt = a.refreshControls->hauteurTxt;
    layoutControls.ExpertOnOff = a.refreshControls->ExpertOnOff;
    layout::WindowLayoutView layoutView;
    layoutView.dessineTraceDerot = [&a] { a.offsetTrace->dessineTraceDerot(); };
    layoutView.resetTraceCounter = [&a] { a.refreshTick->ResetTraceCounter(); };
    layoutView.graphBuilt = [&a] { return a.selection->GraphBuilt(); };
    layoutView.ResizeVideo = [] {
        int width = 0;
        int height = 0;
        stream::ResizeVideo(width, height, true);
    };
    a.layout = std::make_unique<layout::WindowLayout>(a.state, panels, layoutControls, std::move(layoutView));
    a.layout->AddPausedTimer(&a.refreshTick->tmrUpdate);
    a.layout->AddPausedTimer(&a.constellation->TmrConstell);
    w.window().setWindowTitle(QString::fromUtf8(layout::DesignedTitle));
    layout::ApplyPlacements(&w.window());
    // The log as wide as its rules of 70 "x" need on one line, with its frame, margins and scroll bar.
    const QMargins rim = p.PanelMemo1->layout() ? p.PanelMemo1->layout()->contentsMargins() : QMargins();
    const int ruleWidth = p.Memo1->fontMetrics().horizontalAdvance(QString(70, QLatin1Char('x'))) +
                          p.Memo1->verticalScrollBar()->sizeHint().width() + 2 * p.Memo1->frameWidth() +
                          2 * int(p.Memo1->document()->documentMargin()) + rim.left() + rim.right() + 8;
    p.PanelMemo1->resize(std::max(p.PanelMemo1->width(), ruleWidth), p.PanelMemo1->height());
    a.layout->KeepDesignedPlaces();
    // The video panel under every panel but the settings panel, whose frame it fills in the expert view.
    p.pnlVideo->lower();
    p.PanelReglages->lower();
}

} // namespace ondrel::app
