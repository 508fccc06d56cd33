#pragma once
// The test bench's build of the bridge device layer: boards that carry two bridge chips give four
// devices. A is the master I2C channel (front end, displays, GPIO), B the second transport stream
// ("TS2"), C the aux I2C channel of the second chip and D the first transport stream ("TS1"). A and B
// keep the receiver's routines; C has A's, D only open and close, B also a reset. The open flags are set
// and cleared by the bench window's open and close handlers.
#include "hardware/bridge_devices.h"
#include "hardware/device_port.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace ondrel::hw {

class D2XXUnit4devices : public BridgeDevices {
public:
    using BridgeDevices::BridgeDevices;

    // Only returns the status: a description that cannot be read shows no message.
    d2xx::Status GetFTDeviceDescription(uint32_t index) { return ListDescription(index, false); }

    d2xx::Status OpenDeviceC(uint32_t index) { return OpenInto(index, DeviceHandleC, "FT_OpenC"); }
    d2xx::Status OpenDeviceD(uint32_t index) { return OpenInto(index, DeviceHandleD, "FT_OpenD"); }
    d2xx::Status CloseDeviceC() { return CloseHandle(DeviceHandleC, "FT_CloseC"); }
    d2xx::Status CloseDeviceD() { return CloseHandle(DeviceHandleD, "FT_CloseD"); }
    d2xx::Status ResetDeviceB();

    // Device C, as device A's routines.
    DevicePort PortC();
    uint32_t ReadDeviceC(uint32_t n) { return PortC().Read(n); }
    uint32_t WriteDeviceC(const uint8_t* bytes, uint32_t n) { return PortC().Write(bytes, n); }
    d2xx::Status ResetDeviceC() { return PortC().Reset(); }
    d2xx::Status PurgeRxC() { return PortC().PurgeRx(); }
    d2xx::Status PurgeTxC() { return PortC().PurgeTx(); }
    d2xx::Status SetTimeoutsC(uint32_t readMs, uint32_t writeMs) { return PortC().SetTimeouts(readMs, writeMs); }
    d2xx::Status GetQueueStatusC() { return PortC().GetQueueStatus(); }
    d2xx::Status SetLatencyTimerC(uint8_t ms) { return PortC().SetLatencyTimer(ms); }
    d2xx::Status SetBitModeC(uint8_t mask, uint8_t mode) { return PortC().SetBitMode(mask, mode); }
    d2xx::Status SetUsbParametersC(uint32_t inSize, uint32_t outSize) { return PortC().SetUsbParameters(inSize, outSize); }

    d2xx::Handle DeviceHandleC = 0;
    d2xx::Handle DeviceHandleD = 0;
    std::atomic<bool> DeviceOpenC{false};
    std::atomic<bool> DeviceOpenD{false};
    uint32_t QueueBytesC = 0;
    std::array<uint8_t, ReadBufferASize> ReadBufferC{};
};

} // namespace ondrel::hw
