/*
 * Builds the expert controls under three parent panels and gives them their names, places, ranges
 * and starting values. No handler is bound and no register is touched here, so the starting values
 * are placeholders until something fills the controls from the chip. Positions are fixed pixels
 * relative to the parent.
 */
#include "frontend/expert_controls.h"

#include "frontend/control_factory.h"

#include <QLabel>

namespace ondrel::frontend {

namespace {

// Shared by the amplitude and quadrature radios, so an item index means the same in both; a change
// of order affects both.
const QStringList CompensationItems = {"Off", "On", "Off last", "On fixed"};

// The range is set before the position so that the minimum is a valid place to start: VTH78Bar,
// with 5 to 250, starts at 5.
widgets::TrackBar* Bar(QWidget* parent, const char* name, int min, int max, int x, int y)
{
    auto* bar = Named(new widgets::TrackBar(parent), name, x, y, 120, 22);
    bar->SetRange(min, max);
    bar->SetPosition(min);
    return bar;
}

} // namespace

ExpertControls::ExpertControls(QWidget* extraPanel, QWidget* settingsPanel, QWidget* debugPanel)
{
    // The size just holds the contents: the audio bar ends at 474 + 110 = 584 and the
    // point-of-measure radio at 104 + 66 = 170. A control placed further out would be cut off.
    Box = Named(new QWidget(extraPanel), "ExpertBox", 0, 0, 584, 170);
    RgIQImbComp = Radio(Box, "RgIQImbComp", "Ampli", CompensationItems, -1, 0, 0, 96, 84);
    RgQuadComp = Radio(Box, "RgQuadComp", "Quadrature", CompensationItems, -1, 100, 0, 96, 84);
    RgEquaCfg = Radio(Box, "RgEquaCfg", "Equalizer", {"Off", "frozen", "very slow", "median", "fastest"}, -1, 200, 0,
                      110, 100);
    RgNOSspeed = Radio(Box, "RgNOSspeed", "NOS speed",
                       {"2^20slow", "2^18", "2^16", "2^14", "2^12", "2^10", "2^8", "2^0fast"}, 4, 314, 0, 196, 100, 2);
    RgPointMeasure = Radio(Box, "RgPointMeasure", "Point of measure",
                           {"Demod output", "equa output", "derot2 output", "Symbl+inter output", "symbols output",
                            "inter symbl output", "derot1 output", "IQ mismatches out", "demod Input"},
                           0, 0, 104, 470, 66, 3);
    AGC1CFGtxt = TextLabel(Box, "AGC1CFGtxt", QString(), 0, 86, 46);
    DemodTxt = TextLabel(Box, "DemodTxt", QString(), 50, 86, 46);
    FECMtxt = TextLabel(Box, "FECMtxt", QString(), 100, 86, 46);
    EtatIQswapTxt = TextLabel(Box, "EtatIQswapTxt", QString(), 150, 86, 46);
    TextLabel(Box, "StaticText45", "Audio level", 474, 106, 110);
    // Made without Bar, because it is narrower and starts at its maximum instead of its minimum. A
    // tick every 6553 divides the range into about ten steps.
    AudioLevelBar = Named(new widgets::TrackBar(Box), "AudioLevelBar", 474, 126, 110, 22);
    AudioLevelBar->SetRange(0, 65535);
    AudioLevelBar->setTickInterval(6553);
    AudioLevelBar->setTickPosition(QSlider::TicksBelow);
    AudioLevelBar->SetPosition(65535);

    RgTSerrorBit = Radio(settingsPanel, "RgTSerrorBit", "TS error Bit", {"ON", "OFF"}, 0, 8, 8, 120, 70);

    // Start of a column at x 400: the bars are 120 wide, so their value labels at 524 leave a gap
    // of 4.
    AGC1betaBar = Bar(debugPanel, "AGC1betaBar", 0, 7, 400, 0);
    AGC1betaTxt = TextLabel(debugPanel, "AGC1betaTxt", QString(), 524, 0, 30);
    RgAGC1Speed = Radio(debugPanel, "RgAGC1Speed", "Period", {"Clk/64", "Clk/16"}, -1, 400, 24, 120, 44, 2);
    AGC2coefBar = Bar(debugPanel, "AGC2coefBar", 0, 7, 400, 70);
    AGC2coefTxt = TextLabel(debugPanel, "AGC2coefTxt", QString(), 524, 70, 30);
    IQmode = Radio(debugPanel, "IQmode", "IQmode", {"Auto", "Auto+reset", "normal", "inverted"}, -1, 400, 94, 120, 90);
    RgConstellMode = Radio(debugPanel, "RgConstellMode", "Constell Mode", {"normal", "inverse", "superpose", "staggered"},
                           0, 400, 186, 120, 90);
    KDIV78Bar = Bar(debugPanel, "KDIV78Bar", 0, 127, 400, 278);
    KDIV78txt = TextLabel(debugPanel, "KDIV78txt", QString(), 524, 278, 30);
    VTH78Bar = Bar(debugPanel, "VTH78Bar", 5, 250, 400, 302);
    VTH78txt = TextLabel(debugPanel, "VTH78txt", QString(), 524, 302, 30);
    TrackBarThRise = Bar(debugPanel, "TrackBarThRise", 0, 255, 400, 326);
    TmgRiseTxt = TextLabel(debugPanel, "TmgRiseTxt", QString(), 524, 326, 30);
    TrackBarThFall = Bar(debugPanel, "TrackBarThFall", 0, 255, 400, 350);
    TmgFallTxt = TextLabel(debugPanel, "TmgFallTxt", QString(), 524, 350, 30);
    TScroiseBtn = Named(new widgets::TzcLightOnOff(debugPanel), "TScroiseBtn", 400, 374, 80, 50);
    TScroiseBtn->SetCaption("TS1/TS2");
}

} // namespace ondrel::frontend
