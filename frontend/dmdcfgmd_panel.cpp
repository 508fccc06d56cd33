/*
 * Mirrors one register in eight check boxes through two methods that call each other: a click
 * writes the register and reads it back, and a read that toggles a box counts as a click. The
 * recursion ends once boxes and register agree, because setChecked on an unchanged box emits no
 * toggled signal.
 */
#include "frontend/dmdcfgmd_panel.h"

#include "frontend/expert_rules.h"

#include "hardware/demod_registers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>


namespace ondrel::frontend {

namespace reg = hw::demodreg;

namespace {

constexpr uint8_t DemodStopped = 0x1C;

} // namespace

DmdcfgmdPanel::DmdcfgmdPanel(hw::Demod& demod, TuningControls& controls, const TuningView& view)
    : demod_(demod), c_(controls), view_(view)
{
    for (QCheckBox* box : c_.DMDCFGMDchk)
        connections_.push_back(QObject::connect(box, &QCheckBox::toggled, [this](bool) { DMDCFGMDbitClick(); }));
    connections_.push_back(
        QObject::connect(c_.readDMDCFGMDbtn, &QPushButton::clicked, [this](bool) { readDMDCFGMDbtnClick(); }));
}

// The lambdas are connected without a context object, so Qt would not drop them when this panel
// goes; a later click would reach a destroyed object.
DmdcfgmdPanel::~DmdcfgmdPanel()
{
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

void DmdcfgmdPanel::Memo(const std::string& line) const
{
    if (view_.memo)
        view_.memo(line);
}

void DmdcfgmdPanel::readDMDCFGMDbtnClick()
{
    uint8_t value = 0;
    if (!demod_.ReadPath(reg::DMDCFGMD, value))
        return;
    c_.DMDCFGMDtxt->setText(QString::fromStdString(RegisterText(value)));
    for (int bit = 7; bit >= 0; --bit)
        c_.DMDCFGMDchk[static_cast<size_t>(bit)]->setChecked((value >> bit) & 1);
}

void DmdcfgmdPanel::DMDCFGMDbitClick()
{
    // A search state that could not be read is not written back: the demodulator is left as it is.
    uint8_t searchState = 0;
    if (!demod_.ReadPath(reg::DMDISTATE, searchState)) {
        Memo("failed1");
        return;
    }
    if (!demod_.WritePath(reg::DMDISTATE, DemodStopped))
        return;
    uint8_t value = 0;
    // The box index is the bit number: boxes 7 and 6 checked give 0xC0.
    for (int bit = 7; bit >= 0; --bit)
        if (c_.DMDCFGMDchk[static_cast<size_t>(bit)]->isChecked())
            value = static_cast<uint8_t>(value | (1 << bit));
    // Clicks nested in this read-back save and restore the state of the stopped demodulator. The
    // outermost call restores last, so the original search state wins.
    if (demod_.WritePath(reg::DMDCFGMD, value))
        readDMDCFGMDbtnClick();
    else
        Memo(" problem writing DMDCFGMD");
    // The last step: a failed write-back has nothing left to stop.
    (void)demod_.WritePath(reg::DMDISTATE, searchState);
}

} // namespace ondrel::frontend
