/*
 * Builds the search and decoder controls on the panels the window passes in and leaves a pointer
 * to each in a public field, which is how other code reaches them. The constructor does all the
 * work: it creates two container widgets, Box and DecoderBox, fills them, and puts the remaining
 * controls straight on the settings, debug and DVB-S2 panels. Each control gets its start value
 * here, but no signal is connected, so reactions to the user have to be wired up by the owner.
 * Positions are fixed pixels relative to the parent, so moving a container moves its whole group.
 */
#include "frontend/search_controls.h"

#include "frontend/control_factory.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace ondrel::frontend {

namespace {

// Gives the debug bars one size, 120 x 24, and a range that starts at 0, so the start position 0
// is valid whatever `max` is.
widgets::TrackBar* Bar(QWidget* parent, const char* name, int max, int x, int y)
{
    auto* bar = Named(new widgets::TrackBar(parent), name, x, y, 120, 24);
    bar->SetRange(0, max);
    bar->SetPosition(0);
    return bar;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int width, int height)
{
    return Named(new QPushButton(caption, parent), name, x, y, width, height);
}

} // namespace

SearchControls::SearchControls(QWidget* tunerPanel, QWidget* settingsPanel, QWidget* instrumentsPanel,
                               QWidget* debugPanel, QWidget* dvbS2Panel)
{
    Box = Named(new QWidget(tunerPanel), "SearchBox", 0, 0, 216, 96);
    // Item -1 leaves the group with no mode selected at the start. The last argument lays the
    // three items out in three columns, which is what lets them fit in a height of 44.
    DVBmodeRg = Radio(Box, "DVBmodeRg", "DVB mode", {"DVB-S", "DVB-S2", "Auto"}, -1, 2, 0, 212, 44, 3);
    Button3 = Button(Box, "Button3", "search", 2, 48, 60, 36);
    Onesearch = Button(Box, "Onesearch", "Derotator\nSearch", 66, 48, 70, 36);
    ResetColdBtn = Button(Box, "ResetColdBtn", "Reset", 140, 48, 50, 22);
    ColdWarmTxt = TextLabel(Box, "ColdWarmTxt", "warm", 140, 72, 50);
    // Hidden explicitly, because Qt shows a child along with its parent unless the child itself
    // was hidden.
    ColdWarmTxt->hide();
    nbSSCTxt = TextLabel(Box, "nbSSCTxt", "0", 2, 86, 40);
    NbOneSearchTxt = TextLabel(Box, "NbOneSearchTxt", "0", 46, 86, 40);
    LockTimeTxt = TextLabel(Box, "LockTimeTxt", "- - - - ms", 90, 86, 80);
    // The counter row starts at y 86, so a height of 104 leaves it 18 pixels where the 96 given at
    // creation would leave 10; Qt clips children to their parent's rectangle.
    Box->resize(216, 104);

    // The order of the items is a contract with PunctureMask: item 0 enables all rates and item i
    // from 1 to 6 sets bit i - 1, so '3/4' at item 3 gives 0x44. Reordering the captions would
    // select other rates.
    FecSQPSKrg = Radio(settingsPanel, "FecSQPSKrg", "FEC DVBS", {"All", "1/2", "2/3", "3/4", "5/6", "6/7", "7/8"}, 0,
                       410, 130, 120, 130);
    FecSQPSKrg->SetEnabled(false);
    DopplerCheckbox = CheckBox(settingsPanel, "DopplerCheckbox", "doppler/ISS", false, 8, 340, 100);
    KeepItcheckbox = CheckBox(settingsPanel, "KeepItcheckbox", "keep it", false, 112, 340, 80);
    ISSCheckBox = CheckBox(settingsPanel, "ISSCheckBox", "ISS", false, 196, 340, 60);
    RgDCoffsetComp = Radio(settingsPanel, "RgDCoffsetComp", "DCOffset", {"Off", "On", "Off last", "On fixed"}, 0, 410,
                           270, 120, 90);
    DemodStateTxt = TextLabel(settingsPanel, "DemodStateTxt", QString(), 8, 364, 100);
    DMDCFG2txt = TextLabel(settingsPanel, "DMDCFG2txt", QString(), 112, 364, 50);
    InfoProgramTxt = TextLabel(settingsPanel, "InfoProgramTxt", QString(), 166, 364, 100);
    ByteReceivedTxt = TextLabel(settingsPanel, "ByteReceivedTxt", "000 kb/s", 270, 364, 80);

    // The position of each item is its index into the code table of SearchModeCode, and
    // AlgoColdStart and AlgoWarmStart name positions 2 and 4. A new item in the middle would shift
    // the codes of those after it, so the list, the table and the constants have to change
    // together.
    AlgoDeRecherche = Radio(debugPanel, "AlgoDeRecherche", "Search Algorithm",
                            {"Blind scan at freq int", "Blind scan best guess", "Cold start SRinit CFR=0",
                             "Cold start SRinit CFRinit", "Warm start", "Warm start DVBS", "Warm start DVBS2", "Stop",
                             "Reset", "Next Channel", "Bandwidth scan"},
                            AlgoWarmStart, 8, 50, 180, 240);
    // LoopPresetFor gives values of 9 to 15 for this bar, so 15 is the lowest maximum that can
    // show them all.
    TrackBarACLCe = Bar(debugPanel, "TrackBarACLCe", 15, 200, 50);
    TrackBarBCLCe = Bar(debugPanel, "TrackBarBCLCe", 15, 200, 80);
    TBarPllcorrQPSK = Bar(debugPanel, "TBarPllcorrQPSK", 14, 200, 110);
    AGC2RefBar = Bar(debugPanel, "AGC2RefBar", 255, 200, 140);

    Select2ModRg = Radio(dvbS2Panel, "Select2ModRg", "Select mode", {"blind", "solo fec", "complet"}, -1, 0, 0, 100, 80);

    // The two error groups and the event group start at y 40 and are 140 high, which fills the 180
    // of this box exactly.
    DecoderBox = Named(new QWidget(instrumentsPanel), "DecoderBox", 0, 0, 300, 180);
    FecTxt = TextLabel(DecoderBox, "FecTxt", "   ??????   ", 0, 0, 80);
    // The texts of the top row have places that don't overlap (this one ends at 174, the next
    // starts at 178), so each can be shown or hidden without moving the others.
    CNmustbeTxt = TextLabel(DecoderBox, "CNmustbeTxt", "C/N must be >", 84, 0, 90);
    CNmustbeTxt->hide();
    CNneededTxt = TextLabel(DecoderBox, "CNneededTxt", "????", 178, 0, 60);
    CNneededTxt->hide();
    CNbadIcon = TextLabel(DecoderBox, "CNbadIcon", "!", 242, 0, 16);
    CNbadIcon->setStyleSheet("color: red; font-weight: bold;");
    CNbadIcon->hide();
    ReportTxt = TextLabel(DecoderBox, "ReportTxt", QString(), 262, 0, 36);
    ReportTxt->hide();
    StVber = TextLabel(DecoderBox, "StVber", "Vber", 0, 20, 40);
    GgVber = Named(new QProgressBar(DecoderBox), "GgVber", 44, 20, 150, 16);
    GgVber->setRange(0, 100);
    GgVber->setValue(100);
    // The bar's own percentage is turned off; GvberTxt has its place just right of the bar's end
    // at x 194.
    GgVber->setTextVisible(false);
    GvberTxt = TextLabel(DecoderBox, "GvberTxt", QString(), 198, 20, 40);
    NbErr3Txt = TextLabel(DecoderBox, "NbErr3Txt", "----", 242, 20, 56);
    // The '- - - -' items are placeholders that keep the others at their index. Both error groups
    // have 16 items, with the TS error count at 12, 'TS FIFO' at 13 and 'packet rate' at 15 in
    // each, so removing a placeholder would shift what follows.
    ErrTypeGroupDVBS = Radio(DecoderBox, "ErrTypeGroupDVBS", "Errors DVB-S",
                             {"demod bit errors", "Viterbi errors", "Vitervi(Reedsolo) bit error",
                              "Viterbi(ReedSolo) Byte error", "- - - -", "Viterbi(ReedSolo) bit ~BER",
                              "Viterbi(ReedSolo) Byte~BER", "Viterbi(ReedSolo) bit BER", "Viterbi(ReedSolo) ByteBER",
                              "Viterbi(ReedSolo) packet err", "Viterbi(ReedSolo) packet err nbr", "- - - -",
                              "TS error count, packet error final", "TS FIFO", "- - - -", "packet rate"},
                             1, 0, 40, 145, 140, 2);
    // Takes the same rectangle as ErrTypeGroupDVBS, so only one of the two should be visible at a
    // time; the DVB-S group is the one shown at the start.
    ErrTypeGroupDVBS2 = Radio(DecoderBox, "ErrTypeGroupDVBS2", "Errors DVB-S2",
                              {"- - - -", "- - - -", "BCH errors", "BCH error Flag", "Frame rate LDPC",
                               "BB header error", "Packet errors PER", "- - - -", "- - - -", "- - - -", "- - - -",
                               "- - - -", "TS error count", "TS FIFO", "Frame7 DFL", "packet rate"},
                              2, 0, 40, 145, 140, 2);
    ErrTypeGroupDVBS2->hide();
    // Items 2 to 6 stand for 2^(10 + 2 x item) events: item 2 is 2^14 and item 6 is 2^22. Items 0,
    // 1 and 7 are outside that formula.
    NbrOfEventGrp = Radio(DecoderBox, "NbrOfEventGrp", "Nbr of events",
                          {"count with reset", "count without reset", "2^14", "2^16", "2^18", "2^20", "2^22",
                           "average"},
                          0, 150, 40, 145, 140, 2);
}

} // namespace ondrel::frontend
