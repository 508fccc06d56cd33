#include "bench_exit.h"

#include "hardware/gpio.h"
#include "hardware/stop_request.h"

#include <QPushButton>
#include <QTimer>

namespace ondrel::rendaxtest {

namespace {
constexpr uint8_t lnbBOff = 0x01; // the requested byte of "0 V": upper nibble 0
}

void BenchExit::BtnQuitClick()
{
    if (done_)
        return;
    done_ = true;
    // The exit steps reach the board also after a signal ended the action under way.
    hw::BeginExitSteps();
    c_.Timer1->stop();
    if (state_.DeviceBPresent && c_.TestNIMBtn->isEnabled() && c_.BtnCloseA->isEnabled())
        (void)nimTest_.FT2232H_ResetSTV0910();
    SwitchLinesOff();
    CloseOpenedDevices();
    io_.terminate();
}

void BenchExit::FatalStop(const std::string& message)
{
    io_.message(message);
    BtnQuitClick();
}

void BenchExit::SwitchLinesOff()
{
    // Whatever the tests left on, the board is not left powering an LNB or sending a tone up its cable.
    if (!devices_.DeviceOpenA || !state_.MasterStarted)
        return;
    lines_.TonesOff();
    (void)i2c_.master.gpio.SetHighGpioBits(hw::Gpio::LnbOff, false, true);
    uint8_t off = lnbBOff;
    (void)i2c_.SetLowGpioHighNibble(off);
}

void BenchExit::CloseOpenedDevices()
{
    if (c_.BtnCloseA->isEnabled())
        buttons_.BtnCloseAClick();
    if (state_.HoldsB) {
        // The window's own open, or the timer's.
        if (c_.BtnCloseB->isEnabled()) {
            buttons_.BtnCloseBClick();
        } else {
            (void)devices_.CloseDeviceB();
            state_.HoldsB = false;
        }
    }
    if (c_.BtnCloseC->isEnabled())
        buttons_.BtnCloseCClick();
    if (c_.BtnCloseD->isEnabled())
        buttons_.BtnCloseDClick();
}

} // namespace ondrel::rendaxtest
