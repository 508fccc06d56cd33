/*
 * Turns edits, clicks and boxes into demodulator, tuner and GPIO writes. Bind routes the events:
 * the entries pass through OnEnter or OnExit to mskSymbolRateChange or mskFrequencyChange, and a
 * symbol rate run that gets through goes on to the frequency entry, which tunes and starts the
 * carrier search. The low-SR box closes a loop, since LowSRonoff switches the clock and then
 * applies the symbol rate again; symbolRateRuns_ lets an outer run see that a nested one took
 * over. The steps pass values on through the receiver state and the widgets themselves, so their
 * order matters.
 */
#include "frontend/tuning_inputs.h"

#include "frontend/dvb_mode.h"
#include "frontend/frequency_plan.h"
#include "frontend/nim_kinds.h"

#include "hardware/clock.h"
#include "hardware/demod_clock_plan.h"
#include "hardware/demod_rates.h"
#include "hardware/demod_registers.h"
#include "hardware/tuners/tuners.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdio>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

constexpr uint8_t TunerAddress = TunerHandling::TunerAddress;
constexpr uint8_t SecondTunerAddress = TunerHandling::SecondTunerAddress;

// RgLNB items: the supply off, on at 13 V, on at 18 V.
constexpr std::array<uint8_t, 3> LnbVolts = {0, 13, 18};
// This table and the next run parallel to LnbVolts: one RgLNB index reads across them, so a
// reordered item must move in each.
constexpr std::array<uint8_t, 3> LnbHighBits = {hw::Gpio::LnbOff, hw::Gpio::Lnb13V, hw::Gpio::Lnb18V};
constexpr std::array<uint8_t, 3> LnbBNibble = {hw::Gpio::LnbBOff, hw::Gpio::LnbB13V, hw::Gpio::LnbB18V};

// The tone registers' modes: 0 sends the tone, 2 does not.
constexpr uint8_t ToneOn = 0;
constexpr uint8_t ToneOff = 2;

// The format must hold exactly one %s and nothing else to fill in. A longer result is cut to 127
// characters and still ends in a null.
std::string Printf(const char* format, const std::string& value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value.c_str());
    return text;
}

} // namespace

// Bind comes last because the handlers use the references and entry fields set up before it. The
// references are not owned, so the objects behind them must outlive this one.
TuningInputs::TuningInputs(hw::Demod& demod, hw::Gpio& gpio, receiver::ReceiverState& state, TuningControls& controls,
                           SearchControls& search, TunerControls& tuner, TunerHandling& tunerHandling,
                           CarrierSearch& carrierSearch, DmdcfgmdPanel& dmdcfgmd, const TuningView& view)
    : demod_(demod), gpio_(gpio), state_(state), c_(controls), search_(search), tuner_(tuner),
      tunerHandling_(tunerHandling), carrierSearch_(carrierSearch), dmdcfgmd_(dmdcfgmd), view_(view),
      symbolRate_{controls.mskSymbolRate}, frequency_{controls.mskFrequency}, lnbOffset_{controls.MskLNBOffset}
{
    Bind();
}

// The handlers capture this, while the widgets belong to their panels and may outlive it, so each
// hook is taken off. The widgets and the carrier search must still exist here, because they are
// written to.
TuningInputs::~TuningInputs()
{
    for (widgets::MaskEdit* edit : {c_.mskSymbolRate, c_.mskFrequency, c_.MskLNBOffset}) {
        edit->OnChange = nullptr;
        edit->OnExit = nullptr;
        edit->OnKeyPress = nullptr;
    }
    for (widgets::RadioGroup* group : {c_.Rg22kHz, c_.RgLNB, c_.RgSRfix})
        group->OnClick = nullptr;
    carrierSearch_.SetRetune(nullptr);
    // The connections were made without a receiver object, so Qt would not drop them when this
    // object goes; the kept handles do it.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

void TuningInputs::Bind()
{
    c_.mskSymbolRate->OnChange = [this](QWidget*) { mskSymbolRatePrepareChange(); };
    c_.mskSymbolRate->OnExit = [this](QWidget*) { OnExit(symbolRate_, &TuningInputs::mskSymbolRateChange); };
    c_.mskSymbolRate->OnKeyPress = [this](QWidget*, QChar key) { mskSymbolRateKeyPress(key); };
    // The handlers keep a pointer to a member field, which stays valid because the class can be
    // neither copied nor moved.
    for (EntryField* field : {&frequency_, &lnbOffset_}) {
        field->edit->OnChange = [this](QWidget*) { mskFrequencyPrepareChange(); };
        field->edit->OnExit = [this, field](QWidget*) { OnExit(*field, &TuningInputs::mskFrequencyChange); };
        field->edit->OnKeyPress = [this, field](QWidget*, QChar key) { mskFrequencyKeyPress(field->edit, key); };
    }
    connections_.push_back(QObject::connect(c_.LowSRcheck, &QCheckBox::toggled, [this](bool) { LowSRonoff(); }));
    // These boxes have no handler of their own: a change applies the whole symbol rate entry
    // again, which also retunes.
    for (QCheckBox* box : {c_.WideSRScan, c_.autoPllCorrQPSK, c_.Autopllcorr8PSK, c_.AutopllcorrAPSK, c_.AutoPllCorrQPSK2})
        connections_.push_back(QObject::connect(box, &QCheckBox::toggled, [this](bool) { mskSymbolRateChange(); }));
    connections_.push_back(
        QObject::connect(c_.OffsetSignBtn, &QPushButton::clicked, [this](bool) { OffsetSignBtnClick(); }));
    c_.Rg22kHz->OnClick = [this](QWidget*) { Switch22kHzOnOffClick(); };
    c_.RgLNB->OnClick = [this](QWidget*) { setVoltageLNBClick(); };
    c_.RgSRfix->OnClick = [this](QWidget*) { RgSRfixClick(); };
    carrierSearch_.SetRetune([this] { mskFrequencyChange(); });
}

void TuningInputs::Memo(const std::string& line) const
{
    if (view_.memo)
        view_.memo(line);
}

bool TuningInputs::Stv0910() const { return IsStv0910Kind(state_.NimKind); }

// Entry events -----------------------------------------------------------------------------------------

void TuningInputs::mskSymbolRatePrepareChange()
{
    c_.mskSymbolRate->SetColor(EntryEditing);
    symbolRate_.appliedByEnter = false;
}

void TuningInputs::mskFrequencyPrepareChange()
{
    ColourFrequencyFields(EntryEditingFrequency);
    frequency_.appliedByEnter = false;
    lnbOffset_.appliedByEnter = false;
}

void TuningInputs::mskSymbolRateKeyPress(QChar key)
{
    if (key == QChar('\r'))
        OnEnter(symbolRate_, &TuningInputs::mskSymbolRateChange);
}

void TuningInputs::mskFrequencyKeyPress(widgets::MaskEdit* field, QChar key)
{
    if (key == QChar('\r'))
        OnEnter(field == lnbOffset_.edit ? lnbOffset_ : frequency_, &TuningInputs::mskFrequencyChange);
}

void TuningInputs::OnEnter(EntryField& field, void (TuningInputs::*apply)())
{
    (this->*apply)();
    // Set before the focus moves, since the move makes the entry fire OnExit, which looks at the
    // flag. A refused entry sets it too, so leaving does not check the same text twice.
    field.appliedByEnter = true;
    if (Ask(view_.windowShown, false))
        Run(view_.focusAutoPidButton);
}

void TuningInputs::OnExit(EntryField& field, void (TuningInputs::*apply)())
{
    // Enter applied the field just before: the focus moving on must not retune a second time.
    if (field.appliedByEnter) {
        // The flag spares one exit only: coming back and leaving again applies the entry, even
        // unedited.
        field.appliedByEnter = false;
        return;
    }
    (this->*apply)();
}

void TuningInputs::ColourFrequencyFields(const QColor& colour)
{
    c_.mskFrequency->SetColor(colour);
    c_.MskLNBOffset->SetColor(colour);
}

// Symbol rate ----------------------------------------------------------------------------------------

bool TuningInputs::ApplyLowSrRules()
{
    const LowSrBoxState rule = LowSrRule(state_.NimKind, state_.SymbolRate, c_.LowSRcheck->isChecked());
    if (rule.checked != c_.LowSRcheck->isChecked()) {
        // setChecked emits toggled before it returns, so a nested run has finished by the next
        // line. From a count of 4, a nested run that passes the first check leaves at least 5 and
        // this run ends; if the clock cannot be switched, the count is still 4 and this run
        // carries on itself.
        const unsigned runs = symbolRateRuns_;
        c_.LowSRcheck->setChecked(rule.checked); // runs LowSRonoff, which applies the entry again
        if (symbolRateRuns_ != runs)
            return true;
    }
    c_.LowSRcheck->setEnabled(rule.enabled);
    if (rule.selectsMidRange)
        c_.RgTuningRange->SetItemIndex(2);
    return false;
}

void TuningInputs::mskSymbolRateChange()
{
    const uint8_t kind = state_.NimKind;
    const std::string text = c_.mskSymbolRate->Text().toStdString();
    const std::optional<int64_t> entered = ParseEntry(text);
    // The test for an empty result comes first so that no missing value is read. The entry is in
    // kS/s and the limit in symbols per second, hence the factor: 27500 is compared as 27,500,000.
    if (!entered || *entered <= 0 || *entered * 1000 < LowestSymbolRate(kind, state_.MinSymbolRate)) {
        c_.mskSymbolRate->SetColor(EntryOutOfRange);
        return;
    }
    const auto symbolRateKs = static_cast<uint32_t>(*entered);
    state_.LockActionsPending = true;
    state_.SymbolRate = symbolRateKs * 1000;
    state_.SymbolRateKs = symbolRateKs;
    // Counted before the low-SR rules, which compare the count; the state above must be in place
    // too, as the rules read the new SymbolRate.
    ++symbolRateRuns_;

    if (ApplyLowSrRules())
        return;
    // Tested again after the rules, since LowSRonoff can move the limit: on an STV0910, 40 kS/s
    // (40,000) passes the low clock's 32,000 but not 65,000.
    if (state_.SymbolRate < state_.MinSymbolRate) {
        c_.mskSymbolRate->SetColor(EntryOutOfRange);
        return;
    }

    // Must come before the register write: the index is read back from the radio to form the
    // DMDCFGMD value.
    c_.RgTuningRange->SetItemIndex(TuningRangeItem(kind, state_.SymbolRate, c_.LowSRcheck->isChecked()));
    uint8_t dmdcfgmd = 0;
    // The present byte is read first because the new one is built from it. If either access fails,
    // the run stops with the tuner untouched and the field in the colour it had.
    if (!demod_.ReadPath(reg::DMDCFGMD, dmdcfgmd) ||
        !demod_.WritePath(reg::DMDCFGMD,
                          SymbolRateDmdcfgmd(dmdcfgmd, c_.RgTuningRange->ItemIndex(), c_.RgSRfix->ItemIndex())))
        return;
    dmdcfgmd_.readDMDCFGMDbtnClick();

    const bool wide = c_.WideSRScan->isChecked();
    uint32_t registerValue = 0;
    // Wide scan reaches the STV0910 as 50 instead of 5, and the other demodulators as a flag. A
    // failed write turns the field red but does not end the run.
    const bool written = Stv0910() ? hw::WriteSymbolRatePath2(demod_, symbolRateKs, wide ? 50 : 5, registerValue)
                                   : hw::WriteSymbolRate(demod_, symbolRateKs, wide, registerValue);
    c_.mskSymbolRate->SetColor(written ? EntryApplied : EntryOutOfRange);

    carrierSearch_.OptimiseParametres();
    if (!WaitMicroseconds(50'000))
        return;
    Run(view_.AfficheSymbolrateDeviationAndCarrierWidth);
    state_.AnalysisBlockLimit = AnalysisBlockLimitFor(symbolRateKs);

    {
        // The tuner's low-pass follows the symbol rate; the bar's own handler writes it when the step
        // moves, and it is written once more for the step in force. The tuner's registers are listed
        // once, after the frequency too.
        const TunerHandling::RegisterListing listing(tunerHandling_);
        tuner_.TBarBandWidth->SetPosition(BandwidthStep(symbolRateKs, kind, tuner_.TBarBandWidth->Max()));
        tunerHandling_.setBandWidth();
        // Needed even when the frequency is unchanged: its plan takes the symbol rate as an input,
        // and the search starts from there.
        mskFrequencyChange();
    }
    c_.FreqScanWidthRg->SetItemIndex(ScanWidthItem(symbolRateKs));
    Run(view_.AfficheDerotatorConfig);
    if (view_.showSymbolRate)
        view_.showSymbolRate(text);
    state_.FastReadMode = true;
}

void TuningInputs::LowSRonoff()
{
    const uint8_t kind = state_.NimKind;
    const bool on = c_.LowSRcheck->isChecked();
    // The master clock changes with the plan; a plan that fails leaves the clock and the entry as they are.
    if (Stv0910()) {
        if (!hw::SwitchLowSrClockStv0910(demod_, kind, on))
            return;
        state_.MinSymbolRate = on ? 32'000 : 65'000;
    } else if (!hw::SwitchLowSrClockStv0903(demod_, kind, on)) {
        return;
    }
    if (!on) {
        search_.AGC2RefBar->SetPosition(56);
    } else {
        // Indexed by the DVB mode item, so the order must follow the mode constants. DVB-S2 gets
        // the same 56 as with low SR off.
        constexpr int references[] = {211, 56, 87}; // DVB-S, DVB-S2, Auto
        const int mode = search_.DVBmodeRg->ItemIndex();
        if (mode >= DvbModeDvbS && mode <= DvbModeAuto)
            search_.AGC2RefBar->SetPosition(references[mode]);
    }
    // The rate ranges are fractions of the master clock, so the entry is worked out again on the
    // new one.
    mskSymbolRateChange();
    if (c_.Rg22kHz->ItemIndex() != 0)
        Switch22kHzOnOffClick();
}

void TuningInputs::Switch22kHzOnOffClick()
{
    const int item = c_.Rg22kHz->ItemIndex();
    if (item < 0 || item > 2)
        return;
    // 'TS': the tone follows the stream reader, which the refresh tick switches.
    const uint8_t mode = item == 1 || (item == 2 && Ask(view_.streamReaderLedOn, false)) ? ToneOn : ToneOff;
    if (Stv0910()) {
        const bool pro2 = state_.BoardEdition.Pro2;
        // The caption says which Pro2 input the radio stands for, so the text must match exactly;
        // any other caption means input A. Input A uses the P2_ registers and input B the P1_
        // ones.
        const bool inputB = pro2 && c_.Rg22kHz->Caption() == "B_22kHz";
        // The item is remembered before the writes, whether or not they succeed, unlike the LNB
        // voltage below.
        if (pro2)
            (inputB ? state_.Tone22kInputB : state_.Tone22kInputA) = static_cast<uint8_t>(item);
        // The divider goes first so that the tone does not start on a stale one; if it cannot be
        // written, the mode stays as it was.
        if (!demod_.Write(inputB ? reg::P1_DISTXF22 : reg::P2_DISTXF22, ToneDivider(demod_.Stv0910MasterClock)))
            return;
        (void)demod_.Write(inputB ? reg::P1_DISTXCFG : reg::P2_DISTXCFG, mode); // the last step
        return;
    }
    if (!demod_.Write(reg::F22TX, ToneDivider(demod_.DemodMasterClock)))
        return;
    (void)demod_.Write(reg::DISTXCTL, mode); // the last step
}

void TuningInputs::setVoltageLNBClick()
{
    const int item = c_.RgLNB->ItemIndex();
    // An index of -1, no item selected, must stop here: as a size_t it would point far outside the
    // tables.
    if (item < 0 || item > 2)
        return;
    const auto i = static_cast<size_t>(item);
    const bool pro2 = state_.BoardEdition.Pro2;
    // Input B of the Pro2 has its own supply on the low GPIO byte; a voltage is remembered once it is set.
    if (pro2 && c_.RgLNB->Caption() != "A_Volt") {
        if (gpio_.SetLowGpioHighNibble(LnbBNibble[i]))
            state_.LnbVoltageInputB = LnbVolts[i];
        return;
    }
    // The GPIO call stands first so that it runs on other boards too; with the Pro2 test first,
    // they would get no supply change. They set the voltage without remembering it.
    if (gpio_.SetHighGpioBits(LnbHighBits[i], false, true) && pro2)
        state_.LnbVoltageInputA = LnbVolts[i];
}

void TuningInputs::RgSRfixClick() { carrierSearch_.StartSearchClick(); }

void TuningInputs::OffsetSignBtnClick()
{
    c_.OffsetSignBtn->setText(c_.OffsetSignBtn->text() == "-" ? "+" : "-");
    mskFrequencyChange();
}

// Frequency ------------------------------------------------------------------------------------------

std::optional<uint32_t> TuningInputs::Tune(uint32_t khz)
{
    const hw::TunerBus bus{demod_.i2c(), demod_.DemodI2cAddress};
    uint32_t set = 0;
    bool tuned = false;
    // ShowTunerFrequency repeats this grouping of kinds, so a new kind needs a case in both.
    switch (state_.NimKind) {
    case 1:
    case 4:
        tuned = hw::TuneStv6110(bus, TunerAddress, khz, set);
        break;
    case 3:
        tuned = hw::TuneStb6100(bus, TunerAddress, khz, set);
        break;
    case 2:
        tuned = hw::TuneStv6111(bus, TunerAddress, khz, set);
        break;
    case 5:
    case 6:
        tuned = hw::TuneStv6120(bus, TunerAddress, khz, set);
        break;
    case 7: {
        // Item 1 addresses the second tuner; any other index, -1 included, the first.
        // AfficheSTV6111Frequency makes the same choice and has to agree, or the read-back would
        // show the other tuner.
        const bool inputB = tuner_.FplugChoiceRg->ItemIndex() == 1;
        tuned = hw::TuneDualStv6111(bus, inputB ? SecondTunerAddress : TunerAddress, khz, set);
        if (inputB)
            Memo(tuned ? "New frequency in STV6111_B OK" : "PROBLEM writing freq STV6111A_plugB");
        else
            Memo(tuned ? "New frequency in STV6111_A OK" : "PROBLEM writing freq STV6111A_plugA");
        break;
    }
    // An unlisted kind leaves the result false and so counts as a refusal: the fields go grey and
    // no search starts from here.
    default:
        break;
    }
    if (!tuned)
        return std::nullopt;
    return set;
}

void TuningInputs::mskFrequencyChange()
{
    // Both entries are checked before anything changes.
    const std::string frequencyText = c_.mskFrequency->Text().toStdString();
    const std::optional<int64_t> frequency = ParseEntry(frequencyText);
    if (!frequency || *frequency < 0) {
        Memo(Printf("Could not convert frequency %s .", frequencyText));
        ColourFrequencyFields(EntryOutOfRange);
        return;
    }
    const std::string offsetText = c_.MskLNBOffset->Text().toStdString();
    const std::optional<int64_t> offset = ParseEntry(offsetText);
    if (!offset || *offset < 0) {
        Memo(Printf("Could not convert Offset: %s .", offsetText));
        ColourFrequencyFields(EntryOutOfRange);
        return;
    }
    const uint8_t kind = state_.NimKind;
    FrequencyRequest request;
    request.frequencyKhz = static_cast<uint32_t>(*frequency);
    request.lnbOffsetKhz = static_cast<uint32_t>(*offset);
    request.offsetSubtracted = c_.OffsetSignBtn->text() == "-";
    request.symbolRateKs = state_.SymbolRateKs;
    request.nimKind = kind;
    request.tuningRangeMin = state_.TuningRangeMin;
    request.tuningRangeMax = state_.TuningRangeMax;
    request.calibrationPpm = state_.CalibrationPpm;
    const FrequencyPlan plan = PlanFrequency(request);
    if (!plan.inRange) {
        ColourFrequencyFields(EntryOutOfRange);
        Memo("Bad frequency: " + std::to_string(plan.tunedKhz));
        return;
    }

    Run(view_.ChangeVideoCodec);
    // The lock flags, warm start and station texts are reset before the tuner moves, and the
    // algorithm goes back to a cold start, so that the new search does not build on the last
    // signal.
    state_.LockActionsPending = true;
    state_.ColdStartLockSeen = false;
    search_.ColdWarmTxt->hide();
    state_.WarmStartFlag = false;
    search_.AlgoDeRecherche->SetItemIndex(AlgoColdStart);
    if (view_.setProviderTxt)
        view_.setProviderTxt("- - - - -");
    if (view_.setProgramRcvTxt)
        view_.setProgramRcvTxt("");
    if (DvbS2Mode(search_) || search_.DVBmodeRg->ItemIndex() == DvbModeAuto)
        Run(view_.Activate_modcod_Full);

    state_.Frequency = request.frequencyKhz;
    state_.LnbOffset = request.lnbOffsetKhz;
    state_.RequestedIntermediateFreq = plan.requestedKhz;
    c_.FrequenceIFDemandeeTxt->setText(QString::number(plan.requestedKhz) + "kHz");
    c_.FreqWithLNBAsked->setText(QString::number(state_.Frequency) + "kHz");
    state_.LowSrTuningOffset = plan.lowSrOffsetHz;
    c_.OffsetFreqBar->SetPosition(plan.offsetBar);
    c_.FreqOffsetTxt->setText(QString::fromStdString(plan.offsetText));
    state_.TunedIntermediateFreq = static_cast<uint32_t>(plan.tunedKhz);

    // The tuner's registers are listed at the end, after the read-backs.
    const TunerHandling::RegisterListing listing(tunerHandling_);
    // The search starts only once the tuner has accepted the frequency. On a refusal FreqMise
    // keeps its former value and the steps below still run.
    if (const std::optional<uint32_t> set = Tune(state_.TunedIntermediateFreq)) {
        state_.FreqMise = *set;
        ColourFrequencyFields(EntryApplied);
        search_.ByteReceivedTxt->setText(kind == 3 ? "0000 kb/s" : "000 kb/s");
        carrierSearch_.StartSearchClick();
    } else {
        ColourFrequencyFields(EntryRefused);
    }

    // Worked in 64 bits because a negative difference would wrap in unsigned arithmetic. With
    // 1,255,000 kHz requested, 1,255,100 set and no calibration correction, the target is -100
    // kHz.
    state_.TargetCarrierOffset = static_cast<int32_t>(
        static_cast<int64_t>(state_.RequestedIntermediateFreq) - state_.FreqMise +
        CalibrationCorrectionKhz(state_.RequestedIntermediateFreq, state_.CalibrationPpm));
    c_.DeviationCibleTxt->setText(QString::number(state_.TargetCarrierOffset) + "kHz");
    carrierSearch_.AutomaticProgrammeSelection();
    ShowTunerFrequency(kind);
    if (const std::optional<int> gain = EstimatedFrontEndGainDb(kind, state_.TunedIntermediateFreq))
        tuner_.LNAgainTxt->setText(QString::number(*gain) + " dB");

    if (view_.showFrequency)
        view_.showFrequency(frequencyText);
}

// Tuner frequency read-backs --------------------------------------------------------------------------

void TuningInputs::ShowTunerFrequency(uint8_t nimKind)
{
    switch (nimKind) {
    case 1:
    case 4:
        AfficheSTV6110Frequency();
        break;
    case 3:
        AfficheSTB6100Frequency();
        break;
    case 2:
    case 7:
        AfficheSTV6111Frequency();
        break;
    case 5:
    case 6:
        AfficheSTV6120Frequency();
        AfficheSTV6120Frequency2(); // the dual tuner's second half, shown beside the first
        break;
    default:
        break;
    }
}

// Shared body of the read-backs below, with the tuner's own reading function passed in. When a
// read fails, the label keeps its last value unless showFailure asks for question marks; keep
// decides whether a good reading also goes into the shared TunerFrequency.
void TuningInputs::ReadTunerFrequency(bool (*read)(const hw::TunerBus&, uint8_t, uint32_t&), uint8_t address,
                                      QLabel* text, bool showFailure, bool keep)
{
    uint32_t khz = 0;
    if (read(hw::TunerBus{demod_.i2c(), demod_.DemodI2cAddress}, address, khz)) {
        if (keep)
            state_.TunerFrequency = khz;
        text->setText(QString::number(khz) + " kHz");
    } else if (showFailure) {
        text->setText("????????");
    }
}

void TuningInputs::AfficheSTV6110Frequency()
{
    ReadTunerFrequency(hw::ReadStv6110Frequency, TunerAddress, c_.FreqMiseTxt, false, true);
}

void TuningInputs::AfficheSTB6100Frequency()
{
    ReadTunerFrequency(hw::ReadStb6100Frequency, TunerAddress, c_.FreqMiseTxt, false, true);
}

void TuningInputs::AfficheSTV6111Frequency()
{
    const uint8_t address = tuner_.FplugChoiceRg->ItemIndex() == 1 ? SecondTunerAddress : TunerAddress;
    ReadTunerFrequency(hw::ReadStv6111Frequency, address, c_.FreqMiseTxt, false, true);
}

void TuningInputs::AfficheSTV6120Frequency()
{
    ReadTunerFrequency(hw::ReadStv6120Tuner1Frequency, TunerAddress, c_.FreqMiseTxt, true, true);
}

// Both halves of the STV6120 are read at the same address; the reading function picks the half.
// The last argument is false so that this reading does not replace the first tuner's in
// TunerFrequency.
void TuningInputs::AfficheSTV6120Frequency2()
{
    ReadTunerFrequency(hw::ReadStv6120Tuner2Frequency, TunerAddress, c_.Freq2MiseTxt, true, false);
}

// The two demodulator families keep their clocks in separate fields. The text is a snapshot and
// does not follow a later clock switch by itself.
void TuningInputs::ShowMasterClock()
{
    c_.MasterClockTxt->setText(QString::number(Stv0910() ? demod_.Stv0910MasterClock : demod_.DemodMasterClock));
}

} // namespace ondrel::frontend
