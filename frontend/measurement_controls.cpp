/*
 * Builds the measurement display once, in the constructor: a block of two gauges with their texts
 * on the instruments panel, and the AGC settings on the debug panel. Each control gets a Qt
 * parent, which owns and deletes it, so the members are plain pointers valid only as long as the
 * panels.
 */
#include "frontend/measurement_controls.h"

#include "frontend/control_factory.h"

#include <QCheckBox>
#include <QLabel>

namespace ondrel::frontend {

namespace {

widgets::AngularGauge* Gauge(QWidget* parent, const char* name, const QString& caption, double min, double max, int x)
{
    auto* gauge = Named(new widgets::AngularGauge(parent), name, x, 0, 100, 100);
    gauge->SetCaption(caption);
    gauge->SetMin(min);
    gauge->SetMax(max);
    // Set after the range, so the needle rests at the low end until the first reading.
    gauge->SetValue(min);
    return gauge;
}

} // namespace

MeasurementControls::MeasurementControls(QWidget* instrumentsPanel, QWidget* debugPanel)
{
    // Two columns of 100 pixels, at x 0 and 104, end at 204 and so fit the width of 206.
    Box = Named(new QWidget(instrumentsPanel), "MeasurementBox", 0, 0, 206, 176);
    MeterNoise = Gauge(Box, "MeterNoise", "C/N MER", -5, 45, 0);
    MeterLevel1 = Gauge(Box, "MeterLevel1", "RF Power", -110, -10, 104);
    StNoise = TextLabel(Box, "StNoise", QString(), 0, 102, 100);
    StNoise->setAlignment(Qt::AlignCenter);
    StNiveaudBm = TextLabel(Box, "StNiveaudBm", QString(), 104, 102, 100);
    StNiveaudBm->setAlignment(Qt::AlignCenter);
    Error1Text = TextLabel(Box, "Error1Text", QString(), 0, 122, 100);
    NbErr1Txt = TextLabel(Box, "NbErr1Txt", "----", 0, 140, 100);
    NbErr2Txt = TextLabel(Box, "NbErr2Txt", "----", 104, 140, 100);
    // A QLabel does not paint its own background by default; with this set, a palette colour
    // becomes visible behind the count.
    for (QLabel* count : {NbErr1Txt, NbErr2Txt})
        count->setAutoFillBackground(true);

    AGC1RefBar = Named(new widgets::TrackBar(debugPanel), "AGC1RefBar", 200, 170, 120, 24);
    AGC1RefBar->SetRange(0, 255);
    AGC1RefBar->SetPosition(0);
    AGC1RefTxt = TextLabel(debugPanel, "AGC1RefTxt", QString(), 324, 170, 40);
    AGC2RefTxt = TextLabel(debugPanel, "AGC2RefTxt", QString(), 324, 140, 40);
    PushPull = CheckBox(debugPanel, "PushPull", QString(), true, 200, 200);
    PushPull->hide();
    StAGC1Unit = TextLabel(debugPanel, "StAGC1Unit", QString(), 324, 200, 60);
}

} // namespace ondrel::frontend
