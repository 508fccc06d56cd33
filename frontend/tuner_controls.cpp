/*
 * Creates the tuner controls and the STV0910 path switches with their start values and keeps
 * pointers to those that are used later. The first group sits in Box on the tuner panel, so it can
 * be moved as one; the switches and input choices go directly on the other panel. No signal is
 * connected and no hardware is touched here, so the start states are only what the controls show
 * until other code acts on them.
 */
#include "frontend/tuner_controls.h"

#include "frontend/control_factory.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace ondrel::frontend {

namespace {

// Keeps captions and size the same for both paths: item 0 is 'LNA A', item 1 is 'LNA B', and -1
// selects neither.
widgets::RadioGroup* inputRadio(QWidget* parent, const char* name, const QString& caption, int item, int x, int y)
{
    return Radio(parent, name, caption, {"LNA A", "LNA B"}, item, x, y, 110, 56);
}

} // namespace

TunerControls::TunerControls(QWidget* tunerPanel, QWidget* stv0910Panel)
{
    Box = Named(new QWidget(tunerPanel), "TunerBox", 0, 0, 216, 136);

    FplugChoiceRg = Named(new widgets::RadioGroup(Box), "FplugChoiceRg", 2, 0, 84, 44);
    FplugChoiceRg->SetCaption("Fplug");
    FplugChoiceRg->SetColumns(2);
    FplugChoiceRg->SetItems({"A", "B"});
    // The index refers to the item list, so the items are set first.
    FplugChoiceRg->SetItemIndex(0);
    FplugChoiceRg->SetEnabled(false);

    LNAgainTxt = TextLabel(Box, "LNAgainTxt", QString(), 92, 4, 70);
    LNAoverload = TextLabel(Box, "LNAoverload", "L", 196, 4, 16);
    LNAoverload->setStyleSheet("color: red; font-weight: bold;");
    LNAoverload->hide();
    Read_LNA_btn = Named(new QPushButton("Read LNA", Box), "Read_LNA_btn", 90, 22, 62, 22);
    // Reading starts out disabled while 'Init LNA' stays available, so other code has to enable
    // this button.
    Read_LNA_btn->setEnabled(false);
    VGLNAinitBtn = Named(new QPushButton("Init LNA", Box), "VGLNAinitBtn", 154, 22, 62, 22);

    // The pointer to this fixed caption isn't kept, since nothing changes it later; its parent Box
    // owns it.
    TextLabel(Box, "StaticText37", "Gain (dB)", 2, 46, 80);
    TbarBaseBandGain = Named(new widgets::TrackBar(Box), "TbarBaseBandGain", 2, 62, 128, 24);
    TbarBaseBandGain->SetMax(8);
    TbarBaseBandGain->SetMin(0);
    TbarBaseBandGain->SetPosition(0);
    BaseBandGainTxt = TextLabel(Box, "BaseBandGainTxt", QString(), 134, 66, 28);
    CboxBBgain = Named(new widgets::TzcCheckBox(Box), "CboxBBgain", 164, 64, 50, 20);
    CboxBBgain->SetFrameStyle(widgets::zcbtNormal); // as every check box of the window: the frame always shows
    CboxBBgain->SetCaption("Auto");

    TextLabel(Box, "StaticText40", "BW (MHz)", 2, 90, 80);
    TBarBandWidth = Named(new widgets::TrackBar(Box), "TBarBandWidth", 2, 106, 160, 24);
    TBarBandWidth->SetMax(31);
    TBarBandWidth->SetMin(0);
    TBarBandWidth->SetPosition(0);
    BandWidthTxt = TextLabel(Box, "BandWidthTxt", QString(), 166, 110, 40);

    Path1 = CheckBox(stv0910Panel, "Path1", "Path1", false, 0, 0);
    Path2 = CheckBox(stv0910Panel, "Path2", "Path2", true, 0, 20);
    LNAAonoff = CheckBox(stv0910Panel, "LNAAonoff", "LNB A", false, 0, 40);
    // The captions of the four LNB boxes don't follow the field names exactly: this one reads
    // 'A=LNB B' and the next 'B=LNB C'.
    LNABonoff = CheckBox(stv0910Panel, "LNABonoff", "A=LNB B", true, 0, 60);
    LNAConoff = CheckBox(stv0910Panel, "LNAConoff", "B=LNB C", true, 0, 80);
    LNADonOff = CheckBox(stv0910Panel, "LNADonOff", "LNB D", false, 0, 100);
    // The start states of the two pairs are opposite: SD1off is on with SYN1 off, SD2off is off
    // with SYN2 on.
    SD1off = CheckBox(stv0910Panel, "SD1off", "SD1off", true, 100, 0);
    SYN1 = CheckBox(stv0910Panel, "SYN1", "SYN1", false, 100, 20);
    SD2off = CheckBox(stv0910Panel, "SD2off", "SD2off", false, 100, 40);
    SYN2 = CheckBox(stv0910Panel, "SYN2", "SYN2", true, 100, 60);
    // No input is selected for path 1, in step with Path1 starting unchecked; path 2 starts
    // checked and on 'LNA A'.
    RFinputPath1Rg = inputRadio(stv0910Panel, "RFinputPath1Rg", "RFinput path1", -1, 200, 0);
    RFinputPath2Rg = inputRadio(stv0910Panel, "RFinputPath2Rg", "RFinput path2", 0, 200, 60);
}

} // namespace ondrel::frontend
