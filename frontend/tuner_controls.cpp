#include "frontend/tuner_controls.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace ondrel::frontend {

namespace {

template <typename W>
W* named(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
    return w;
}

QLabel* text(QWidget* parent, const char* name, const QString& caption, int x, int y, int width)
{
    auto* label = named(new QLabel(caption, parent), name, x, y, width, 16);
    return label;
}

QCheckBox* box(QWidget* parent, const char* name, const QString& caption, bool checked, int x, int y)
{
    auto* b = named(new QCheckBox(caption, parent), name, x, y, 90, 18);
    b->setChecked(checked);
    return b;
}

widgets::RadioGroup* inputRadio(QWidget* parent, const char* name, const QString& caption, int item, int x, int y)
{
    auto* rg = named(new widgets::RadioGroup(parent), name, x, y, 110, 56);
    rg->SetCaption(caption);
    rg->SetItems({"LNA A", "LNA B"});
    rg->SetItemIndex(item);
    return rg;
}

} // namespace

TunerControls::TunerControls(QWidget* tunerPanel, QWidget* stv0910Panel)
{
    Box = named(new QWidget(tunerPanel), "TunerBox", 0, 0, 216, 136);

    FplugChoiceRg = named(new widgets::RadioGroup(Box), "FplugChoiceRg", 2, 0, 84, 44);
    FplugChoiceRg->SetCaption("Fplug");
    FplugChoiceRg->SetColumns(2);
    FplugChoiceRg->SetItems({"A", "B"});
    FplugChoiceRg->SetItemIndex(0);
    FplugChoiceRg->SetEnabled(false);

    LNAgainTxt = text(Box, "LNAgainTxt", QString(), 92, 4, 70);
    LNAoverload = text(Box, "LNAoverload", "L", 196, 4, 16);
    LNAoverload->setStyleSheet("color: red; font-weight: bold;");
    LNAoverload->hide();
    Read_LNA_btn = named(new QPushButton("Read LNA", Box), "Read_LNA_btn", 90, 22, 62, 22);
    Read_LNA_btn->setEnabled(false);
    VGLNAinitBtn = named(new QPushButton("Init LNA", Box), "VGLNAinitBtn", 154, 22, 62, 22);

    text(Box, "TunerGainTitle", "Gain (dB)", 2, 46, 80);
    TbarBaseBandGain = named(new widgets::TrackBar(Box), "TbarBaseBandGain", 2, 62, 128, 24);
    TbarBaseBandGain->SetMax(8);
    TbarBaseBandGain->SetMin(0);
    TbarBaseBandGain->SetPosition(0);
    BaseBandGainTxt = text(Box, "BaseBandGainTxt", QString(), 134, 66, 28);
    CboxBBgain = named(new widgets::TzcCheckBox(Box), "CboxBBgain", 164, 64, 50, 20);
    CboxBBgain->SetCaption("Auto");

    text(Box, "TunerBandWidthTitle", "BW (MHz)", 2, 90, 80);
    TBarBandWidth = named(new widgets::TrackBar(Box), "TBarBandWidth", 2, 106, 160, 24);
    TBarBandWidth->SetMax(31);
    TBarBandWidth->SetMin(0);
    TBarBandWidth->SetPosition(0);
    BandWidthTxt = text(Box, "BandWidthTxt", QString(), 166, 110, 40);

    Path1 = box(stv0910Panel, "Path1", "Path1", false, 0, 0);
    Path2 = box(stv0910Panel, "Path2", "Path2", true, 0, 20);
    LNAAonoff = box(stv0910Panel, "LNAAonoff", "LNB A", false, 0, 40);
    LNABonoff = box(stv0910Panel, "LNABonoff", "A=LNB B", true, 0, 60);
    LNAConoff = box(stv0910Panel, "LNAConoff", "B=LNB C", true, 0, 80);
    LNADonOff = box(stv0910Panel, "LNADonOff", "LNB D", false, 0, 100);
    SD1off = box(stv0910Panel, "SD1off", "SD1off", true, 100, 0);
    SYN1 = box(stv0910Panel, "SYN1", "SYN1", false, 100, 20);
    SD2off = box(stv0910Panel, "SD2off", "SD2off", false, 100, 40);
    SYN2 = box(stv0910Panel, "SYN2", "SYN2", true, 100, 60);
    RFinputPath1Rg = inputRadio(stv0910Panel, "RFinputPath1Rg", "RFinput path1", -1, 200, 0);
    RFinputPath2Rg = inputRadio(stv0910Panel, "RFinputPath2Rg", "RFinput path2", 0, 200, 60);
}

} // namespace ondrel::frontend
