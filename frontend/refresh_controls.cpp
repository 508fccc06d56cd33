/*
 * Builds the widgets that the refresh displays write to and lays them out on five panels handed in
 * by the caller. Related widgets share a box, whose children are placed relative to it, so a whole
 * group can be moved by moving its box. The widgets belong to their Qt parents; the members are
 * plain pointers that are valid only as long as those panels live.
 */
#include "frontend/refresh_controls.h"

#include "frontend/control_factory.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace ondrel::frontend {

namespace {

// A lamp of the sky or the cyan pair: green lit, red unlit, on its pair's ground.
widgets::ImageLed* Lamp(QWidget* parent, const char* name, const QColor& ground, int x)
{
    auto* lamp = new widgets::ImageLed(parent, name, QColor(0, 220, 0), QColor(220, 0, 0), ground);
    lamp->setGeometry(x, 0, 16, 16);
    return lamp;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int width)
{
    // The height is fixed at 22, which the second row of DecodingBox counts on.
    return Named(new QPushButton(caption, parent), name, x, y, width, 22);
}

} // namespace

RefreshControls::RefreshControls(QWidget* tunerPanel, QWidget* settingsPanel, QWidget* decodingPanel,
                                 QWidget* instrumentsPanel, QWidget* debugPanel)
{
    // Seven lamps at a pitch of 20: each is 16 wide with a gap of 4, so the last one covers 120 to
    // 135 of the box's 140 pixels.
    LampBox = Named(new QWidget(tunerPanel), "LampBox", 0, 0, 7 * 20, 16);
    LedTimingLock = Lamp(LampBox, "LedTimingLock", SkyGround, 0);
    LedCar_lock = Lamp(LampBox, "LedCar_lock", SkyGround, 20);
    LedLockDefinitif = Lamp(LampBox, "LedLockDefinitif", SkyGround, 40);
    LedViterbiOuLDPC = Lamp(LampBox, "LedViterbiOuLDPC", CyanGround, 60);
    LedTS_OK = Lamp(LampBox, "LedTS_OK", CyanGround, 80);
    LedTSDataPresent = Lamp(LampBox, "LedTSDataPresent", CyanGround, 100);
    LedBytesReceived = Lamp(LampBox, "LedBytesReceived", CyanGround, 120);

    ledFEC = Lamp(debugPanel, "ledFEC", CyanGround, 0);
    // Sits beside ledFEC, which takes the first 16 pixels of the same row.
    zLedTSdataStatus = Named(new widgets::TzLed(debugPanel), "zLedTSdataStatus", 20, 0, 16, 16);
    zLedTSdataStatus->SetLEDColor(widgets::lctRed);
    zLedTSdataStatus->setLit(true);
    // Its user colour is black, lit or not: the stream device has gone.
    zLedTSdataStatus->OnGetOnColor = [](QWidget*, widgets::TColor& colour) { colour = widgets::clBlack; };
    zLedTSdataStatus->OnGetOffColor = [](QWidget*, widgets::TColor& colour) { colour = widgets::clBlack; };
    zLedTSdataStatus->hide();

    GaugeBox = Named(new QWidget(instrumentsPanel), "GaugeBox", 0, 0, 150, 40);
    PanelCarrierLock = Named(new QProgressBar(GaugeBox), "PanelCarrierLock", 0, 0, 150, 14);
    // The bar takes percentages and shows no figure of its own.
    PanelCarrierLock->setRange(0, 100);
    PanelCarrierLock->setValue(0);
    PanelCarrierLock->setTextVisible(false);
    // The question marks here and in the format texts below stand until a first value is written.
    DeltaAfficheTimeTxt = TextLabel(GaugeBox, "DeltaAfficheTimeTxt", "???ms", 0, 20, 80);

    StFreqReal = TextLabel(settingsPanel, "StFreqReal", QString(), 300, 300, 110);
    StFreqReal->setStyleSheet("background-color: rgb(0, 255, 0);");
    CopyFreqBtn = Button(settingsPanel, "CopyFreqBtn", "Copy Freq found", 300, 320, 110);
    CorrectLNBFreqBtn = Button(settingsPanel, "CorrectLNBFreqBtn", "Adapt Offset", 414, 320, 90);
    TimingLockTxt = TextLabel(settingsPanel, "TimingLockTxt", QString(), 8, 384, 200);
    IValTxt = TextLabel(settingsPanel, "IValTxt", QString(), 212, 384, 40);
    QvalTxt = TextLabel(settingsPanel, "QvalTxt", QString(), 256, 384, 40);
    CBoxOscilloScale = CheckBox(settingsPanel, "CBoxOscilloScale", "x2", false, 300, 384, 50);
    // These four status texts are 50 wide and start 54 apart, at 8, 62, 116 and 170.
    StIDCoffsetStatus = TextLabel(settingsPanel, "StIDCoffsetStatus", QString(), 8, 404, 50);
    StQDCOffsetStatus = TextLabel(settingsPanel, "StQDCOffsetStatus", QString(), 62, 404, 50);
    StIQComp = TextLabel(settingsPanel, "StIQComp", QString(), 116, 404, 50);
    StIQQuadra = TextLabel(settingsPanel, "StIQQuadra", QString(), 170, 404, 50);

    // Two rows: the format texts, then the photo button and the expert switch.
    DecodingBox = Named(new QWidget(decodingPanel), "DecodingBox", 0, 0, 150, 44);
    FormatTxt = TextLabel(DecodingBox, "FormatTxt", "?", 0, 3, 36);
    largeurTxt = TextLabel(DecodingBox, "largeurTxt", "????", 40, 3, 40);
    hauteurTxt = TextLabel(DecodingBox, "hauteurTxt", "????", 84, 3, 40);
    // The second row starts at 22 and the button is 22 high, which fills the box's height of 44
    // exactly.
    ClickPhoto = Button(DecodingBox, "ClickPhoto", "photo", 0, 22, 50);
    // The button starts disabled and takes no clicks until other code enables it.
    ClickPhoto->setEnabled(false);
    ExpertOnOff = new widgets::ImageSwitch(DecodingBox, "ExpertOnOff");
    ExpertOnOff->move(56, 23);
}

} // namespace ondrel::frontend
