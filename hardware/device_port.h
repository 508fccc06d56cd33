#pragma once
// One bridge device as a command engine drives it: the driver operations on its handle, its open flag,
// its receive buffer and queue count, and the operation texts its failures are reported with. The
// receiver's engine runs on device A; the test bench has a second engine on device C. A port is a small
// view onto the state its device layer keeps; it owns nothing.
#include "hardware/bridge_devices.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace ondrel::hw {

// The operation texts of one device ("FT_Read A", "FT_Read C", ...).
struct DevicePortTexts {
    const char* read;
    const char* write;
    const char* reset;
    const char* purgeRx;
    const char* purgeTx;
    const char* timeouts;
    const char* queueStatus;
    const char* latency;
    const char* bitMode;
    const char* usbParameters;
};

class DevicePort {
public:
    DevicePort(BridgeDevices& devices, d2xx::Handle& handle, std::atomic<bool>& open, uint32_t& queueBytes,
               std::span<uint8_t> readBuffer, const DevicePortTexts& texts)
        : devices_(&devices), handle_(&handle), open_(&open), queueBytes_(&queueBytes), readBuffer_(readBuffer),
          texts_(&texts)
    {
    }

    BridgeDevices& devices() const { return *devices_; }
    // The device is open (set and cleared by its open and close handlers, not here).
    bool IsOpen() const { return open_->load(); }
    // This port is the receiver's device A (whose loss the devices' Loss notes).
    bool IsDeviceA() const { return handle_ == &devices_->DeviceHandleA; }

    d2xx::Status Reset() const;
    d2xx::Status PurgeRx() const;
    d2xx::Status PurgeTx() const;
    d2xx::Status SetTimeouts(uint32_t readMs, uint32_t writeMs) const;
    d2xx::Status SetUsbParameters(uint32_t inSize, uint32_t outSize) const;
    d2xx::Status SetLatencyTimer(uint8_t ms) const;
    d2xx::Status SetBitMode(uint8_t mask, uint8_t mode) const;
    // Stores the receive queue's byte count (QueueBytes) when the driver answered.
    d2xx::Status GetQueueStatus() const;
    uint32_t QueueBytes() const { return *queueBytes_; }
    // Reads into the receive buffer; a request larger than the buffer is cut to its size. Returns the
    // count read.
    uint32_t Read(uint32_t n) const;
    const uint8_t* ReadBuffer() const { return readBuffer_.data(); }
    // Returns the count written.
    uint32_t Write(const uint8_t* bytes, uint32_t n) const;

private:
    d2xx::Status Reported(const char* operation, d2xx::Status status) const;

    BridgeDevices* devices_;
    d2xx::Handle* handle_;
    std::atomic<bool>* open_;
    uint32_t* queueBytes_;
    std::span<uint8_t> readBuffer_;
    const DevicePortTexts* texts_;
};

// Device A of the receiver's layer.
DevicePort PortA(BridgeDevices& devices);

} // namespace ondrel::hw
