#pragma once
// The controls of the receiver window that run the carrier search and choose the DVB mode: the DVB mode
// and select mode radios, the DVB-S code rate, the search buttons and their counters, the search
// algorithm (on the debug panel, never shown), the Doppler boxes, the hidden carrier-loop and AGC2
// reference bars, and the decoder texts and error-counter groups that the DVB mode set-ups show or hide.
// The window gives the panels; the controls live as long as they do.
#include "widgets/radio_group.h"
#include "widgets/track_bar.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace ondrel::frontend {

// The items of AlgoDeRecherche that the handlers choose.
inline constexpr int AlgoColdStart = 2; // "Cold start SRinit CFR=0"
inline constexpr int AlgoWarmStart = 4; // "Warm start"

class SearchControls {
public:
    // The DVB mode and search block (`Box`) goes on `tunerPanel` at its top-left until the window moves
    // it; the decoder texts and error groups (`DecoderBox`) on `instrumentsPanel` likewise.
    SearchControls(QWidget* tunerPanel, QWidget* settingsPanel, QWidget* instrumentsPanel, QWidget* debugPanel,
                   QWidget* dvbS2Panel);
    SearchControls(const SearchControls&) = delete;
    SearchControls& operator=(const SearchControls&) = delete;

    QWidget* Box = nullptr;
    widgets::RadioGroup* DVBmodeRg = nullptr;  // "DVB mode": 'DVB-S', 'DVB-S2', 'Auto'
    widgets::RadioGroup* FecSQPSKrg = nullptr; // "FEC DVBS": 'All', '1/2' ... '7/8'; item 0, disabled
    QPushButton* Button3 = nullptr;            // "search"
    QPushButton* Onesearch = nullptr;          // "Derotator" / "Search"
    QPushButton* ResetColdBtn = nullptr;       // "Reset"
    QLabel* nbSSCTxt = nullptr;                // search starts
    QLabel* NbOneSearchTxt = nullptr;          // the count at the last restart
    QLabel* LockTimeTxt = nullptr;
    QLabel* DemodStateTxt = nullptr;           // the demodulator's mode ("DVB-S2", "DVB-S", ...)
    QLabel* ColdWarmTxt = nullptr;             // shown while a warm start may be used; hidden
    QLabel* InfoProgramTxt = nullptr;
    QLabel* ByteReceivedTxt = nullptr;

    // Settings panel.
    QCheckBox* DopplerCheckbox = nullptr;  // "doppler/ISS"
    QCheckBox* KeepItcheckbox = nullptr;   // "keep it"
    QCheckBox* ISSCheckBox = nullptr;
    QLabel* DMDCFG2txt = nullptr;
    widgets::RadioGroup* RgDCoffsetComp = nullptr; // "DCOffset": 'Off', 'On', 'Off last', 'On fixed'

    // Debug panel.
    widgets::RadioGroup* AlgoDeRecherche = nullptr; // "Search Algorithm", eleven items; item 4
    widgets::TrackBar* TrackBarACLCe = nullptr;     // 0..15
    widgets::TrackBar* TrackBarBCLCe = nullptr;     // 0..15
    widgets::TrackBar* TBarPllcorrQPSK = nullptr;   // 0..14
    widgets::TrackBar* AGC2RefBar = nullptr;        // 0..255: the AGC2 reference

    // DVB-S2 panel.
    widgets::RadioGroup* Select2ModRg = nullptr; // "Select mode": 'blind', 'solo fec', 'complet'; none

    // Decoder texts and error-counter groups.
    QWidget* DecoderBox = nullptr;
    QLabel* FecTxt = nullptr;
    QLabel* CNmustbeTxt = nullptr;  // hidden
    QLabel* CNneededTxt = nullptr;  // hidden
    QLabel* CNbadIcon = nullptr;    // hidden
    QLabel* ReportTxt = nullptr;    // hidden
    QProgressBar* GgVber = nullptr; // 0..100
    QLabel* GvberTxt = nullptr;
    QLabel* StVber = nullptr;       // "Vber" or "LDPC"
    QLabel* NbErr3Txt = nullptr;
    widgets::RadioGroup* ErrTypeGroupDVBS = nullptr;  // the DVB-S error counter source
    widgets::RadioGroup* ErrTypeGroupDVBS2 = nullptr; // the DVB-S2 one; hidden
    widgets::RadioGroup* NbrOfEventGrp = nullptr;     // events per count
};

} // namespace ondrel::frontend
