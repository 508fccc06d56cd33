/*
 * Carries out driver operations for one bridge device through pointers into state that
 * BridgeDevices holds. Each operation first checks for a requested stop, then calls the library
 * with the handle as it is at that moment and passes the status through Reported, which feeds
 * device A's loss tracking and the error report. Most operations return that status; Read and
 * Write return a byte count instead.
 */
#include "device_port.h"

#include "hardware/stop_request.h"

#include <algorithm>

namespace ondrel::hw {

namespace {
// Filled by position, so the order must follow the members of DevicePortTexts.
constexpr DevicePortTexts textsA{
    "FT_Read A",           "FT_Write A",      "FT_ResetDeviceA",      "FT_Purge RX A",         "FT_Purge TX A",
    "FT_SetTimeouts A",    "FT_GetQueueStatus A", "FT_SetLatencyTimer A", "FT_SetBitMode A",   "FT_SetUSBParameters A",
};
// While a stop is requested on the calling thread (hardware/stop_request.h) every operation of a port fails
// at once with this status: it does not reach the driver, and is neither reported nor noted as a loss of
// the device, which is fine.
constexpr d2xx::Status stoppedStatus = d2xx::status::otherError;
} // namespace

// The port keeps pointers into devices, which must therefore outlive it.
DevicePort PortA(BridgeDevices& devices)
{
    return DevicePort(devices, devices.DeviceHandleA, devices.DeviceOpenA, devices.QueueBytesA, devices.ReadBufferA,
                      textsA);
}

// Successes have to pass through here too, since an ok status is what ends a loss in
// DeviceLoss::Note.
d2xx::Status DevicePort::Reported(const char* operation, d2xx::Status status) const
{
    if (IsDeviceA())
        devices_->Loss.Note('A', status);
    devices_->ReportDeviceError(operation, status);
    return status;
}

d2xx::Status DevicePort::Reset() const
{
    if (StopRequested())
        return stoppedStatus;
    return Reported(texts_->reset, devices_->library().resetDevice(*handle_));
}

d2xx::Status DevicePort::PurgeRx() const
{
    if (StopRequested())
        return stoppedStatus;
    return Reported(texts_->purgeRx, devices_->library().purge(*handle_, d2xx::purgeRx));
}

d2xx::Status DevicePort::PurgeTx() const
{
    if (StopRequested())
        return stoppedStatus;
    return Reported(texts_->purgeTx, devices_->library().purge(*handle_, d2xx::purgeTx));
}

d2xx::Status DevicePort::SetTimeouts(uint32_t readMs, uint32_t writeMs) const
{
    if (StopRequested())
        return stoppedStatus;
    return Reported(texts_->timeouts, devices_->library().setTimeouts(*handle_, readMs, writeMs));
}

d2xx::Status DevicePort::SetUsbParameters(uint32_t inSize, uint32_t outSize) const
{
    if (StopRequested())
        return stoppedStatus;
    return Reported(texts_->usbParameters, devices_->library().setUsbParameters(*handle_, inSize, outSize));
}

d2xx::Status DevicePort::SetLatencyTimer(uint8_t ms) const
{
    if (StopRequested())
        return stoppedStatus;
    return Reported(texts_->latency, devices_->library().setLatencyTimer(*handle_, ms));
}

d2xx::Status DevicePort::SetBitMode(uint8_t mask, uint8_t mode) const
{
    if (StopRequested())
        return stoppedStatus;
    return Reported(texts_->bitMode, devices_->library().setBitMode(*handle_, mask, mode));
}

d2xx::Status DevicePort::GetQueueStatus() const
{
    if (StopRequested())
        return stoppedStatus;
    uint32_t bytes = 0;
    const d2xx::Status st = devices_->library().queueStatus(*handle_, bytes);
    // On failure the last known count stays in place.
    if (st == d2xx::status::ok)
        *queueBytes_ = bytes;
    return Reported(texts_->queueStatus, st);
}

// Zero can mean a stop, a failure or nothing received, as the status is not returned. Each read
// starts at the front of the buffer, over the bytes of the one before.
uint32_t DevicePort::Read(uint32_t n) const
{
    if (StopRequested())
        return 0;
    uint32_t got = 0;
    // With a 100-byte buffer and n of 300, 100 bytes are asked for.
    const uint32_t asked = std::min<uint32_t>(n, static_cast<uint32_t>(readBuffer_.size()));
    Reported(texts_->read, devices_->library().read(*handle_, readBuffer_.data(), asked, got));
    return got;
}

// May return less than n; the rest is not sent again here, so the caller has to compare.
uint32_t DevicePort::Write(const uint8_t* bytes, uint32_t n) const
{
    if (StopRequested())
        return 0;
    uint32_t written = 0;
    Reported(texts_->write, devices_->library().write(*handle_, bytes, n, written));
    return written;
}

} // namespace ondrel::hw
