#pragma once
// The front-end steps of the hardware check: the demodulator search at 0xD0, 0xD2, 0xD4 and 0xD6 with
// its write test, the demodulator's initial sequence (the checker's variant), the tuner and LNA probes
// and the tuner's initialisation by module kind.
#include "check_controls.h"
#include "check_io.h"
#include "check_state.h"

#include "hardware/demod.h"
#include "hardware/i2c_master.h"

namespace ondrel::ondrelcheck {

class FrontEndCheck {
public:
    FrontEndCheck(hw::I2cMaster& master, hw::Demod& demod, CheckState& state, FrmMainControls& controls,
                  const CheckIo& io)
        : master_(master), demod_(demod), state_(state), c_(controls), io_(io)
    {
    }

    // Sets NimKind, DemodI2cAddress, DemodPathOffset and DemodCrystal; true when a demodulator answered
    // and the write test passed.
    bool DetectDemodulateur();
    // The module's name from NimKind (lamp Led4 and NimNameTxt).
    void ShowModule();
    void InitDemod();
    void DetectSynthetiseur();
    void detectLNA();
    // The tuner's initialisation by NimKind (Led5 and NimNameTxt).
    void InitTuners();

private:
    // Reads the identity register at `address`: the value, or 0 after a failed read (`read` false).
    uint8_t Identity(uint8_t address, bool& read);
    void TakeDemod(uint8_t address, uint8_t kind, uint32_t crystal, uint16_t pathOffset);
    bool WriteTest(bool found);

    hw::I2cMaster& master_;
    hw::Demod& demod_;
    CheckState& state_;
    FrmMainControls& c_;
    const CheckIo& io_;
};

} // namespace ondrel::ondrelcheck
