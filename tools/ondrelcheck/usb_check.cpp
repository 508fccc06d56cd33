/*
 * Runs the USB hardware check step by step and releases the hardware at the end. TestUSBcard goes
 * from the driver library through the channel scan and the driver version to the I2C start and the
 * front end, and stops early when FindChannels or StartI2c returns false. The steps share the open
 * flags and device count in devices_ and the indexes, handles and found marks in state_.
 * FormDestroy relies on those open flags and on HardwareReleased to decide what is left to close.
 */
#include "usb_check.h"

#include "channel_rules.h"

#include "hardware/clock.h"
#include "hardware/device_list_rules.h"
#include "hardware/stop_request.h"
#include "widgets/image_led.h"

#include <QLabel>

#include <string>

namespace ondrel::ondrelcheck {

void UsbCheck::OpenA()
{
    // The flag is only raised here; a failed open leaves it as it was, and TakeA reads it
    // afterwards to decide on the lamp.
    if (devices_.OpenDeviceA(state_.DeviceIndexA) == d2xx::status::ok)
        devices_.DeviceOpenA = true;
}

void UsbCheck::OpenB()
{
    if (devices_.OpenDeviceB(state_.DeviceIndexB) == d2xx::status::ok)
        devices_.DeviceOpenB = true;
}

void UsbCheck::FatalStop(const char* message)
{
    io_.shrinkAndHide();
    io_.message(message);
    // A zero count does not by itself prevent the closing: FormDestroy still handles a channel
    // whose open flag is set.
    devices_.DeviceCount = 0;
    io_.noMainForm();
    io_.terminate();
}

void UsbCheck::TestUSBcard()
{
    // 1.
    for (widgets::ImageLed* led : {c_.Led1, c_.Led2, c_.Led3, c_.Led4, c_.Led5})
        Red(led);
    io_.clearMemo();
    io_.repaint();
    Section(io_, "DLL detection");
    state_.HardwareReleased = true;

    // 2. The driver library.
    uint32_t version = 0;
    if (devices_.GetLibraryVersion(version) != d2xx::status::ok) {
        io_.shrinkAndHide();
        io_.message("Driver FTDI or DLL not found");
        FormDestroy();
    } else {
        io_.memo("DLL version: " + hw::FormatVersion(version));
        Green(c_.Led1);
        io_.repaint();
    }

    // 3 to 7.
    if (!FindChannels())
        return;
    CheckDriverVersion();
    if (!StartI2c())
        return;
    CheckFrontEnd();
    // 16.
    io_.repaint();
}

bool UsbCheck::FindChannels()
{
    Section(io_, WideTitle("USB channels detection"));
    devices_.GetFTDeviceCount();
    state_.ChannelAFound = false;
    state_.ChannelBFound = false;

    if (devices_.DeviceCount == 0) {
        io_.memo("No USB device");
        FatalStop("No USB device");
        return false;
    }
    io_.memo("we have found " + std::to_string(devices_.DeviceCount) + " device(s)");
    for (uint32_t i = 0; i < devices_.DeviceCount; ++i) {
        io_.memo(Rule('.', 44));
        io_.memo("device " + std::to_string(i) + ":");
        if (devices_.GetFTDeviceDescription(i) != d2xx::status::ok) {
            io_.memo("Cannot read the device name");
            continue;
        }
        const std::string description = devices_.DeviceText;
        io_.memo("device named: " + description);
        if (IsCheckerChannelA(description, devices_.DeviceOpenA))
            TakeA(i);
        // A channel A that was already open counts as found even if this device did not match;
        // channel B is marked found only in TakeB.
        if (devices_.DeviceOpenA)
            state_.ChannelAFound = true;
        if (IsCheckerChannelB(description, devices_.DeviceOpenB))
            TakeB(i);
        // From the first readable description on, FormDestroy no longer returns early and looks at
        // the open flags.
        state_.HardwareReleased = false;
    }

    if (!state_.ChannelBFound) {
        // The check goes on; the program ends once the handler returns.
        io_.message("FT2232H has bad device B parameters. use FTprog to reprogram it");
        devices_.DeviceCount = 0;
        io_.terminate();
    }
    if (!state_.ChannelAFound) {
        FatalStop("Device already used, No Handle for the device, we quit");
        return false;
    }
    return true;
}

uint32_t UsbCheck::ListedHandle(uint32_t index)
{
    // The list is rebuilt after the caller's attempt to open the channel, so that the details are
    // read from a current list.
    devices_.CreateDeviceInfoList();
    // Cleared so that a failed detail call yields 0 and not the handle of the device read before.
    devices_.DeviceInfo = {};
    devices_.GetDeviceInfoDetail(index);
    return static_cast<uint32_t>(devices_.DeviceInfo.DeviceHandle);
}

void UsbCheck::TakeA(uint32_t index)
{
    io_.memo("For I2C, we will use this device");
    // The index is stored before OpenA, which takes it from state_.
    state_.DeviceIndexA = index;
    if (!devices_.DeviceOpenA)
        OpenA();
    state_.HandleA = ListedHandle(index);
    io_.memo("Handle: " + std::to_string(state_.HandleA));
    // The lamp says the channel is open, not only that its name matched.
    if (devices_.DeviceOpenA)
        Green(c_.Led2);
}

void UsbCheck::TakeB(uint32_t index)
{
    io_.memo("For TS, we will use this device");
    // OpenB reads this index, so it has to be set first.
    state_.DeviceIndexB = index;
    if (!devices_.DeviceOpenB)
        OpenB();
    state_.HandleB = ListedHandle(index);
    io_.memo("Handle: " + std::to_string(state_.HandleB));
    if (devices_.DeviceOpenB)
        state_.ChannelBFound = true;
}

void UsbCheck::CheckDriverVersion()
{
    uint32_t version = 0;
    // An unreadable version goes on as 0 through the same display and age test.
    if (devices_.GetDriverVersion(version) != d2xx::status::ok)
        version = 0;
    io_.memo(Rule('.', 44));
    io_.memo("USB driver version: " + hw::FormatVersion(version));
    if (hw::DriverTooOld(version)) {
        io_.message("FTDI USB driver too old!");
        // This takes back the green given for the library; an old driver is reported, but the
        // check continues.
        Red(c_.Led1);
    }
    io_.repaint();
}

bool UsbCheck::StartI2c()
{
    Section(io_, WideTitle("I2C initialisation"));
    // The divisor has to be in the engine before InitMpsseI2c starts the bus.
    master_.engine.I2cClockDivisor = CheckerI2cClockDivisor;
    if (master_.engine.InitMpsseI2c()) {
        io_.memo("I2C controler INIT OK");
        Green(c_.Led3);
    } else {
        // The hardware is closed and the program ends after the handler: nothing is left to talk to.
        io_.message("I2C controler INIT NOT OK");
        btnExitClick();
        return false;
    }
    // Reset so that a count left by an earlier call is not taken for bytes waiting now; bytes
    // found here are only noted in the memo.
    devices_.QueueBytesA = 0;
    devices_.GetQueueStatusA();
    io_.memo(devices_.QueueBytesA != 0 ? "ERROR _ MPSSE should be empty" : "OK MPSSE is empty");
    (void)WaitMicroseconds(30'000);
    io_.memo("Init MPSSE I2C done!");
    io_.memo(Rule('*', 59));
    return true;
}

void UsbCheck::CheckFrontEnd()
{
    // Clears the result of an earlier run before detection; without a demodulator, the tuner steps
    // are skipped.
    state_.NimKind = 0;
    if (!frontEnd_.DetectDemodulateur())
        return;
    frontEnd_.ShowModule();
    frontEnd_.InitDemod();
    io_.memo(Rule('x', 21));
    state_.TunerI2cAddress = 0xC0;
    frontEnd_.DetectSynthetiseur();
    frontEnd_.InitTuners();
}

// May be called again: after a completed release, a second call only begins the exit steps and
// stops the playback before it returns.
void UsbCheck::FormDestroy()
{
    // The exit steps reach the board also after a signal ended the check under way.
    hw::BeginExitSteps();
    if (stopPlayback_)
        stopPlayback_();
    // Every channel still open is released, also after a stop that ended the program cleared the device
    // count; a channel that is not open is not touched (the driver would only report a bad handle).
    if (state_.HardwareReleased)
        return;
    const bool a = devices_.DeviceOpenA;
    const bool b = devices_.DeviceOpenB;
    if (!a && !b && devices_.DeviceCount == 0)
        return;
    // The reset comes before the purges and the closing because it needs channel A still open.
    // With only A open, the sequence is reset, purge of A's receive side, purge of its transmit
    // side, close.
    if (a)
        master_.gpio.PulseFrontEndReset();
    if (a)
        devices_.PurgeRxA();
    if (b)
        devices_.PurgeRxB();
    if (a)
        devices_.PurgeTxA();
    if (b)
        devices_.PurgeTxB();
    devices_.CloseDeviceAIfOpen();
    devices_.CloseDeviceBIfOpen();
    state_.HardwareReleased = true;
}

// The hardware is released before the program is told to end.
void UsbCheck::btnExitClick()
{
    FormDestroy();
    io_.terminate();
}

} // namespace ondrel::ondrelcheck
