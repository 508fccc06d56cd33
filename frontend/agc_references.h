#pragma once
// The AGC settings the measurements are calibrated for: the AGC1 output mode (push-pull), the AGC1
// reference and the AGC2 reference. Each setter writes its register from its hidden control and reads
// it back with its getter; the AGC2 reference read back is what the C/N and gain conversions take
// (Agc2Reference), sets the constellation scale and strikes the C/N label out for a reference the
// conversions are not calibrated for (other than 56, 87 and 211). The getters fill their bars under the
// display guard: a read-back shows what the chip holds and never writes it again. Main thread only.
#include "frontend/display_guard.h"
#include "frontend/measurement_controls.h"
#include "frontend/search_controls.h"

#include "hardware/demod.h"
#include "receiver/receiver_state.h"

namespace ondrel::frontend {

class AgcReferences {
public:
    // Binds AGC1RefBar's change to its setter; AGC2RefBar's change reaches setSTV0903AGC2Ref through the
    // window.
    AgcReferences(hw::Demod& demod, receiver::ReceiverState& state, MeasurementControls& controls,
                  SearchControls& search, DisplayGuard& guard);
    ~AgcReferences();
    AgcReferences(const AgcReferences&) = delete;
    AgcReferences& operator=(const AgcReferences&) = delete;

    // Start-up's tuner set-up by kind: the push-pull box (kind 1 "+1.2dB"; kind 3 checked, "+3dB") and
    // the AGC1 reference (44 on the single-path modules, 88 on the STV0910 ones), whose change writes it.
    void SetUpForKind();

    void setSTV0903AGC1PushPull(); // no register on the STV0910 modules: nothing is written there
    // The setters do nothing while a display fills the controls.
    void setSTV0903AGC1REf();      // AGC1RefBar's change
    void getSTV0903AGC1Ref();
    void setSTV0903AGC2Ref();      // AGC2RefBar's change
    void getSTV0903AGC2Ref();

private:
    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    MeasurementControls& c_;
    SearchControls& search_;
    DisplayGuard& guard_;
};

} // namespace ondrel::frontend
