/*
 * Drives the demodulator's carrier search from the tuning and search controls. A change of DVB
 * mode writes the search configuration and the allowed code rates and then asks for a retune,
 * while a change of code rate or the start button leads to StartSearchClick, which computes the
 * carrier offset, sets up the registers and ends in Restart. OnesearchClick is the short way: it
 * writes the stored offset again and restarts. The steps share the receiver state, the carrier
 * window in cfr_ and the stream reset bit, which is toggled and not set, so the number and order
 * of toggles matter. Work on other panels goes out through the hooks of the view.
 */
#include "frontend/carrier_search.h"

#include "frontend/cn_needed.h"
#include "frontend/dvb_mode.h"
#include "frontend/expert_rules.h"
#include "frontend/fec_texts.h"
#include "frontend/frequency_plan.h"
#include "frontend/nim_kinds.h"

#include "hardware/clock.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_status.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>


namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

// Item numbers of Select2ModRg; they must follow the order of the items in that radio group.
constexpr int SelectBlind = 0;
constexpr int SelectSoloFec = 1;
constexpr int SelectComplet = 2;

// Highest count kept: 64999 goes to 65000, and the next search goes back to 0.
constexpr int32_t SearchCountLimit = 65000;
constexpr uint8_t Dmdcfg2Value = 0x3B;
constexpr uint8_t RtcValue = 0x68;


} // namespace

CarrierSearch::CarrierSearch(hw::Demod& demod, receiver::ReceiverState& state, TuningControls& tuning,
                             SearchControls& controls, widgets::RadioGroup& FplugChoiceRg, DmdcfgmdPanel& dmdcfgmd,
                             const TuningView& view)
    : demod_(demod), state_(state), t_(tuning), c_(controls), FplugChoiceRg_(FplugChoiceRg), dmdcfgmd_(dmdcfgmd),
      view_(view)
{
    // Binding comes last, because the handlers capture this and use the members initialised above.
    Bind();
}

// The handlers capture this, so they are taken off the controls here; a control that outlives this
// object would otherwise call into a destroyed one.
CarrierSearch::~CarrierSearch()
{
    for (widgets::RadioGroup* group : {c_.AlgoDeRecherche, c_.DVBmodeRg, c_.Select2ModRg, c_.FecSQPSKrg,
                                       c_.RgDCoffsetComp, c_.ErrTypeGroupDVBS, c_.ErrTypeGroupDVBS2, c_.NbrOfEventGrp})
        group->OnClick = nullptr;
    for (widgets::TrackBar* bar : {c_.TrackBarBCLCe, c_.TBarPllcorrQPSK, c_.AGC2RefBar})
        bar->OnChange = nullptr;
    // The connections were made without a receiver object, so Qt does not drop them when this
    // object goes; they have to be undone by handle.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

// The lambdas for other panels' work look the hook up in view_ when the control changes, not when
// they are bound.
void CarrierSearch::Bind()
{
    c_.AlgoDeRecherche->OnClick = [this](QWidget*) { ChangeAlgoRecherche(); };
    c_.DVBmodeRg->OnClick = [this](QWidget*) { DVBmodeRgClick(); };
    c_.Select2ModRg->OnClick = [this](QWidget*) { SelectModeRgClick(); };
    c_.FecSQPSKrg->OnClick = [this](QWidget*) { FEC_DVBSRgClick(); };
    // Handlers of the measurement and expert panels, through the window.
    c_.RgDCoffsetComp->OnClick = [this](QWidget*) { Run(view_.RgDCoffsetCompClick); };
    for (widgets::RadioGroup* group : {c_.ErrTypeGroupDVBS, c_.ErrTypeGroupDVBS2, c_.NbrOfEventGrp})
        group->OnClick = [this](QWidget*) { Run(view_.SetErrorTypeControl); };
    c_.TrackBarBCLCe->OnChange = [this](QWidget*) { Run(view_.ChangeDerotatorConfig); };
    c_.TBarPllcorrQPSK->OnChange = [this](QWidget*) { Run(view_.ChangeDerotatorConfig); };
    c_.AGC2RefBar->OnChange = [this](QWidget*) { Run(view_.AGC2RefBarChange); };

    connections_.push_back(QObject::connect(c_.Button3, &QPushButton::clicked, [this](bool) { StartSearchClick(); }));
    connections_.push_back(QObject::connect(c_.Onesearch, &QPushButton::clicked, [this](bool) { OnesearchClick(); }));
    connections_.push_back(
        QObject::connect(c_.ResetColdBtn, &QPushButton::clicked, [this](bool) { ResetColdBtnClick(); }));
    // The toggled signal also fires when the program changes a box, so setting either box in code
    // starts a search just as a click does.
    for (QCheckBox* box : {c_.DopplerCheckbox, c_.KeepItcheckbox})
        connections_.push_back(QObject::connect(box, &QCheckBox::toggled, [this](bool) { DopplerCheckboxClick(); }));
}

void CarrierSearch::Memo(const std::string& line) const
{
    if (view_.memo)
        view_.memo(line);
}

bool CarrierSearch::Stv0910() const { return IsStv0910Kind(state_.NimKind); }

// The clock is the scale for turning a carrier offset in kHz into a register value, so it must be
// the one of the chip in use.
uint32_t CarrierSearch::MasterClock() const { return Stv0910() ? demod_.Stv0910MasterClock : demod_.DemodMasterClock; }

bool CarrierSearch::LowSymbolRateNow() const
{
    return LowSymbolRate(state_.TunedIntermediateFreq, state_.SymbolRateKs);
}

void CarrierSearch::CountSearch()
{
    state_.SearchCount = state_.SearchCount + 1 > SearchCountLimit ? 0 : state_.SearchCount + 1;
    c_.nbSSCTxt->setText(QString::number(state_.SearchCount));
}

// For writes whose failure must not stop a sequence: it is logged and the caller goes on. Steps
// that must succeed call WritePath themselves and return on failure.
void CarrierSearch::WriteOrLog(uint16_t path1Reg, uint8_t value)
{
    if (!demod_.WritePath(path1Reg, value))
        Memo("raté");
}

// Carrier initialisation ------------------------------------------------------------------------------

void CarrierSearch::WriteCarrierInit(uint8_t high, uint8_t low)
{
    WriteOrLog(reg::CFRINIT1, high);
    WriteOrLog(reg::CFRINIT0, low);
    if (!Stv0910())
        return;
    // The STV0910 kinds get the same two bytes in the CFRIBASE pair as well. These registers are
    // named for path 2 outright, hence Write and not WritePath.
    for (const auto& [base, value] : {std::pair{reg::P2_CFRIBASE1, high}, std::pair{reg::P2_CFRIBASE0, low}})
        if (!demod_.Write(base, value))
            Memo("raté");
}

void CarrierSearch::WriteCarrierWindow()
{
    // cfr_ must already hold the window for the present offset; OffsetFrequencyChange computes it.
    // A limit is split into a high and a low byte, so 0x1234 goes out as 0x12 and 0x34.
    WriteOrLog(reg::CFRUP1, static_cast<uint8_t>(cfr_.up >> 8));
    WriteOrLog(reg::CFRUP0, static_cast<uint8_t>(cfr_.up & 0xFF));
    WriteOrLog(reg::CFRLOW1, static_cast<uint8_t>(cfr_.low >> 8));
    WriteOrLog(reg::CFRLOW0, static_cast<uint8_t>(cfr_.low & 0xFF));
}

// Turns an offset in kHz into the carrier initialisation and the search window. The initialisation
// is written before CARCFG is read, so it is attempted even if that read fails; the window, the
// scan bits and the display are then left out.
void CarrierSearch::OffsetFrequencyChange(int32_t offsetKhz)
{
    const int32_t value = CarrierInitValue(offsetKhz, MasterClock());
    // The new window is worked out from the previous one as well as the value, and stays in cfr_
    // for StartSearchClick to write again.
    cfr_ = NextCfrWindow(value, cfr_);
    // The masks keep the low 16 bits in two's complement, so a negative value survives: -300 is
    // 0xFED4, giving 0xFE and 0xD4.
    const auto high = static_cast<uint8_t>((value >> 8) & 0xFF);
    const auto low = static_cast<uint8_t>(value & 0xFF);
    WriteCarrierInit(high, low);

    uint8_t carcfg = 0;
    if (!demod_.ReadPath(reg::CARCFG, carcfg))
        return;
    if (LowSymbolRateNow()) {
        // The carrier scan is narrowed to the window; on the single-path chips the scan bit is cleared. A
        // failure there is passed over: the window and the initialisation are written all the same.
        if (!Stv0910())
            (void)demod_.WritePath(reg::CARCFG, static_cast<uint8_t>(carcfg & 0x7F));
        WriteCarrierWindow();
        WriteCarrierInit(high, low);
    } else if (!demod_.WritePath(reg::CARCFG, static_cast<uint8_t>(carcfg | 0xC0))) {
        return;
    }
    Run(view_.AfficheDerotCarrierOffsetInit);
}

// Search start and restart --------------------------------------------------------------------------

bool CarrierSearch::ToggleStreamReset(const char* readFailure)
{
    // Flips bit 0 of TSCFGH without knowing its state, so callers rely on parity. One toggle at
    // the start of a search and three in Restart give 0, 1, 0, 1, 0 and leave the bit as it was
    // found. A failed read is logged with the caller's text; a failed write shows in the result
    // alone.
    uint8_t tscfgh = 0;
    if (!demod_.ReadPath(reg::TSCFGH, tscfgh)) {
        Memo(readFailure);
        return false;
    }
    return demod_.WritePath(reg::TSCFGH, static_cast<uint8_t>(tscfgh ^ 0x01));
}

void CarrierSearch::Restart()
{
    // An algorithm without a restart code skips the mode write, but the reset pulses still follow.
    // A refused mode write ends the restart before the stream bit is touched.
    const std::optional<uint8_t> code = RestartCode(c_.AlgoDeRecherche->ItemIndex());
    if (code && !hw::WriteDemodSearchMode(demod_, *code))
        return;
    // The output reset set before the set-up is released, pulsed once more and released.
    for (int i = 0; i < 3; ++i)
        if (!ToggleStreamReset("raté"))
            return;
    c_.RgDCoffsetComp->SetItemIndex(1);
}

// The full start of a search. The order is fixed: offset and window first, then the stream reset,
// the demodulator state, the carrier scan, the search configuration and the loop settings, with
// the restart last so that the search runs on the finished set-up. A failed step either ends the
// sequence or, for the writes through WriteOrLog, is logged and passed over.
void CarrierSearch::StartSearchClick()
{
    CountSearch();
    state_.LockTimePending = true;
    c_.LockTimeTxt->setText("- - - - ms");
    // The time is taken before the register work, so a lock time measured from here includes the
    // set-up.
    state_.LockTimeStart = TickCountMs();
    c_.CNneededTxt->setText("????");
    c_.CNbadIcon->hide();
    c_.ReportTxt->hide();

    // The carrier offset the tuning left: the tuner set beside the frequency asked, and its calibration.
    const uint8_t kind = state_.NimKind;
    // Widened to 64 bits before the subtraction. Kind 2 and the STV0910 kinds take the opposite
    // sign: with 1200000 requested and 1199500 set, the offset is 500 for the others and -500 for
    // these.
    int64_t offset = static_cast<int64_t>(state_.RequestedIntermediateFreq) - state_.FreqMise;
    if (kind == 2 || Stv0910())
        offset = -offset;
    const int64_t correction = CalibrationCorrectionKhz(state_.RequestedIntermediateFreq, state_.CalibrationPpm);
    // The target shown and the value sent to the chip differ in the sign of the offset, while the
    // correction is subtracted from both. With an offset of 500 and a correction of 30 the target
    // is -530 and the chip is given 470.
    state_.TargetCarrierOffset = static_cast<int32_t>(-offset - correction);
    t_.DeviationCibleTxt->setText(QString::number(state_.TargetCarrierOffset) + "kHz");
    t_.FreqOffsetTxt->setText(QString::number(state_.LowSrTuningOffset / 1000) + "kHz");
    OffsetFrequencyChange(static_cast<int32_t>(offset - correction));

    // Must come before Restart, which takes its code from the item selected here.
    if (state_.ColdStartLockSeen)
        c_.AlgoDeRecherche->SetItemIndex(AlgoWarmStart);

    // The stream output is held in reset while the demodulator is set up.
    if (!ToggleStreamReset("ReadS1 raté_proc_Startsearch"))
        return;
    // Item 0 holds during the set-up; Restart selects item 1 once the stream reset has been
    // pulsed.
    c_.RgDCoffsetComp->SetItemIndex(0);

    uint8_t value = 0;
    // Sets the low five bits and keeps the upper three, so 0x40 becomes 0x5F. The write is tried
    // only after a read that filled value.
    if (!demod_.ReadPath(reg::DMDISTATE, value) ||
        !demod_.WritePath(reg::DMDISTATE, static_cast<uint8_t>(value | 0x1F)))
        return;

    // Read afresh, because OffsetFrequencyChange may have changed the scan bits since.
    if (!demod_.ReadPath(reg::CARCFG, value))
        return;
    if (LowSymbolRateNow()) {
        // From 0xF6 the STV0910 kinds get 0x46, the low half kept and bit 6 set, while the others
        // get 0x76 with just bit 7 cleared.
        const auto carcfg = static_cast<uint8_t>(Stv0910() ? (value & 0x0F) | 0x40 : value & 0x7F);
        if (!demod_.WritePath(reg::CARCFG, carcfg))
            return;
        WriteCarrierWindow();
    } else if (!Stv0910()) {
        // A failure is passed over: the carrier initialisation above has already set the scan bits.
        (void)demod_.WritePath(reg::CARCFG, static_cast<uint8_t>(value | 0x80));
    }

    if (!demod_.ReadPath(reg::DMDCFGMD, value)) {
        Memo("raté");
        return;
    }
    // The new value builds on the one just read, together with the Doppler box, the tuning range
    // and the symbol-rate choice. These reach the register when a search starts, which is why
    // toggling the Doppler box starts one.
    const uint8_t dmdcfgmd = SearchDmdcfgmd(value, c_.DopplerCheckbox->isChecked(), t_.RgTuningRange->ItemIndex(),
                                            t_.RgSRfix->ItemIndex());
    if (!demod_.WritePath(reg::DMDCFGMD, dmdcfgmd))
        return;
    dmdcfgmd_.readDMDCFGMDbtnClick();

    WriteOrLog(reg::DMDCFG2, Dmdcfg2Value);
    // The text shows what the chip gives back and not the constant, so a write that did not take
    // is visible.
    if (demod_.ReadPath(reg::DMDCFG2, value))
        c_.DMDCFG2txt->setText(QString::fromStdString(RegisterText(value)));
    else
        Memo("raté");
    WriteOrLog(reg::RTC, RtcValue);

    // The loop settings depend on the symbol rate, the tuner kind and whether DVB-S2 is selected.
    // CARHDR is part of some presets only; without it the register keeps its value.
    const CarrierLoopPreset preset = CarrierLoopPresetFor(state_.SymbolRate, kind, DvbS2Mode(c_));
    if (!demod_.WritePath(reg::CARFREQ, preset.carfreq))
        return;
    if (preset.carhdr) {
        WriteOrLog(reg::RTC, RtcValue);
        if (!demod_.WritePath(reg::CARHDR, *preset.carhdr))
            return;
    }

    // The displays run after the loop writes, so the controls show the new settings.
    Run(view_.AfficheDerotatorConfig);
    Run(view_.AfficheDerotCarrierOffsetInit);
    Restart();
}

// The short search: it leaves DMDCFGMD, the loop settings and the lock-time display alone and uses
// the stored TargetCarrierOffset instead of computing it, so a full start has to come first.
void CarrierSearch::OnesearchClick()
{
    CountSearch();
    c_.NbOneSearchTxt->setText(QString::number(state_.SearchCount));
    if (state_.ColdStartLockSeen)
        c_.AlgoDeRecherche->SetItemIndex(AlgoWarmStart);
    if (!ToggleStreamReset("readS1 raté_proc_minisearch"))
        return;
    c_.RgDCoffsetComp->SetItemIndex(0);

    uint8_t value = 0;
    if (!demod_.ReadPath(reg::DMDISTATE, value)) {
        Memo("raté1");
        return;
    }
    // Unlike in StartSearchClick, a failed write here is logged and the search still goes on.
    if (!demod_.WritePath(reg::DMDISTATE, static_cast<uint8_t>(value | 0x1F)))
        Memo("raté2");

    OffsetFrequencyChange(Stv0910() ? -state_.TargetCarrierOffset : state_.TargetCarrierOffset);
    Restart();
}

void CarrierSearch::MiniSearchClick()
{
    // Searches again when lock is missing. Kinds 1 to 4 need both the carrier and the timing lamp,
    // so carrier on with timing off still searches; the STV0910 kinds are judged by the definitive
    // lock alone.
    const uint8_t kind = state_.NimKind;
    if (kind >= 1 && kind <= 4 &&
        (!Ask(view_.lockLedOn, false, LockLed::CarrierLock) || !Ask(view_.lockLedOn, false, LockLed::TimingLock)))
        OnesearchClick();
    if (Stv0910() && !Ask(view_.lockLedOn, false, LockLed::DefinitiveLock))
        OnesearchClick();
}

void CarrierSearch::ResetColdBtnClick()
{
    c_.AlgoDeRecherche->SetItemIndex(AlgoColdStart);
    // Without this the next start would see the earlier lock and select the warm start again.
    state_.ColdStartLockSeen = false;
    ChangeAlgoRecherche();
}

void CarrierSearch::ChangeAlgoRecherche()
{
    // Brings the label, the flag and the chip into line with the radio. An item that is neither
    // cold nor warm start leaves label and flag as they were, but its mode code is still written.
    const int item = c_.AlgoDeRecherche->ItemIndex();
    if (item == AlgoColdStart) {
        c_.ColdWarmTxt->hide();
        state_.WarmStartFlag = false;
    } else if (item == AlgoWarmStart) {
        c_.ColdWarmTxt->show();
        state_.WarmStartFlag = true;
    }
    if (!hw::WriteDemodSearchMode(demod_, SearchModeCode(item)))
        Memo(" set demode mode raté");
}

void CarrierSearch::DopplerCheckboxClick() { StartSearchClick(); }

// DVB mode ------------------------------------------------------------------------------------------

void CarrierSearch::FecTexts()
{
    // Items 1 to 6 map to DvbSRates[0] to [5], so item 3 takes entry 2. Item 0 has no single rate
    // and hides the C/N texts; an item outside the range leaves FecTxt unchanged.
    const int item = c_.FecSQPSKrg->ItemIndex();
    if (item == 0) {
        c_.CNmustbeTxt->hide();
        c_.CNneededTxt->hide();
    } else {
        const char* rate = item >= 1 && item <= 6 ? DvbSRates[item - 1] : "";
        if (*rate)
            c_.FecTxt->setText(rate);
        ShowCnNeededOfRate(c_, state_, rate, view_.memo);
    }
    c_.CNbadIcon->hide();
    c_.ReportTxt->hide();
}

bool CarrierSearch::DvbSSetUp(bool enableFecAfterWrite)
{
    // Moving the bar runs its own hook. The error counters below are switched to DVB-S only once
    // the chip has accepted DMDCFGMD; false tells the caller to stop.
    c_.AGC2RefBar->SetPosition(t_.LowSRcheck->isChecked() ? 211 : 56);
    if (!demod_.WritePath(reg::DMDCFGMD, DmdcfgmdDvbS))
        return false;
    // Set by the single-code mode, which opens the code-rate radio after an accepted write; the
    // other caller has opened it already.
    if (enableFecAfterWrite)
        c_.FecSQPSKrg->SetEnabled(true);
    Run(view_.StopLDPCmode);
    c_.ErrTypeGroupDVBS->show();
    c_.ErrTypeGroupDVBS->SetItemIndex(1);
    c_.NbrOfEventGrp->SetItemIndex(0);
    c_.ErrTypeGroupDVBS2->hide();
    c_.GgVber->show();
    c_.StVber->setText("Vber");
    c_.NbErr3Txt->hide();
    Run(view_.SetErrorTypeControl);
    return true;
}

// The DVB-S2 counterpart of DvbSSetUp, with the LDPC counters in place of Vber. eventItem is the
// item for NbrOfEventGrp: 1 from the blind and multiple modes, 7 from the single mode.
bool CarrierSearch::DvbS2SetUp(int eventItem)
{
    c_.InfoProgramTxt->setText("DVB-S2");
    c_.FecSQPSKrg->SetEnabled(false);
    c_.ISSCheckBox->setChecked(false);
    c_.ISSCheckBox->setEnabled(false);
    c_.CNmustbeTxt->show();
    c_.CNneededTxt->show();
    c_.CNbadIcon->hide();
    c_.ReportTxt->hide();
    c_.AGC2RefBar->SetPosition(56);
    if (!demod_.WritePath(reg::DMDCFGMD, DmdcfgmdDvbS2))
        return false;
    Run(view_.SetLDPCmode);
    c_.ErrTypeGroupDVBS->hide();
    c_.ErrTypeGroupDVBS2->show();
    c_.ErrTypeGroupDVBS2->SetItemIndex(2);
    c_.NbrOfEventGrp->SetItemIndex(eventItem);
    c_.StVber->setText("LDPC");
    c_.NbErr3Txt->show();
    Run(view_.SetErrorTypeControl);
    return true;
}

bool CarrierSearch::AutoSetUp(bool blind, const char* log)
{
    c_.InfoProgramTxt->clear();
    // Blind search closes the code-rate radio at item 0, while the multiple mode leaves the choice
    // open.
    if (blind) {
        FecTexts();
        c_.FecSQPSKrg->SetEnabled(false);
        c_.FecSQPSKrg->SetItemIndex(0);
    } else {
        c_.NbErr3Txt->show();
        c_.FecSQPSKrg->SetEnabled(true);
    }
    Memo(log);
    c_.AGC2RefBar->SetPosition(56);
    return demod_.WritePath(reg::DMDCFGMD, DmdcfgmdAuto);
}

void CarrierSearch::TailA()
{
    // The common end of the blind and multiple set-ups. The register display is refreshed first,
    // so it shows the mode just written; the single mode does that step alone.
    dmdcfgmd_.readDMDCFGMDbtnClick();
    OptimiseParametres();
    Run(view_.SetErrorTypeControl);
    AutomaticProgrammeSelection();
}

void CarrierSearch::DVBmodeRgClick()
{
    c_.AlgoDeRecherche->SetItemIndex(AlgoColdStart);
    ChangeAlgoRecherche();

    const int select = c_.Select2ModRg->ItemIndex();
    const int mode = c_.DVBmodeRg->ItemIndex();
    // Blind and multiple share one path and differ in the log texts and in how AutoSetUp treats
    // the code-rate radio.
    if (select == SelectBlind || select == SelectComplet) {
        const bool blind = select == SelectBlind;
        bool applied = false;
        switch (mode) {
        case DvbModeDvbS:
            c_.InfoProgramTxt->setText("DVB-S");
            c_.FecSQPSKrg->SetEnabled(true);
            FecTexts();
            state_.RollOff = 0.35;
            Memo(blind ? "réglage DVBmode mode blind DVBS" : "réglage DVBmode mode multiple DVBS");
            applied = DvbSSetUp(false);
            break;
        case DvbModeDvbS2:
            Memo(blind ? "réglage DVBmode mode blind DVBS2" : "réglage DVBmode mode multiple DVBS2");
            applied = DvbS2SetUp(1);
            break;
        case DvbModeAuto:
            applied = AutoSetUp(blind, blind ? "réglage DVBmode mode blind AutoDVB" : "réglage DVBmode mode multiple AutoDVB");
            break;
        default:
            break;
        }
        // No mode chosen, or the search configuration refused: nothing is retuned.
        if (!applied)
            return;
        TailA();
    } else if (select == SelectSoloFec) {
        if (mode == DvbModeAuto)
            c_.DVBmodeRg->SetItemIndex(DvbModeDvbS); // applies 'DVB-S' first, nested
        // The item is read again, because mode still holds the automatic choice that was just
        // replaced.
        if (c_.DVBmodeRg->ItemIndex() == DvbModeDvbS) {
            c_.InfoProgramTxt->setText("DVB-S");
            FecTexts();
            Memo("réglage DVBmode mode solo DVB S avec choix des FECs");
            if (!DvbSSetUp(true))
                return;
            dmdcfgmd_.readDMDCFGMDbtnClick();
        } else if (c_.DVBmodeRg->ItemIndex() == DvbModeDvbS2) {
            Memo("réglage DVBmode mode solo DVB S2");
            if (!DvbS2SetUp(7))
                return;
            dmdcfgmd_.readDMDCFGMDbtnClick();
        }
    }
    // Whatever the mode, the chip allows the DVB-S code rates the radio shows before the search starts.
    if (!WriteShownCodeRates())
        Memo("raté");
    // Comes last, so the retune finds the mode and code rates in place. A failed rate write has
    // been logged and does not hold it back.
    Run(retune_);
}

void CarrierSearch::SelectModeRgClick()
{
    state_.ConfigMessageFields.fill(std::string());
    Run(view_.clearMemoStation);
    // A change of selection does not keep the automatic mode. The chip is set up by the handler of
    // DVBmodeRg, not here.
    if (c_.DVBmodeRg->ItemIndex() == DvbModeAuto)
        c_.DVBmodeRg->SetItemIndex(DvbModeDvbS);
    const int select = c_.Select2ModRg->ItemIndex();
    if (select == SelectSoloFec) {
        FplugChoiceRg_.hide();
        t_.RgLNB->hide();
        t_.Rg22kHz->hide();
        if (c_.DVBmodeRg->ItemIndex() == DvbModeDvbS) {
            Memo("Réglage choix modulation DVB S_QPSK");
            c_.FecSQPSKrg->SetEnabled(true);
        } else if (c_.DVBmodeRg->ItemIndex() == DvbModeDvbS2) {
            Memo("Appel aux réglages correspondant au choix de modulation DVBS2");
        }
    } else if (select == SelectBlind) {
        // Brings back the groups that the single mode hid. The multiple mode has no branch, so
        // their visibility stays as it was.
        FplugChoiceRg_.show();
        t_.RgLNB->show();
        t_.Rg22kHz->show();
    }
    Memo("Fin de SelectmodeRgclic");
}

void CarrierSearch::FEC_DVBSRgClick()
{
    // The earlier lock must be forgotten before StartSearchClick runs, or that would select the
    // warm start again and undo the cold start chosen here.
    state_.ColdStartLockSeen = false;
    c_.ColdWarmTxt->hide();
    state_.WarmStartFlag = false;
    c_.AlgoDeRecherche->SetItemIndex(AlgoColdStart);
    ChangeAlgoRecherche();
    if (DvbS2Mode(c_)) {
        // The rates are written all the same: an automatic search may still find a DVB-S carrier.
        if (!WriteShownCodeRates())
            Memo("raté");
        // The DVB-S2 way ends here, without new loop presets or programme selection.
        StartSearchClick();
        return;
    }
    if (c_.DVBmodeRg->ItemIndex() == DvbModeDvbS)
        Run(view_.StopLDPCmode);
    const int item = c_.FecSQPSKrg->ItemIndex();
    if (item >= 1 && item <= 6) {
        FecTexts();
    } else {
        c_.CNmustbeTxt->hide();
        c_.CNneededTxt->hide();
    }
    // Here a failed rate write ends the handler: no presets are set and no search starts, while
    // the DVB-S2 branch logs it and searches.
    if (!WriteShownCodeRates())
        return;
    OptimiseParametres();
    AutomaticProgrammeSelection();
    StartSearchClick();
}

bool CarrierSearch::WriteShownCodeRates()
{
    // The mask is taken from the radio at the moment of the call, so the item must be set first.
    return hw::WritePunctureRates(demod_, PunctureMask(c_.FecSQPSKrg->ItemIndex()));
}

void CarrierSearch::OptimiseParametres()
{
    // Chooses the AGC thresholds and loop bars for the present symbol rate and tuner kind. The
    // thresholds are taken in either case; with the automatic box off the three bars go to 9
    // instead of the preset.
    const LoopPreset preset = LoopPresetFor(state_.SymbolRate, state_.NimKind, t_.LowSRcheck->isChecked());
    state_.BbGainAgc2Threshold = preset.agc2Threshold;
    state_.BbGainAgc1High = preset.agc1High;
    state_.BbGainAgc1LowOffset = 0;
    const bool automatic = t_.autoPllCorrQPSK->isChecked();
    // This bar is set first: Bind gives it no handler, while the two below run
    // ChangeDerotatorConfig, which then finds it in place.
    c_.TrackBarACLCe->SetPosition(automatic ? preset.a : 9);
    c_.TrackBarBCLCe->SetPosition(automatic ? preset.b : 9);
    c_.TBarPllcorrQPSK->SetPosition(automatic ? preset.a : 9); // the bar's top of 14 clips 15
}

void CarrierSearch::AutomaticProgrammeSelection()
{
    // A missing setting counts as yes, so just an explicit no turns this off.
    if (state_.ConfigSettings.get("AutoPID").value_or("yes") == "no")
        return;
    // A button already on is not switched twice, and the multiple mode goes without automatic
    // selection.
    if (Ask(view_.autoPidButtonOn, true) || c_.Select2ModRg->ItemIndex() == SelectComplet)
        return;
    // The button is switched on before its handler runs, the order a click would give.
    Run(view_.switchAutoPidButtonOn);
    Run(view_.ButtonGetPidSwitched);
}

} // namespace ondrel::frontend
