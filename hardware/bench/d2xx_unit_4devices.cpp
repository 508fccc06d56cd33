/*
 * Bundles device C's handle, open flag, queue count, buffer and error texts into a port, and
 * resets device B.
 */
#include "d2xx_unit_4devices.h"

namespace ondrel::hw {

namespace {
constexpr DevicePortTexts textsC{
    "FT_Read C",           "FT_Write C",      "FT_ResetDeviceC",      "FT_Purge RX C",         "FT_Purge TX C",
    "FT_SetTimeouts C",    "FT_GetQueueStatus C", "FT_SetLatencyTimer C", "FT_SetBitMode C",   "FT_SetUSBParameters C",
};
} // namespace

DevicePort D2XXUnit4devices::PortC()
{
    return DevicePort(*this, DeviceHandleC, DeviceOpenC, QueueBytesC, ReadBufferC, textsC);
}

d2xx::Status D2XXUnit4devices::ResetDeviceB()
{
    // The status goes to ReportDeviceError and not to ReportedB, so a failed reset is not noted in
    // Loss.
    const d2xx::Status st = library().resetDevice(DeviceHandleB);
    ReportDeviceError("FT_ResetDeviceB", st);
    return st;
}

} // namespace ondrel::hw
