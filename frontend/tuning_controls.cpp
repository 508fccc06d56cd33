/*
 * Builds the tuning widgets on the three panels it is handed and leaves pointers to them in public
 * fields. TuningInputs later reads the values, colours the entries and attaches its handlers
 * through those pointers; none is attached here, so setting the starting texts and positions tunes
 * nothing. The widgets made with new have a panel or Box as Qt parent, which deletes them, so the
 * class frees nothing and its pointers must not be used once the panels are gone.
 */
#include "frontend/tuning_controls.h"

#include "frontend/control_factory.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace ondrel::frontend {

namespace {

// The mask is set before a caller puts in a starting text, so "01255000" meets the eight places
// already in force.
widgets::MaskEdit* Entry(QWidget* parent, const char* name, const char* mask, int x, int y, int width)
{
    auto* edit = Named(new widgets::MaskEdit(parent), name, x, y, width, 22);
    edit->SetEditMask(mask);
    return edit;
}

} // namespace

TuningControls::TuningControls(QWidget* tunerPanel, QWidget* settingsPanel, QWidget* debugPanel)
{
    Box = Named(new QWidget(tunerPanel), "TuningBox", 0, 0, 216, 96);
    TextLabel(Box, "StaticText3", "Freq (kHz)", 2, 4, 70);
    mskFrequency = Entry(Box, "mskFrequency", "########", 76, 0, 90);
    mskFrequency->SetText("01255000");
    TextLabel(Box, "LnbOffsetTitle", "LNB offset", 2, 28, 70);
    // The caption itself holds the sign: TuningInputs compares it with "-" to decide whether the
    // offset is subtracted, so a new wording here would change the arithmetic.
    OffsetSignBtn = Named(new QPushButton("-", Box), "OffsetSignBtn", 52, 24, 22, 22);
    MskLNBOffset = Entry(Box, "MskLNBOffset", "########", 76, 24, 90);
    MskLNBOffset->SetText("00000000");
    TextLabel(Box, "SymbolRateTitle", "SR (kS/s)", 2, 52, 70);
    // Five places stop at 99999 kS/s, so the rate in symbols per second, at most 99,999,000, fits
    // in 32 bits.
    mskSymbolRate = Entry(Box, "mskSymbolRate", "#####", 76, 48, 60);
    LowSRcheck = CheckBox(Box, "LowSRcheck", "Low SR", false, 2, 76, 80);
    WideSRScan = CheckBox(Box, "WideSRScan", "Wide scan", false, 90, 76, 100);

    // The item index picks the voltage from tables in TuningInputs, so the order 0, 13, 18 must
    // stay. The -1 selects no item, which the click handler ignores.
    RgLNB = Radio(tunerPanel, "RgLNB", "LNB volt", {"  0 ", "13(V)", "18(H)"}, -1, 0, 0, 200, 44, 3);
    RgLNB->SetEnabled(false); // the identification and the configuration enable it where a supply is fitted
    Rg22kHz = Radio(tunerPanel, "Rg22kHz", "22kHz", {"OFF", "ON", "TS"}, 0, 0, 0, 200, 44, 3);

    autoPllCorrQPSK = CheckBox(settingsPanel, "autoPllCorrQPSK", "auto", false, 8, 100, 60);
    Autopllcorr8PSK = CheckBox(settingsPanel, "Autopllcorr8PSK", "auto", false, 72, 100, 60);
    AutopllcorrAPSK = CheckBox(settingsPanel, "AutopllcorrAPSK", "auto", false, 136, 100, 60);
    AutoPllCorrQPSK2 = CheckBox(settingsPanel, "AutoPllCorrQPSK2", "auto", false, 200, 100, 60);
    // Disabled here, yet set by code: a symbol rate run selects the item, then reads its index
    // back to work out DMDCFGMD.
    RgTuningRange = Radio(settingsPanel, "RgTuningRange", "SRmax", {"mclk/2", "mclk/4", "mclk/8"}, -1, 8, 130, 90, 70);
    RgTuningRange->SetEnabled(false);
    SRminiTuningRg = Radio(settingsPanel, "SRminiTuningRg", "SRmini",
                           {"mclk/32", "mclk/64", "mclk/128", "mclk/256", "mclk/512", "mclk/1024", "mclk/2048"}, -1,
                           100, 130, 100, 130);
    SRminiTuningRg->SetEnabled(false);
    RgSRfix = Radio(settingsPanel, "RgSRfix", "mode", {"fixed", "scan"}, 1, 204, 130, 80, 50);
    FreqScanWidthRg = Radio(settingsPanel, "FreqScanWidthRg", "Scan Width",
                            {"+/- 8000 kHz", "+/- 4000 kHz", "+/- 2000 kHz", "+/- 1000 kHz", "+/-500 kHz",
                             "+/-250 kHz", "+/-125 kHz"},
                            -1, 290, 130, 110, 130);
    OffsetFreqBar = Named(new widgets::TrackBar(settingsPanel), "OffsetFreqBar", 8, 270, 200, 24);
    OffsetFreqBar->SetRange(-800, 800);
    OffsetFreqBar->SetPosition(0);
    OffsetFreqBar->setTickInterval(100);
    FreqOffsetTxt = TextLabel(settingsPanel, "FreqOffsetTxt", "000kHz", 212, 274, 70);
    FrequenceIFDemandeeTxt = TextLabel(settingsPanel, "FrequenceIFDemandeeTxt", QString(), 8, 300, 100);
    FreqWithLNBAsked = TextLabel(settingsPanel, "FreqWithLNBAsked", QString(), 112, 300, 100);
    DeviationCibleTxt = TextLabel(settingsPanel, "DeviationCibleTxt", QString(), 216, 300, 80);
    FreqMiseTxt = TextLabel(settingsPanel, "FreqMiseTxt", QString(), 8, 320, 100);
    Freq2MiseTxt = TextLabel(settingsPanel, "Freq2MiseTxt", QString(), 112, 320, 100);

    static const char* const bitNames[8] = {"DMDCFGMDchk0", "DMDCFGMDchk1", "DMDCFGMDchk2", "DMDCFGMDchk3",
                                            "DMDCFGMDchk4", "DMDCFGMDchk5", "DMDCFGMDchk6", "DMDCFGMDchk7"};
    static const char* const bitCaptions[8] = {"0", "1", "", "CFR", "SR", "", "S", "S2"};
    // Bit 7 lands leftmost at x = 8 + 0 * 40 = 8 and bit 0 at 8 + 7 * 40 = 288, while the array
    // index stays the bit number.
    for (int bit = 7; bit >= 0; --bit)
        DMDCFGMDchk[static_cast<size_t>(bit)] =
            CheckBox(debugPanel, bitNames[bit], bitCaptions[bit], false, 8 + (7 - bit) * 40, 0, 40);
    readDMDCFGMDbtn = Named(new QPushButton("read", debugPanel), "readDMDCFGMDbtn", 8, 20, 50, 22);
    DMDCFGMDtxt = TextLabel(debugPanel, "DMDCFGMDtxt", QString(), 62, 24, 50);
    MasterClockTxt = TextLabel(debugPanel, "MasterClockTxt", QString(), 120, 24, 100);
}

} // namespace ondrel::frontend
