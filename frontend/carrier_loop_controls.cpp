#include "frontend/carrier_loop_controls.h"

#include "frontend/control_factory.h"

#include <QLabel>

#include <utility>

namespace ondrel::frontend {

namespace {

widgets::TrackBar* Bar(QWidget* parent, const char* name, int min, int max, int position, int x, int y)
{
    auto* bar = Named(new widgets::TrackBar(parent), name, x, y, 64, 22);
    bar->SetRange(min, max);
    bar->SetPosition(position);
    return bar;
}

} // namespace

CarrierLoopControls::CarrierLoopControls(QWidget* extraPanel, QWidget* debugPanel)
{
    // Four rows: the CARCFG boxes and the loop register texts; the loop switches and algorithms; the loop
    // bars and the exponents they set; the carrier initialisation, increment and symbol-rate limits.
    LoopBox = Named(new QWidget(extraPanel), "LoopBox", 0, 0, 590, 100);
    for (int bit = 7; bit >= 0; --bit) {
        const QByteArray name = "bit" + QByteArray::number(bit);
        auto* box = Named(new widgets::TzcCheckBox(LoopBox), name.constData(), (7 - bit) * 22, 0, 20, 18);
        box->SetCaption(QString::number(bit));
        bits[static_cast<size_t>(bit)] = box;
    }
    int x = 180;
    for (auto [text, name] : {std::pair{&CARCFGtxt, "CARCFGtxt"}, {&CAR2CFGtxt, "CAR2CFGtxt"},
                              {&CARFREQtxt, "CARFREQtxt"}, {&CARHDRtxt, "CARHDRtxt"},
                              {&CARHDRdoublonTxt, "CARHDRdoublonTxt"}, {&RTCtxt, "RTCtxt"},
                              {&SYNTCTRLtxt, "SYNTCTRLtxt"}, {&CFRICFGtxt, "CFRICFGtxt"}}) {
        *text = TextLabel(LoopBox, name, QString(), x, 2, 42);
        x += 44;
    }
    CFRIncTxt = TextLabel(LoopBox, "CFRIncTxt", QString(), 532, 2, 58);

    Rgloop1 = Radio(LoopBox, "Rgloop1", "loop1", {"Off", "On"}, -1, 0, 20, 86, 38, 2);
    rgLoop2 = Radio(LoopBox, "rgLoop2", "loop2", {"Off", "On"}, -1, 90, 20, 86, 38, 2);
    RgDerotAlgo = Radio(LoopBox, "RgDerotAlgo", "Algo1", {"costas", "citroen1", "citroen2"}, -1, 180, 20, 200, 38, 3);
    RgAlgo = Radio(LoopBox, "RgAlgo", "Algo2", {"CNR>7dB", "CNR<7dB", "native"}, -1, 384, 20, 206, 38, 3);

    TrackBarACLCm = Bar(LoopBox, "TrackBarACLCm", 0, 3, 2, 0, 60);
    TrackBarBCLCm = Bar(LoopBox, "TrackBarBCLCm", 0, 3, 1, 66, 60);
    TrackBarCarFreqExp = Bar(LoopBox, "TrackBarCarFreqExp", 0, 15, 0, 132, 60);
    TrackBarCarFreqBeta = Bar(LoopBox, "TrackBarCarFreqBeta", 0, 15, 0, 198, 60);
    TrackBarRTCalpha = Bar(LoopBox, "TrackBarRTCalpha", 1, 8, 1, 264, 60);
    TrackBarRTCbeta = Bar(LoopBox, "TrackBarRTCbeta", 0, 8, 0, 330, 60);
    ACLCexpTxt = TextLabel(LoopBox, "ACLCexpTxt", QString(), 398, 62, 28);
    PllcorrQPSKTxt = TextLabel(LoopBox, "PllcorrQPSKTxt", QString(), 428, 62, 28);
    BCLCexpTxt = TextLabel(LoopBox, "BCLCexpTxt", QString(), 458, 62, 28);
    PllCorrQPSK2Txt = TextLabel(LoopBox, "PllCorrQPSK2Txt", QString(), 488, 62, 28);
    Pllcorr8PSKTxt = TextLabel(LoopBox, "Pllcorr8PSKTxt", QString(), 518, 62, 28);
    Pllcorr16APSKTxt = TextLabel(LoopBox, "Pllcorr16APSKTxt", QString(), 548, 62, 28);

    CFRinitTxt = TextLabel(LoopBox, "CFRinitTxt", QString(), 0, 84, 56);
    DecalCFRTxt = TextLabel(LoopBox, "DecalCFRTxt", QString(), 58, 84, 60);
    CFRIBASEtxt = TextLabel(LoopBox, "CFRIBASEtxt", QString(), 120, 84, 56);
    decal2CFRtxt = TextLabel(LoopBox, "decal2CFRtxt", QString(), 178, 84, 60);
    CFRinc_Txt = TextLabel(LoopBox, "CFRinc_Txt", QString(), 240, 84, 56);
    SFRinitTxt = TextLabel(LoopBox, "SFRinitTxt", QString(), 298, 84, 96);
    SFRUpTxt = TextLabel(LoopBox, "SFRUpTxt", QString(), 396, 84, 96);
    SFRLowTxt = TextLabel(LoopBox, "SFRLowTxt", QString(), 494, 84, 96);

    LiveBox = Named(new QWidget(extraPanel), "LiveBox", 0, 0, 220, 100);
    stSRlu = TextLabel(LiveBox, "stSRlu", QString(), 0, 0, 110);
    stDeviationSymbolrate = TextLabel(LiveBox, "stDeviationSymbolrate", QString(), 0, 20, 110);
    SRtrouveTxt = TextLabel(LiveBox, "SRtrouveTxt", QString(), 0, 40, 110);
    CarrierWidthTxt = TextLabel(LiveBox, "CarrierWidthTxt", QString(), 0, 60, 110);
    TimingLock = Named(new widgets::AngularGauge(LiveBox), "TimingLock", 116, 0, 100, 100);
    TimingLock->SetCaption("SR Lock");
    TimingLock->SetMin(0);
    TimingLock->SetMax(100);
    TimingLock->SetValue(0);

    RegTunertxt = TextLabel(debugPanel, "RegTunertxt", QString(), 0, 440, 600);
}

} // namespace ondrel::frontend
