/*
 * Moves values both ways between the expert panels' controls and the demodulator's registers. A
 * control's event runs a setter, which stops while the display guard is filling and otherwise
 * writes the chip. Many setters then call the matching getter, which opens a guard scope before it
 * fills the controls, so a setter run by that filling ends at Writing(). The report fields and the
 * audio level stand apart: they go to the settings and the sound volume without asking the guard.
 * The controls must outlive this object, because its destructor still unhooks them.
 */
#include "frontend/expert_registers.h"

#include "frontend/expert_rules.h"

#include "hardware/demod_rates.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "widgets/wave_volume.h"

#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

// The two values differ only in bit 1, and either one replaces the whole of TSCFGH, so the
// register's other bits are not kept from the chip.
constexpr uint8_t TsErrorBitOn = 0x80;
constexpr uint8_t TsErrorBitOff = 0x82;

QString Text(uint32_t value) { return QString::number(value); }
QString Register(uint32_t value) { return QString::fromStdString(RegisterText(value)); }
// A group with no selection gives an index below 0, which the cast alone would turn into a large
// value (-1 into 255); here it counts as item 0.
uint8_t Item(const widgets::RadioGroup* group) { return static_cast<uint8_t>(std::max(group->ItemIndex(), 0)); }

} // namespace

ExpertRegisters::ExpertRegisters(hw::Demod& demod, receiver::ReceiverState& state, ExpertControls& controls,
                                 SearchControls& search, DisplayGuard& guard, ExpertView view)
    : demod_(demod), state_(state), c_(controls), search_(search), guard_(guard), view_(std::move(view))
{
    Bind();
}

// The handlers capture `this` while the controls live on, so each one bound in Bind() is cleared
// here. A control added to Bind() must be added here too, or its next event would call into a
// destroyed object.
ExpertRegisters::~ExpertRegisters()
{
    for (widgets::RadioGroup* group : {c_.RgIQImbComp, c_.RgQuadComp, c_.RgTSerrorBit, c_.RgAGC1Speed, c_.IQmode,
                                       c_.RgEquaCfg, c_.RgConstellMode, c_.RgPointMeasure, c_.RgNOSspeed})
        group->OnClick = nullptr;
    for (widgets::TrackBar* bar : {c_.AGC1betaBar, c_.AGC2coefBar, c_.KDIV78Bar, c_.VTH78Bar, c_.TrackBarThRise,
                                   c_.TrackBarThFall, c_.AudioLevelBar})
        bar->OnChange = nullptr;
    c_.TScroiseBtn->OnClick = nullptr;
    // These lambdas are connected without a context object, so Qt does not drop them when this
    // object goes; the kept connections are the only means to do it.
    for (const QMetaObject::Connection& connection : reportFields_)
        QObject::disconnect(connection);
}

void ExpertRegisters::Bind()
{
    c_.RgIQImbComp->OnClick = [this](QWidget*) { RgIQAmplitudeCompClick(); };
    c_.RgQuadComp->OnClick = [this](QWidget*) { RgIQQuadratureCompClick(); };
    c_.RgTSerrorBit->OnClick = [this](QWidget*) { RgTSerrorBitClick(); };
    c_.AGC1betaBar->OnChange = [this](QWidget*) { setSTV0903AGC1betaAndPwm(); };
    c_.RgAGC1Speed->OnClick = [this](QWidget*) { RgAGC1SpeedClick(); };
    c_.AGC2coefBar->OnChange = [this](QWidget*) { setSTV0903AGC2Coef(); };
    c_.IQmode->OnClick = [this](QWidget*) { SetIQswapMode(); };
    c_.RgEquaCfg->OnClick = [this](QWidget*) { SetEqualCfg(); };
    c_.RgConstellMode->OnClick = [this](QWidget*) { SetConstellModeAndPointOfMeasure(); };
    c_.RgPointMeasure->OnClick = [this](QWidget*) { SetConstellModeAndPointOfMeasure(); };
    c_.RgNOSspeed->OnClick = [this](QWidget*) { SetConstellSpeed(); };
    c_.KDIV78Bar->OnChange = [this](QWidget*) { SetKDIV78(); };
    c_.VTH78Bar->OnChange = [this](QWidget*) { SetVTH78(); };
    c_.TrackBarThRise->OnChange = [this](QWidget*) { SetTimingLockDetectLevel(); };
    c_.TrackBarThFall->OnChange = [this](QWidget*) { SetTimingLockDetectLevel(); };
    c_.TScroiseBtn->OnClick = [this](QWidget*) { SetTScroise(); };
    c_.AudioLevelBar->OnChange = [this](QWidget*) { setAudioLevel(); };
}

// Meant to be called once: connections are added to those already held, so a second call with the
// same fields would run each handler twice per change. A null field is skipped.
void ExpertRegisters::BindReportFields(QLineEdit* DirAntenne, QLineEdit* GainAntenne, QLineEdit* GainPreampli)
{
    // The handlers read the fields through these members, so they are set before any connection
    // can fire.
    DirAntenne_ = DirAntenne;
    GainAntenne_ = GainAntenne;
    GainPreampli_ = GainPreampli;
    for (auto [field, handler] : {std::pair{DirAntenne, &ExpertRegisters::DirAntenneChange},
                                  {GainAntenne, &ExpertRegisters::GainAntenneChange},
                                  {GainPreampli, &ExpertRegisters::GainPreampliChange}})
        if (field)
            reportFields_.push_back(
                QObject::connect(field, &QLineEdit::textChanged, [this, handler](const QString&) { (this->*handler)(); }));
}

void ExpertRegisters::Memo(const std::string& line) const
{
    if (view_.memo)
        view_.memo(line);
}

// I/Q compensations -----------------------------------------------------------------------------------

void ExpertRegisters::SetCompensation(bool (*write)(hw::Demod&, uint8_t), const widgets::RadioGroup& group,
                                      const char* failure)
{
    if (!Writing())
        return;
    // Having no selection writes item 0, by way of Item().
    if (!write(demod_, Item(&group)))
        Memo(failure);
    // Runs after a refused write too, so the group goes back from the clicked item to what the
    // chip holds.
    getIQCompensationState();
}

void ExpertRegisters::RgIQAmplitudeCompClick()
{
    SetCompensation(hw::WriteIqAmplitudeCompensation, *c_.RgIQImbComp, "Could not set IQAmplitude Compensation.");
}

void ExpertRegisters::RgDCoffsetCompClick()
{
    SetCompensation(hw::WriteDcOffsetCompensation, *search_.RgDCoffsetComp, "Could not set DC Offset Compensation.");
}

void ExpertRegisters::RgIQQuadratureCompClick()
{
    SetCompensation(hw::WriteIqQuadratureCompensation, *c_.RgQuadComp, "Could not set IQ Quadrature Compensation.");
}

void ExpertRegisters::getIQCompensationState()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t dcOffset = 0, amplitude = 0, quadrature = 0;
    // The three settings come from one call; if it fails, none of the groups changes and AGC1CFG
    // is not read either.
    if (!hw::ReadIqCompensation(demod_, dcOffset, amplitude, quadrature))
        return;
    search_.RgDCoffsetComp->SetItemIndex(dcOffset);
    c_.RgIQImbComp->SetItemIndex(amplitude);
    c_.RgQuadComp->SetItemIndex(quadrature);
    // The raw register is shown beside the decoded groups. It is a read of its own, so its failure
    // leaves the groups just filled and only the old text stands.
    uint8_t agc1cfg = 0;
    if (demod_.ReadPath(reg::AGC1CFG, agc1cfg))
        c_.AGC1CFGtxt->setText(Register(agc1cfg));
    else
        Memo("Could not read AGC1CFG.");
}

// Stream error bit and output crossing ------------------------------------------------------------------

void ExpertRegisters::RgTSerrorBitClick()
{
    if (!Writing())
        return;
    // Anything but item 0, no selection included, writes the 'OFF' value. The register is not read
    // back, so after a refused write the group still shows the click.
    const uint8_t value = c_.RgTSerrorBit->ItemIndex() == 0 ? TsErrorBitOn : TsErrorBitOff;
    if (!demod_.WritePath(reg::TSCFGH, value))
        Memo("Could not set TS error Bit.");
}

void ExpertRegisters::SetTScroise()
{
    if (!Writing())
        return;
    // Nothing reads this back; a refused write leaves the outputs as they were.
    (void)hw::WriteTsCrossed(demod_, c_.TScroiseBtn->SwitchOn());
}

// AGC loops ---------------------------------------------------------------------------------------------

void ExpertRegisters::setSTV0903AGC1betaAndPwm()
{
    if (!Writing())
        return;
    // Beta and the period are written together, so moving the bar also writes the period now
    // selected; item 1 ('Clk/16') is passed as true. The text follows in the getter, hence only
    // after a successful write.
    if (hw::WriteAgc1BetaAndPwm(demod_, static_cast<uint8_t>(c_.AGC1betaBar->Position()),
                                c_.RgAGC1Speed->ItemIndex() == 1))
        getSTV0903AGC1betaAndPWM();
}

void ExpertRegisters::getSTV0903AGC1betaAndPWM()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t beta = 0;
    bool pwm = false;
    if (!hw::ReadAgc1BetaAndPwm(demod_, beta, pwm))
        return;
    c_.AGC1betaBar->SetPosition(beta);
    c_.AGC1betaTxt->setText(Text(beta));
    c_.RgAGC1Speed->SetItemIndex(pwm ? 1 : 0);
}

void ExpertRegisters::RgAGC1SpeedClick()
{
    if (!Writing())
        return;
    // The period is bit 3 of AGC1CN and the other bits must survive, so without a successful read
    // nothing is written. With 0x51 read, item 1 writes 0x59; with 0x59 read, item 0 writes 0x51.
    uint8_t agc1cn = 0;
    if (!demod_.ReadPath(reg::AGC1CN, agc1cn))
        return;
    if (demod_.WritePath(reg::AGC1CN, WithBit(agc1cn, 3, c_.RgAGC1Speed->ItemIndex() == 1)))
        getAGC1Speed();
}

// Reads beta along with the period but shows only the period, so the beta bar and its text stay as
// they are.
void ExpertRegisters::getAGC1Speed()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t beta = 0;
    bool pwm = false;
    if (hw::ReadAgc1BetaAndPwm(demod_, beta, pwm))
        c_.RgAGC1Speed->SetItemIndex(pwm ? 1 : 0);
}

void ExpertRegisters::setSTV0903AGC2Coef()
{
    if (!Writing())
        return;
    if (hw::WriteAgc2Coef(demod_, static_cast<uint8_t>(c_.AGC2coefBar->Position())))
        getSTV0903AGC2Coef();
}

void ExpertRegisters::getSTV0903AGC2Coef()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t value = 0;
    if (!hw::ReadAgc2Coef(demod_, value))
        return;
    c_.AGC2coefBar->SetPosition(value);
    c_.AGC2coefTxt->setText(Text(value));
}

// I/Q mode, swap and Viterbi ----------------------------------------------------------------------------

void ExpertRegisters::SetIQswapMode()
{
    // No selection has to stop here: DemodWithIqMode masks the item with 3, so -1 would become 3
    // and select 'inverted'.
    if (!Writing() || c_.IQmode->ItemIndex() < 0)
        return;
    uint8_t demod = 0;
    if (!demod_.ReadPath(reg::DEMOD, demod))
        return;
    const uint8_t value = DemodWithIqMode(demod, c_.IQmode->ItemIndex());
    if (!demod_.WritePath(reg::DEMOD, value))
        return;
    // Shows the byte just written, without a second read. With 0x85 read and item 2 chosen, 0x25
    // is written, and bits 5-4 of it give item 2 again.
    const DisplayGuard::Scope display(guard_);
    c_.DemodTxt->setText(Register(value));
    c_.IQmode->SetItemIndex((value >> 4) & 0x03);
}

void ExpertRegisters::AfficheIQmode()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t demod = 0;
    if (!demod_.ReadPath(reg::DEMOD, demod))
        return;
    c_.DemodTxt->setText(Register(demod));
    c_.IQmode->SetItemIndex((demod >> 4) & 0x03);
}

void ExpertRegisters::getIQswapState()
{
    // No guard scope is needed, as only a label is written. Bit 0 of FECM decides the text; a
    // failed read leaves the last state, and the label is touched only when the state changes.
    uint8_t fecm = 0;
    if (!demod_.ReadPath(reg::FECM, fecm))
        return;
    const QString text = (fecm & 0x01) ? "ON" : "OFF";
    if (c_.EtatIQswapTxt->text() != text)
        c_.EtatIQswapTxt->setText(text);
}

// Shows the whole of FECM, the same register whose bit 0 getIQswapState reports.
void ExpertRegisters::getViterbiConfig()
{
    uint8_t fecm = 0;
    if (demod_.ReadPath(reg::FECM, fecm))
        c_.FECMtxt->setText(Register(fecm));
}

// Equaliser ---------------------------------------------------------------------------------------------

void ExpertRegisters::SetEqualCfg()
{
    if (!Writing())
        return;
    // An item without a value writes nothing and logs nothing. The value replaces the whole
    // register and is not read back; AfficheEqualCfg shows what the chip holds.
    const std::optional<uint8_t> value = EqualCfgOfItem(c_.RgEquaCfg->ItemIndex());
    if (value && !demod_.WritePath(reg::EQUALCFG, *value))
        Memo("problem SetEqualizer");
}

void ExpertRegisters::AfficheEqualCfg()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t value = 0;
    if (!demod_.ReadPath(reg::EQUALCFG, value))
        return;
    // A value that fits no item keeps the selection: 0x42 has bit 6 set, but its low bits give 2,
    // which no item writes.
    if (const std::optional<int> item = EqualCfgItemOf(value))
        c_.RgEquaCfg->SetItemIndex(*item);
}

// Constellation -----------------------------------------------------------------------------------------

void ExpertRegisters::SetConstellModeAndPointOfMeasure()
{
    if (!Writing())
        return;
    // Both groups share this setter and are written in one call, so a click on either also writes
    // the other's current item.
    if (!hw::WriteConstellationMode(demod_, Item(c_.RgConstellMode), Item(c_.RgPointMeasure)))
        Memo("problem changing constell mode or point of measure");
    // Read back even after a refused write, which returns both groups to the chip's state.
    AfficheConstellModeAndPointOfMeasure();
}

void ExpertRegisters::AfficheConstellModeAndPointOfMeasure()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t mode = 0, point = 0;
    if (!hw::ReadConstellationMode(demod_, mode, point))
        return;
    c_.RgConstellMode->SetItemIndex(mode);
    c_.RgPointMeasure->SetItemIndex(point);
}

void ExpertRegisters::SetConstellSpeed()
{
    if (!Writing())
        return;
    if (!hw::WriteNosSpeed(demod_, Item(c_.RgNOSspeed)))
        Memo("problem changing constell speed");
    AfficheConstellSpeed();
}

void ExpertRegisters::AfficheConstellSpeed()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t value = 0;
    // The mask keeps the index within 0 to 7 whatever the upper bits hold: 0x0C selects item 4.
    if (hw::ReadNosSpeed(demod_, value))
        c_.RgNOSspeed->SetItemIndex(value & 0x07);
}

// Viterbi thresholds and timing-lock detection ----------------------------------------------------------

void ExpertRegisters::SetBarRegister(uint16_t path1Reg, const widgets::TrackBar& bar, QLabel& text)
{
    if (!Writing())
        return;
    // The byte cast loses nothing as long as the bar's range lies within 0 to 255, as those of
    // KDIV78 (0 to 127) and VTH78 (5 to 250) do.
    const auto value = static_cast<uint8_t>(bar.Position());
    // The text changes only on success, so after a refused write it still tells the earlier value
    // while the bar stands at the new position.
    if (demod_.WritePath(path1Reg, value))
        text.setText(Text(value));
}

void ExpertRegisters::ShowBarRegister(uint16_t path1Reg, widgets::TrackBar& bar, QLabel& text)
{
    const DisplayGuard::Scope display(guard_);
    uint8_t value = 0;
    if (!demod_.ReadPath(path1Reg, value))
        return;
    // Written here because the guard keeps the bar's own setter from doing it. A VTH78 of 2 reads
    // "2" with the bar at its lower end, 5.
    text.setText(Text(value));
    bar.SetPosition(value); // a value outside the bar's range shows at its end; the text tells it
}

void ExpertRegisters::SetKDIV78() { SetBarRegister(reg::KDIV78, *c_.KDIV78Bar, *c_.KDIV78txt); }
void ExpertRegisters::GetKDIV78() { ShowBarRegister(reg::KDIV78, *c_.KDIV78Bar, *c_.KDIV78txt); }
void ExpertRegisters::SetVTH78() { SetBarRegister(reg::VTH78, *c_.VTH78Bar, *c_.VTH78txt); }
void ExpertRegisters::GetVTH78() { ShowBarRegister(reg::VTH78, *c_.VTH78Bar, *c_.VTH78txt); }

// Either bar writes both levels, rise first. A refused rise leaves the fall unwritten; a refused
// fall leaves the new rise in force, and each text changes only with its own successful write.
void ExpertRegisters::SetTimingLockDetectLevel()
{
    if (!Writing())
        return;
    const auto rise = static_cast<uint8_t>(c_.TrackBarThRise->Position());
    if (!demod_.WritePath(reg::TMGTHRISE, rise))
        return;
    c_.TmgRiseTxt->setText(Text(rise));
    const auto fall = static_cast<uint8_t>(c_.TrackBarThFall->Position());
    if (demod_.WritePath(reg::TMGTHFALL, fall))
        c_.TmgFallTxt->setText(Text(fall));
}

void ExpertRegisters::GetTimingLockDetectLevel()
{
    // The scope matters most here: the setter writes both levels, so if moving the rise bar ran
    // it, the fall bar's old position would be written over the chip's fall level before that bar
    // is filled.
    const DisplayGuard::Scope display(guard_);
    uint8_t rise = 0, fall = 0;
    // Both levels are read before either is shown, so a failed read never leaves one new level
    // beside an old one.
    if (!demod_.ReadPath(reg::TMGTHRISE, rise) || !demod_.ReadPath(reg::TMGTHFALL, fall))
        return;
    c_.TrackBarThRise->SetPosition(rise);
    c_.TrackBarThFall->SetPosition(fall);
    // The texts the setter would have written when the bars moved.
    c_.TmgRiseTxt->setText(Text(rise));
    c_.TmgFallTxt->setText(Text(fall));
}

// Report fields and audio level -------------------------------------------------------------------------

// The text becomes the setting as it stands: the reports send it as typed.
void ExpertRegisters::GainAntenneChange()
{
    // The field is null until BindReportFields has been given one. Qt raises textChanged for text
    // set by the program as well, so filling the field also updates the setting.
    if (GainAntenne_)
        state_.ConfigSettings.set("GainAntennedB", GainAntenne_->text().toStdString());
}

void ExpertRegisters::DirAntenneChange()
{
    if (DirAntenne_)
        state_.ConfigSettings.set("DirectionAntenne", DirAntenne_->text().toStdString());
}

void ExpertRegisters::GainPreampliChange()
{
    if (GainPreampli_)
        state_.ConfigSettings.set("GainPreamplidB", GainPreampli_->text().toStdString());
}

void ExpertRegisters::setAudioLevel()
{
    widgets::TzcWaveVolume* volume = view_.zcWaveVolume2;
    // The bar's range, 0 to 65535, is exactly that of the 16-bit level, so the cast loses nothing.
    const auto level = static_cast<uint16_t>(c_.AudioLevelBar->Position());
    if (volume) {
        volume->SetLeftVolume(level);
        volume->SetRightVolume(level);
    }
    // Both channels get their level before SetData is called. A missing volume and a failed
    // SetData log the same line; the test for null comes first, so SetData is not called without a
    // volume.
    if (!volume || !volume->SetData())
        Memo("audio level change error");
}

} // namespace ondrel::frontend
