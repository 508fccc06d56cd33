/*
 * Carries the AGC1 and AGC2 reference values between their bars and the demodulator. A bar change
 * runs the setter, which writes the register and, if that succeeded, calls the getter; the getter
 * puts the register's value back on the bar. That fill happens inside a guard scope, so a setter
 * it triggers sees Filling() and returns, which ends the loop.
 */
#include "frontend/agc_references.h"

#include "frontend/nim_kinds.h"

#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"

#include <QCheckBox>
#include <QLabel>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

AgcReferences::AgcReferences(hw::Demod& demod, receiver::ReceiverState& state, MeasurementControls& controls,
                             SearchControls& search, DisplayGuard& guard)
    : demod_(demod), state_(state), c_(controls), search_(search), guard_(guard)
{
    // The handler captures this, so the destructor has to clear it.
    c_.AGC1RefBar->OnChange = [this](QWidget*) { setSTV0903AGC1REf(); };
}

AgcReferences::~AgcReferences() { c_.AGC1RefBar->OnChange = nullptr; }

void AgcReferences::SetUpForKind()
{
    const uint8_t kind = state_.NimKind;
    if (kind == 0)
        return;
    if (kind == 1 || kind == 4)
        c_.PushPull->setText("+1.2dB");
    if (kind == 3) {
        c_.PushPull->setChecked(true);
        c_.PushPull->setText("+3dB");
    }
    // Not under the guard, so that the change reaches setSTV0903AGC1REf and is written to the
    // chip.
    c_.AGC1RefBar->SetPosition(IsStv0910Kind(kind) ? 88 : 44);
}

void AgcReferences::setSTV0903AGC1PushPull()
{
    // The STV0910 modules have no such register; the routine then touches nothing.
    hw::WriteAgc1PushPull(demod_, c_.PushPull->isChecked());
}

void AgcReferences::setSTV0903AGC1REf()
{
    if (guard_.Filling())
        return;
    if (demod_.WritePath(reg::AGC1REF, static_cast<uint8_t>(c_.AGC1RefBar->Position())))
        getSTV0903AGC1Ref();
}

void AgcReferences::getSTV0903AGC1Ref()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t value = 0;
    // After a failed read the bar and label keep their previous value.
    if (!demod_.ReadPath(reg::AGC1REF, value))
        return;
    c_.AGC1RefBar->SetPosition(value);
    c_.AGC1RefTxt->setText(QString::number(value));
}

void AgcReferences::setSTV0903AGC2Ref()
{
    if (guard_.Filling())
        return;
    if (hw::WriteAgc2Ref(demod_, static_cast<uint8_t>(search_.AGC2RefBar->Position())))
        getSTV0903AGC2Ref();
}

void AgcReferences::getSTV0903AGC2Ref()
{
    const DisplayGuard::Scope display(guard_);
    uint8_t value = 0;
    if (!hw::ReadAgc2Ref(demod_, value))
        return;
    state_.Agc2Reference = value;
    search_.AGC2RefBar->SetPosition(value);
    c_.AGC2RefTxt->setText(QString::number(value));
    // Default scale, which 87 keeps; 211 gives 0.98 and 56 gives 1.85.
    state_.ConstellScale = 1.2;
    if (search_.AGC2RefBar->Position() == 211)
        state_.ConstellScale = 0.98;
    else if (search_.AGC2RefBar->Position() == 56)
        state_.ConstellScale = 1.85;
    // The gain and C/N conversions are calibrated for these three references only.
    QFont font = c_.StNoise->font();
    // For example, 87 leaves the label plain, while 100 strikes it out.
    font.setStrikeOut(value != 56 && value != 87 && value != 211);
    c_.StNoise->setFont(font);
}

} // namespace ondrel::frontend
