#pragma once
// The "USB Tuner" check: the driver library, the bridge channels chosen by their descriptions and
// opened, the driver's version, the I2C master's start and the front end; and the closing of the
// hardware when the window ends.
#include "check_controls.h"
#include "check_io.h"
#include "check_state.h"
#include "front_end_check.h"

#include "hardware/bridge_devices.h"
#include "hardware/i2c_master.h"

#include <functional>

namespace ondrel::ondrelcheck {

class UsbCheck {
public:
    UsbCheck(hw::BridgeDevices& devices, hw::I2cMaster& master, FrontEndCheck& frontEnd, CheckState& state,
             FrmMainControls& controls, const CheckIo& io)
        : devices_(devices), master_(master), frontEnd_(frontEnd), state_(state), c_(controls), io_(io)
    {
    }

    // What the closing runs first: the playback's stop (the media check's).
    void SetPlaybackStop(std::function<void()> stop) { stopPlayback_ = std::move(stop); }

    void TestUSBcard();
    void OpenA();
    void OpenB();
    // FormDestroy: the playback stopped, then every open channel closed once the hardware was used.
    void FormDestroy();
    // btnExitClick: the same, then the end of the program.
    void btnExitClick();

private:
    // Steps 3 to 7; false when the check ends there.
    bool FindChannels();
    void TakeA(uint32_t index);
    void TakeB(uint32_t index);
    // The handle the driver lists for device `index` (0 when it lists none).
    uint32_t ListedHandle(uint32_t index);
    void CheckDriverVersion();
    // False when the I2C master could not start (the hardware is then closed).
    bool StartI2c();
    void CheckFrontEnd();
    // A stop that ends the program: the window shrunk and hidden, the message, no main form, the end.
    void FatalStop(const char* message);

    hw::BridgeDevices& devices_;
    hw::I2cMaster& master_;
    FrontEndCheck& frontEnd_;
    CheckState& state_;
    FrmMainControls& c_;
    const CheckIo& io_;
    std::function<void()> stopPlayback_;
};

} // namespace ondrel::ondrelcheck
