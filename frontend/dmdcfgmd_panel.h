#pragma once
// The bit view of the demodulator's search configuration DMDCFGMD on the debug panel: eight check boxes
// that show the register's bits 7 ... 0 (DVB-S2 search, DVB-S search, -, symbol-rate scan, carrier scan,
// Doppler, upper range) and write it when one of them changes.
//
// Reading the register sets the boxes from bit 7 down; each box that changes writes the register from
// the boxes as they stand at that moment, with the demodulator stopped (DMDISTATE 0x1C) around the
// write and its search state put back after it. After a change of the register the boxes and the
// register therefore end equal, and nothing is written when they already were. Main thread only.
#include "frontend/tuning_controls.h"
#include "frontend/tuning_view.h"

#include "hardware/demod.h"

#include <QMetaObject>

#include <vector>

namespace ondrel::frontend {

class DmdcfgmdPanel {
public:
    DmdcfgmdPanel(hw::Demod& demod, TuningControls& controls, const TuningView& view);
    ~DmdcfgmdPanel();
    DmdcfgmdPanel(const DmdcfgmdPanel&) = delete;
    DmdcfgmdPanel& operator=(const DmdcfgmdPanel&) = delete;

    // readDMDCFGMDbtn: reads DMDCFGMD into DMDCFGMDtxt ("$%X") and the boxes; nothing on a failed read.
    void readDMDCFGMDbtnClick();
    // A box changed: DMDISTATE read ("failed1" and nothing else when that fails) and set to 0x1C,
    // DMDCFGMD := the boxes (read back on success, " problem writing DMDCFGMD" on failure), DMDISTATE put
    // back.
    void DMDCFGMDbitClick();

private:
    void Memo(const std::string& line) const;

    hw::Demod& demod_;
    TuningControls& c_;
    const TuningView& view_;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace ondrel::frontend
