#include "device_b_watch.h"

namespace ondrel::rendaxtest {

namespace {
constexpr uint32_t deviceBTimeoutMs = 500;
}

void DeviceBWatch::Timer1Timer()
{
    devices_.ShowDeviceErrors = false;
    // Only the device the scan took as B is watched; without one there is nothing to open.
    if (state_.B.Serial.empty())
        return;
    if (!state_.DeviceBPresent) {
        ReopenB();
        return;
    }
    if (devices_.GetQueueStatusB() != d2xx::status::ok) {
        state_.DeviceBPresent = false;
        io_.enableLog(false);
    }
}

std::optional<uint32_t> DeviceBWatch::FindB()
{
    if (devices_.GetFTDeviceCount() != d2xx::status::ok)
        return std::nullopt;
    for (uint32_t i = 0; i < devices_.DeviceCount; ++i)
        if (devices_.GetFTDeviceSerialNo(i) == d2xx::status::ok && devices_.DeviceText == state_.B.Serial)
            return i;
    return std::nullopt;
}

void DeviceBWatch::ReopenB()
{
    if (state_.HoldsB) {
        (void)devices_.CloseDeviceB();
        state_.HoldsB = false;
    }
    // The list may have changed while the device was away: it is looked for by its serial number.
    const std::optional<uint32_t> index = FindB();
    if (!index)
        return;
    state_.B.DeviceIndex = *index;
    if (devices_.OpenDeviceB(*index) != d2xx::status::ok)
        return;
    state_.HoldsB = true;
    state_.DeviceBPresent = true;
    if (!state_.CaptionNoted) {
        io_.appendCaption("D2XX test -OK Device B Present ...");
        state_.CaptionNoted = true;
    }
    io_.enableLog(true);
    (void)devices_.ResetDeviceB();
    (void)devices_.SetTimeoutsB(deviceBTimeoutMs, deviceBTimeoutMs);
}

} // namespace ondrel::rendaxtest
