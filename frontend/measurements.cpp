/*
 * Reads the demodulator, converts the readings through the hardware layer and the display rules,
 * and puts them on labels, meters and optional view hooks. The C/N is kept in state_.CnTenths,
 * from which text, meter and margin are drawn; the tone later takes its pitch from the meter. The
 * FEC label serves as input too, since its text decides whether error counts are shown.
 * AfficheVber and AfficheErreurs write the same gauge, so in DVB-S2 the error counts must come
 * second to have the last word.
 */
#include "frontend/measurements.h"

#include "frontend/cn_tone.h"
#include "frontend/dvb_mode.h"
#include "frontend/fec_texts.h"
#include "frontend/frequency_plan.h"
#include "frontend/measurement_rules.h"

#include "hardware/clock.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "hardware/demod_status.h"
#include "hardware/signal_measurements.h"

#include <QLabel>
#include <QProgressBar>

#include <array>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

constexpr const char* NoCount = "----";

QString Percent(double value) { return QString::number(RoundToEven(value)) + "%"; }

void Paint(QLabel* label, const QColor& ground, const QColor& text)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
}

} // namespace

// Only references are kept, the view included, so the objects passed in must outlive this one, and
// a hook filled in after construction is still found.
Measurements::Measurements(hw::Demod& demod, receiver::ReceiverState& state, MeasurementControls& controls,
                           SearchControls& search, TunerControls& tuner, widgets::AudioOut& audio,
                           const MeasurementView& view)
    : demod_(demod), state_(state), c_(controls), search_(search), tuner_(tuner), audio_(audio), view_(view)
{
}

void Measurements::Memo(const std::string& line) const
{
    if (view_.memo)
        view_.memo(line);
}

bool Measurements::Led(LockLed led) const { return Ask(view_.lockLedOn, false, led); }

// The label's own text is the state: whatever writes FecTxt also decides whether the counts and
// the C/N margin are shown.
bool Measurements::FecKnown() const { return search_.FecTxt->text() != FecUnknownText; }

// RF level ------------------------------------------------------------------------------------------

void Measurements::AfficheRFlevelSTV0903()
{
    const uint8_t kind = state_.NimKind;
    // Without an AGC1 reading the display stays as it was and the automatic gain does not move. Kind 4
    // has no AGC1 level table: its level display stays too, but its automatic gain follows the AGC units.
    uint16_t agc1 = 0;
    int32_t level = 0;
    if (!hw::ReadAgc1Level(demod_, kind, agc1, level))
        return;
    uint16_t agc2 = 0;
    int32_t upper = 0, lower = 0, gain = 0;
    // A failed gain read does not end the method: the level is then worked out with no gain value.
    const bool gainRead = hw::ReadAgc2Gain(demod_, kind, state_.SymbolRateKs, static_cast<uint8_t>(search_.AGC2RefBar->Position()),
                                           upper, lower, gain, agc2);
    c_.StAGC1Unit->setText(QString::number(agc1));
    if (kind != 4) {
        const int dbm = RfLevelDbm(kind, level, agc1, gainRead ? std::optional<int32_t>(gain) : std::nullopt);
        c_.StNiveaudBm->setText(QString::number(dbm) + "dBm");
        c_.MeterLevel1->SetValue(dbm);
        if (view_.showRfLevel)
            view_.showRfLevel(dbm);
    }
    if (tuner_.CboxBBgain->Checked())
        StepBasebandGain(agc1, agc2);
}

void Measurements::StepBasebandGain(uint16_t agc1, uint16_t agc2)
{
    // A kind with no automatic range leaves the bar alone. Otherwise each test moves it by one
    // step at most, so a large correction is spread over several ticks.
    const std::optional<GainBarEnds> ends = AutoGainEnds(state_.NimKind);
    if (!ends)
        return;
    // Each move runs the bar's handler, which writes the tuner's gain.
    widgets::TrackBar* bar = tuner_.TbarBaseBandGain;
    if (RaiseBasebandGain(agc1, agc2, state_.BbGainAgc2Threshold, state_.BbGainAgc1LowOffset) && bar->Position() != ends->high)
        bar->SetPosition(bar->Position() + 1);
    if (LowerBasebandGain(agc1, state_.BbGainAgc1High) && bar->Position() != ends->low)
        bar->SetPosition(bar->Position() - 1);
}

// C/N -----------------------------------------------------------------------------------------------

void Measurements::AfficheMER()
{
    const bool dvbS2 = DvbS2Mode(search_);
    const CnReading reading = CnReadingOf(dvbS2, state_.NimKind);
    uint16_t mean = 0;
    // Reading into a local copy keeps a failed read from disturbing the stored C/N.
    int32_t cn = state_.CnTenths; // a DVB-S reading at an uncalibrated reference leaves it
    bool ok = false;
    switch (reading) {
    case CnReading::DvbS2Stv0910: ok = hw::ReadCnDvbS2Stv0910(demod_, mean, cn); break;
    case CnReading::DvbS2: ok = hw::ReadCnDvbS2(demod_, mean, cn); break;
    case CnReading::DvbSStv0910: ok = hw::ReadCnDvbSStv0910(demod_, mean, cn); break;
    case CnReading::DvbS: ok = hw::ReadCnDvbS(demod_, mean, cn); break;
    }
    if (ok) {
        state_.CnTenths = CorrectedCnTenths(reading, cn, state_.Agc2Reference, state_.Modcod, state_.SymbolRate);
        const std::string text = CnText(reading, state_.CnTenths);
        c_.StNoise->setText(QString::fromStdString(text));
        c_.MeterNoise->SetValue(CnMeterValue(reading, state_.CnTenths));
        if (view_.showMer)
            view_.showMer(text);
    }
    // Bold while locked, italic otherwise (the strike-out of an uncalibrated reference stays).
    QFont font = c_.StNoise->font();
    // Carrier and timing lock together count as locked, and so does the definitive lock alone.
    const bool locked = (Led(LockLed::CarrierLock) && Led(LockLed::TimingLock)) || Led(LockLed::DefinitiveLock);
    font.setBold(locked);
    font.setItalic(!locked);
    c_.StNoise->setFont(font);
    // This is asked after a failed read too; a maximum set then comes from the C/N already stored.
    if (CnMeterRangeFollows(reading, ok))
        if (const std::optional<double> maximum = CnMeterMaximum(state_.CnTenths))
            c_.MeterNoise->SetMax(*maximum);
    ShowCnMargin(dvbS2);
}

void Measurements::ShowCnMargin(bool dvbS2)
{
    const MarginDisplay m = MarginOf(FecKnown(), state_.CnNeededKnown, dvbS2, state_.CnTenths, state_.CnNeeded);
    search_.CNmustbeTxt->setVisible(m.needShown);
    search_.CNneededTxt->setVisible(m.needShown);
    if (m.report)
        search_.ReportTxt->setText(QString::fromStdString(*m.report));
    search_.ReportTxt->setVisible(m.report.has_value());
    search_.CNbadIcon->setVisible(m.badIcon);
    // Hide sets the gauge to 100, the value AfficheVber also uses when it has no rate. ShowGauge
    // writes the text from the gauge's present value, without a new read.
    switch (m.vber) {
    case MarginDisplay::Vber::Keep: break;
    case MarginDisplay::Vber::Hide:
        search_.GvberTxt->hide();
        search_.GgVber->setValue(100);
        break;
    case MarginDisplay::Vber::ShowGauge: ShowGaugeText(); break;
    }
}

void Measurements::ShowGaugeText()
{
    search_.GvberTxt->setText(Percent(search_.GgVber->value()));
    search_.GvberTxt->show();
}

// Noise, error rate, error counts -------------------------------------------------------------------

void Measurements::AfficheNoise()
{
    uint8_t high = 0, low = 0;
    if (!hw::ReadNoiseIndicator(demod_, high, low))
        return;
    // High = 10 and low = 2 give 42; the largest bytes give 255 + 4 × 255 = 1275, well within 16
    // bits.
    const uint16_t value = static_cast<uint16_t>(low + 4 * high);
    if (view_.noiseScope)
        view_.noiseScope(value);
}

void Measurements::AfficheVber()
{
    // Without this lock the error rate is not read: the gauge goes to 100 and the three counts to
    // dashes.
    if (!Led(LockLed::ViterbiOrLdpc)) {
        search_.GgVber->setValue(100);
        for (QLabel* count : {c_.NbErr1Txt, c_.NbErr2Txt, search_.NbErr3Txt})
            count->setText(NoCount);
        return;
    }
    search_.GgVber->setEnabled(true);
    // Takes away the red that AfficheErreurs may have left on the second count at an earlier tick.
    for (QLabel* count : {c_.NbErr1Txt, c_.NbErr2Txt})
        Paint(count, Qt::white, Qt::black);
    uint8_t percent = 0;
    if (hw::ReadViterbiErrorRate(demod_, percent)) {
        search_.GgVber->setValue(percent);
        ShowGaugeText();
    } else {
        search_.GgVber->setValue(100);
        Memo("vber mal lu");
        search_.GvberTxt->hide();
    }
}

void Measurements::AfficheErreurs()
{
    const bool fecKnown = FecKnown();
    if (DvbS2Mode(search_)) {
        static constexpr std::array<uint16_t, 2> ldpcRegs = {reg::LDPCERR1, reg::LDPCERR0};
        std::array<uint8_t, ldpcRegs.size()> v{};
        // A short read ends the whole step, so the two configurable counts below also keep their
        // last figures.
        if (demod_.ReadRun(ldpcRegs, v.data()) != ldpcRegs.size())
            return;
        const uint32_t count = LdpcErrorCount(state_.NimKind, v[0], v[1]);
        search_.NbErr3Txt->setText(QString::number(count));
        // The single-path chips' counter is read and cleared; both registers clear it when written, so the
        // run writer sends each alone and a refused one ends the run before the other lands.
        static constexpr std::array<hw::RegisterWrite, 2> clear = {{{reg::LDPCERR1, 0}, {reg::LDPCERR0, 0}}};
        if (state_.NimKind < 5 && demod_.WriteRun(clear) != clear.size())
            return;
        // The LDPC value replaces what AfficheVber put on the gauge earlier in the tick. With no
        // known code rate the count just written gives way to dashes.
        if (fecKnown) {
            search_.GgVber->setValue(LdpcErrorGauge(count));
            ShowGaugeText();
            search_.NbErr3Txt->show();
        } else {
            search_.NbErr3Txt->setText(NoCount);
            c_.NbErr1Txt->setText(NoCount);
        }
    }
    uint32_t first = 0, second = 0;
    if (!hw::ReadErrorCounters(demod_, first, second))
        return;
    if (!fecKnown) {
        c_.NbErr1Txt->setText(NoCount);
        c_.NbErr2Txt->setText(NoCount);
        return;
    }
    c_.NbErr1Txt->setText(QString::number(first));
    c_.NbErr2Txt->setText(QString::number(second));
    if (second != 0)
        Paint(c_.NbErr2Txt, Qt::red, Qt::white);
    else
        Paint(c_.NbErr2Txt, Qt::white, Qt::black);
}

void Measurements::SetErrorTypeControl()
{
    // The DVB-S2 test comes second and wins.
    const widgets::RadioGroup* group = nullptr;
    bool dvbS2 = false;
    if (DvbSMode(search_))
        group = search_.ErrTypeGroupDVBS;
    if (DvbS2Mode(search_)) {
        group = search_.ErrTypeGroupDVBS2;
        dvbS2 = true;
    }
    if (!group)
        return;
    const int source = group->ItemIndex();
    const int events = search_.NbrOfEventGrp->ItemIndex();
    const std::optional<std::string> name = ErrorSourceName(dvbS2, source);
    // A source without a name or an event choice outside 0 to 7 is refused before anything is
    // written, so the events stay within the low three bits.
    if (!name || events < 0 || events > 7)
        return;
    c_.Error1Text->setText(QString::fromStdString(*name));
    // The source is shifted up four bits and the events sit below it: source 5 with events 3 gives
    // 83 (0x53).
    hw::WriteErrorCounterControl(demod_, static_cast<uint8_t>(source * 16 + events), 0xC0);
}

// C/N tone ------------------------------------------------------------------------------------------

void Measurements::btnSoundClick()
{
    if (view_.setSoundTag)
        view_.setSoundTag(view_.soundTag && view_.soundTag() == 1 ? 0 : 1);
}

void Measurements::SoundTick()
{
    if (!view_.soundTag || view_.soundTag() != 1)
        return;
    // The first two ticks only count. The third resets the count before the meter is looked at, so
    // a value under 2.0 uses up its turn in silence.
    if (++soundTicks_ < 3)
        return;
    soundTicks_ = 0;
    // A meter value of 12.3 becomes 123, the tenths that PlaySound multiplies into a frequency.
    const double value = c_.MeterNoise->Value();
    if (value >= 2.0)
        PlaySound(static_cast<int>(RoundToEven(value * 10)));
}

void Measurements::PlaySound(int merValue) { PlayTone(merValue * ToneHzPerTenth, ToneDurationMs, ToneAmplitude); }

void Measurements::PlayTone(double frequencyHz, int durationMs, int amplitude)
{
    // Without a wave there is neither sound nor wait. The wait is the duration in microseconds, 80
    // ms giving 80000; a negative duration is raised to 0 first, as the unsigned cast would turn
    // it into a huge one.
    const std::optional<std::vector<uint8_t>> wave = ToneWave(frequencyHz, durationMs, amplitude);
    // The call returns when the sound has played.
    if (wave && audio_.PlayWave(*wave))
        WaitMicroseconds(static_cast<uint32_t>(std::max(durationMs, 0)) * 1000);
}

} // namespace ondrel::frontend
