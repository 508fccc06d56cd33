#include "app/panels.h"

#include "app/areas.h"
#include "app/image_switch.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/decoder_controls.h"
#include "frontend/expert_controls.h"
#include "frontend/measurement_controls.h"
#include "frontend/refresh_controls.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuning_controls.h"
#include "stream/playback/audio_gain.h"
#include "widgets/bitmap.h"
#include "widgets/memo.h"
#include "widgets/move_panel.h"
#include "widgets/scope.h"
#include "widgets/spectrum.h"
#include "widgets/video_panel_widget.h"
#include "widgets/wave_volume.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ondrel::app {

namespace {

QFrame* makePanel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(x, y, w, h);
    return panel;
}

void setColour(QWidget* w, QColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    if (auto* movable = qobject_cast<widgets::TzMovePanel*>(w))
        movable->SetColor(widgets::RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())));
}

// A panel the user drags about its parent with the left button.
widgets::TzMovePanel* makeMovePanel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* panel = new widgets::TzMovePanel(parent);
    panel->setObjectName(name);
    panel->setGeometry(x, y, w, h);
    return panel;
}

} // namespace

Panels BuildPanels(QMainWindow& window, Areas& areas)
{
    Panels p;
    // The panels; their designed sizes and every control's place are in the placement table
    // (app/layout/placements.cpp), applied once all areas have made their controls. The video panel lies
    // over the settings panel (in the expert view it sits in its frame there) and under all the others.
    // The panels' area scrolls inside the window where the screen is too small for the whole arrangement
    // (the layout sizes both).
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName("ClientScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    auto* client = new QWidget;
    client->setObjectName("ClientArea");
    scroll->setWidget(client);
    window.setCentralWidget(scroll);
    p.PanelReglages = makePanel(client, "PanelReglages", 0, 0, 0, 0);
    p.CadreEcran = makePanel(p.PanelReglages, "CadreEcran", 0, 0, 0, 0);
    p.pnlVideo = new widgets::VideoPanelWidget(client, "pnlVideo", QColor(160, 160, 164),
                                               widgets::VideoPanelWidget::Drag::Movable);
    p.PanelCommandesTuner = makePanel(client, "PanelCommandesTuner", 0, 0, 0, 0);
    p.PanelDecodage = makePanel(client, "PanelDecodage", 0, 0, 0, 0);
    p.PanelInstruments = makePanel(client, "PanelInstruments", 0, 0, 0, 0);
    p.PanelQuit = makePanel(client, "PanelQuit", 0, 0, 0, 0);
    p.ExtraPanel = makeMovePanel(client, "ExtraPanel", 0, 0, 0, 0);
    p.OscarPanel = makeMovePanel(client, "OscarPanel", 240, 40, 400, 300);
    p.LicensePanel = makeMovePanel(client, "LicensePanel", 0, 0, 0, 0);
    p.PanelDebug = makePanel(client, "PanelDebug", 0, 0, 10, 10);
    p.DVB_S2_Panel = makePanel(client, "DVB_S2_Panel", 0, 0, 10, 10);
    p.STV0910Panel = makePanel(client, "STV0910Panel", 0, 0, 10, 10);
    for (QWidget* hidden : std::initializer_list<QWidget*>{p.PanelReglages, p.ExtraPanel, p.OscarPanel, p.LicensePanel,
                                                         p.PanelDebug, p.DVB_S2_Panel, p.STV0910Panel})
        hidden->hide();

    // The log panel follows "info", which starts unchecked: it shows only when asked for.
    p.PanelMemo1 = makeMovePanel(client, "PanelMemo1", 0, 0, 0, 0);
    p.PanelMemo1->hide();
    p.Memo1 = new widgets::TzcMemo(p.PanelMemo1);
    p.Memo1->setObjectName("Memo1");
    p.Memo1->SetFrameStyle(widgets::zcetAlwaysFlatThickFrame);
    p.Memo1->SetScrollBars(widgets::ssVertical);
    p.Memo1->setReadOnly(true);
    p.Memo1->setMaximumBlockCount(10000);
    p.Memo1->setFont(QFont("Monospace", 8));
    auto* layout = new QVBoxLayout(p.PanelMemo1);
    // A rim round the log to drag the panel by.
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(p.Memo1);

    setColour(&window, QColor(236, 233, 216));
    setColour(client, QColor(236, 233, 216));
    setColour(p.PanelMemo1, QColor(0, 255, 255));
    setColour(p.pnlVideo, QColor(160, 160, 164));
    // Every panel is opaque: the floating ones (expert, OSCAR, licence) hide the video under them.
    for (QWidget* w : {static_cast<QWidget*>(p.PanelReglages), static_cast<QWidget*>(p.PanelDecodage),
                       static_cast<QWidget*>(p.PanelInstruments), static_cast<QWidget*>(p.PanelQuit),
                       static_cast<QWidget*>(p.ExtraPanel), static_cast<QWidget*>(p.OscarPanel),
                       static_cast<QWidget*>(p.LicensePanel)})
        setColour(w, QColor(236, 233, 216));
    setColour(p.PanelCommandesTuner, QColor(0, 255, 255));

    // Front-end controls.
    auto label = [](QWidget* parent, const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromLatin1(text), parent);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    p.NimNameTxt = label(p.PanelDecodage, "NimNameTxt", "", 0, 0, 214);
    p.RendaxNameTxt = label(p.PanelDecodage, "RendaxNameTxt", "", 0, 0, 214);
    p.NbBufferTxt = label(p.PanelDecodage, "NbBufferTxt", "", 0, 0, 214);
    p.calibration_ppmTxt = label(p.PanelCommandesTuner, "calibration_ppmTxt", "", 0, 0, 200);
    for (QLabel* l : {p.NimNameTxt, p.RendaxNameTxt}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        setColour(l, QColor(236, 233, 216));
    }
    // The I/Q power scope and the noise scope of the instruments panel.
    p.zScope1 = new widgets::TzScope(p.PanelInstruments);
    p.zScope1->setObjectName("zScope1");
    p.zScope3 = new widgets::TzScope(p.PanelInstruments);
    p.zScope3->setObjectName("zScope3");
    // The equaliser's bars on the expert panel.
    auto spectrum = [&p](const char* name, int min, int max, int top) {
        auto* bars = new widgets::TzcSpectrum(p.ExtraPanel);
        bars->setObjectName(name);
        bars->SetNumberOfChannels(8);
        bars->SetMin(min);
        bars->SetMax(max);
        bars->SetTopSize(0);
        bars->setGeometry(8, top, 63, 50);
        return bars;
    };
    p.zcSpectrum1 = spectrum("zcSpectrum1", 0, 64, 8);
    p.zcSpectrum2 = spectrum("zcSpectrum2", -64, 0, 64);
    p.TraceDerot = new widgets::TzBitmap(client);
    p.TraceDerot->setObjectName("TraceDerot");
    p.TraceDerot->SetDrawType(widgets::bdDrawStretch);
    p.TraceDerot->hide();
    // The programme sound follows the program's volume.
    p.zcWaveVolume2 = new widgets::TzcWaveVolume(&window);
    p.zcWaveVolume2->setObjectName("zcWaveVolume2");
    p.zcWaveVolume2->SetLeftVolume(65535);
    p.zcWaveVolume2->SetRightVolume(65535);
    widgets::ProgramAudioOut().SetFollower([](double left, double right) { stream::SetPlaybackVolume(left, right); });
    // The tuning entries, the DVB mode and search block and the tuner block, top to bottom, then the LNB
    // supply and tone radios.
    areas.tuningControls = std::make_unique<frontend::TuningControls>(p.PanelCommandesTuner, p.PanelReglages, p.PanelDebug);
    areas.searchControls = std::make_unique<frontend::SearchControls>(p.PanelCommandesTuner, p.PanelReglages, p.PanelInstruments,
                                                                 p.PanelDebug, p.DVB_S2_Panel);
    areas.tunerControls = std::make_unique<frontend::TunerControls>(p.PanelCommandesTuner, p.STV0910Panel);
    // The C/N and RF level gauges with the error counts and the C/N tone's button; the decoder's bars.
    areas.measurementControls = std::make_unique<frontend::MeasurementControls>(p.PanelInstruments, p.PanelDebug);
    p.BtnSound = new ImageSwitch(p.PanelInstruments, "BtnSound");
    areas.decoderControls = std::make_unique<frontend::DecoderControls>(p.DVB_S2_Panel, p.PanelDebug);
    // The expert register panels (the stream error bit on the settings panel), what the demodulator found
    // beside the equaliser's bars and, under them, the carrier loops.
    areas.expertControls = std::make_unique<frontend::ExpertControls>(p.ExtraPanel, p.PanelReglages, p.PanelDebug);
    areas.loopControls = std::make_unique<frontend::CarrierLoopControls>(p.ExtraPanel);
    // The refresh tick's lamps, gauge and texts: the lamps under the tuner block, the gauge beside the
    // scopes, the format texts and the photo and expert buttons on the decoding panel.
    areas.refreshControls = std::make_unique<frontend::RefreshControls>(p.PanelCommandesTuner, p.PanelReglages, p.PanelDecodage,
                                                                   p.PanelInstruments, p.PanelDebug);
    return p;
}

} // namespace ondrel::app
