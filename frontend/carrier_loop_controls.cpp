/*
 * Builds the fixed layout of the carrier loop panel and of the live demodulator displays: one
 * constructor creates the widgets, gives them their ranges and places them by pixel coordinates.
 * Nothing here touches the chip or binds a handler; the pointers are left in public members for
 * other classes to use. The widgets are created under the panel or one of its two blocks, so Qt's
 * parent ownership deletes them and the pointers must not be used after the panel is gone.
 */
#include "frontend/carrier_loop_controls.h"

#include "frontend/control_factory.h"

#include <QLabel>

#include <utility>

namespace ondrel::frontend {

namespace {

// The range goes in before the position, so that the starting position is judged against this
// bar's own limits and not the widget's defaults.
widgets::TrackBar* Bar(QWidget* parent, const char* name, int min, int max, int position, int x, int y)
{
    auto* bar = Named(new widgets::TrackBar(parent), name, x, y, 78, 22);
    bar->SetRange(min, max);
    bar->SetPosition(position);
    return bar;
}

} // namespace

CarrierLoopControls::CarrierLoopControls(QWidget* extraPanel)
{
    // The CARCFG boxes and the loop register texts on top; under them the loop switches and algorithms,
    // beside them the loop bars and the exponents they set; then the carrier initialisation and increment,
    // and the symbol-rate limits.
    LoopBox = Named(new QWidget(extraPanel), "LoopBox", 0, 0, 590, 128);
    // Bit 7 stands leftmost, as a register is written on paper: x is 0 for bit 7 and (7 - 0) * 30
    // = 210 for bit 0, which ends at 238, just before the texts at 240.
    for (int bit = 7; bit >= 0; --bit) {
        const QByteArray name = "bit" + QByteArray::number(bit);
        // A gap between a box's caption and the next box.
        auto* box = Named(new widgets::TzcCheckBox(LoopBox), name.constData(), (7 - bit) * 30, 0, 28, 18);
        box->SetCaption(QString::number(bit));
        box->SetFrameStyle(widgets::zcbtNormal);
        // Stored by bit number, not by creation order, so bits[n] stands for bit n of CARCFG.
        bits[static_cast<size_t>(bit)] = box;
    }
    // Eight texts 36 wide at a pitch of 38 run from 240 to 542; a ninth would run into CFRIncTxt
    // at 546.
    int x = 240;
    for (auto [text, name] : {std::pair{&CARCFGtxt, "CARCFGtxt"}, {&CAR2CFGtxt, "CAR2CFGtxt"},
                              {&CARFREQtxt, "CARFREQtxt"}, {&CARHDRtxt, "CARHDRtxt"},
                              {&CARHDRdoublonTxt, "CARHDRdoublonTxt"}, {&RTCtxt, "RTCtxt"},
                              {&SYNTCTRLtxt, "SYNTCTRLtxt"}, {&CFRICFGtxt, "CFRICFGtxt"}}) {
        *text = TextLabel(LoopBox, name, QString(), x, 2, 36);
        x += 38;
    }
    CFRIncTxt = TextLabel(LoopBox, "CFRIncTxt", QString(), 546, 2, 42);

    Rgloop1 = Radio(LoopBox, "Rgloop1", "loop1", {"Off", "On"}, -1, 0, 20, 66, 66);
    rgLoop2 = Radio(LoopBox, "rgLoop2", "loop2", {"Off", "On"}, -1, 70, 20, 66, 66);
    RgDerotAlgo = Radio(LoopBox, "RgDerotAlgo", "Algo1", {"costas", "citroen1", "citroen2"}, -1, 140, 20, 96, 66);
    RgAlgo = Radio(LoopBox, "RgAlgo", "Algo2", {"CNR>7dB", "CNR<7dB", "native"}, -1, 240, 20, 100, 66);

    // The bars form three columns at 344, 426 and 508 and two rows. With a width of 78 the last
    // column ends at 586, inside the 590 of LoopBox.
    TrackBarACLCm = Bar(LoopBox, "TrackBarACLCm", 0, 3, 2, 344, 20);
    TrackBarBCLCm = Bar(LoopBox, "TrackBarBCLCm", 0, 3, 1, 426, 20);
    TrackBarCarFreqExp = Bar(LoopBox, "TrackBarCarFreqExp", 0, 15, 0, 508, 20);
    TrackBarCarFreqBeta = Bar(LoopBox, "TrackBarCarFreqBeta", 0, 15, 0, 344, 44);
    TrackBarRTCalpha = Bar(LoopBox, "TrackBarRTCalpha", 1, 8, 1, 426, 44);
    TrackBarRTCbeta = Bar(LoopBox, "TrackBarRTCbeta", 0, 8, 0, 508, 44);
    // x is used again for the row of exponent texts under the bars, from 344 to 582.
    x = 344;
    for (auto [text, name] : {std::pair{&ACLCexpTxt, "ACLCexpTxt"}, {&PllcorrQPSKTxt, "PllcorrQPSKTxt"},
                              {&BCLCexpTxt, "BCLCexpTxt"}, {&PllCorrQPSK2Txt, "PllCorrQPSK2Txt"},
                              {&Pllcorr8PSKTxt, "Pllcorr8PSKTxt"}, {&Pllcorr16APSKTxt, "Pllcorr16APSKTxt"}}) {
        *text = TextLabel(LoopBox, name, QString(), x, 70, 38);
        x += 40;
    }

    CFRinitTxt = TextLabel(LoopBox, "CFRinitTxt", QString(), 0, 90, 60);
    DecalCFRTxt = TextLabel(LoopBox, "DecalCFRTxt", QString(), 64, 90, 70);
    CFRIBASEtxt = TextLabel(LoopBox, "CFRIBASEtxt", QString(), 138, 90, 60);
    decal2CFRtxt = TextLabel(LoopBox, "decal2CFRtxt", QString(), 202, 90, 70);
    CFRinc_Txt = TextLabel(LoopBox, "CFRinc_Txt", QString(), 276, 90, 64);
    SFRinitTxt = TextLabel(LoopBox, "SFRinitTxt", QString(), 0, 110, 190);
    SFRUpTxt = TextLabel(LoopBox, "SFRUpTxt", QString(), 196, 110, 190);
    SFRLowTxt = TextLabel(LoopBox, "SFRLowTxt", QString(), 392, 110, 190);

    LiveBox = Named(new QWidget(extraPanel), "LiveBox", 0, 0, 220, 100);
    stSRlu = TextLabel(LiveBox, "stSRlu", QString(), 0, 0, 110);
    stDeviationSymbolrate = TextLabel(LiveBox, "stDeviationSymbolrate", QString(), 0, 20, 110);
    SRtrouveTxt = TextLabel(LiveBox, "SRtrouveTxt", QString(), 0, 40, 110);
    CarrierWidthTxt = TextLabel(LiveBox, "CarrierWidthTxt", QString(), 0, 60, 110);
    TimingLock = Named(new widgets::AngularGauge(LiveBox), "TimingLock", 116, 0, 100, 100);
    TimingLock->SetCaption("SR Lock");
    // The limits are set before the value, so the needle starts at zero on the 0 to 100 scale.
    TimingLock->SetMin(0);
    TimingLock->SetMax(100);
    TimingLock->SetValue(0);

    // Up to 25 registers (two tuners' 22 on kind 7): a few lines wide.
    RegTunertxt = TextLabel(extraPanel, "RegTunertxt", QString(), 0, 0, 512);
    RegTunertxt->setWordWrap(true);
    RegTunertxt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

} // namespace ondrel::frontend
