#pragma once
// The bridge's two channels as the program uses them: device A (MPSSE I2C master and GPIO) and device B
// (transport-stream FIFO). One routine per driver operation; each returns the driver's status (or a byte
// count) and reports a failure through ReportDeviceError.
#include "d2xx/library.h"
#include "hardware/device_loss.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace ondrel::hw {

// The layer's record of one listed device.
struct FT_Device_Info_Node {
    uint32_t Flags = 0;
    uint32_t DeviceType = 0;
    uint32_t ID = 0;
    uint32_t LocID = 0;
    std::array<char, 16> SerialNumber{};
    std::array<char, 64> Description{};
    d2xx::Handle DeviceHandle = 0;
};

// Text of a failure: the operation followed by the suffix of its status.
std::string DeviceErrorText(const std::string& operation, d2xx::Status status);

class BridgeDevices {
public:
    static constexpr int32_t TsBlockSize = 1316;
    static constexpr uint32_t ReadBufferASize = 1024;
    static constexpr uint32_t EepromUserAreaBytes = 150;

    // `showMessage` puts up a modal message on the main thread; `log` takes failures reported from any
    // other thread. The thread that constructs the object is the main thread.
    BridgeDevices(d2xx::Library& library, std::function<void(const std::string&)> showMessage,
                  std::function<void(const std::string&)> log);

    d2xx::Library& library() { return library_; }

    // Device list.
    d2xx::Status GetFTDeviceCount();
    d2xx::Status GetFTDeviceSerialNo(uint32_t index);
    d2xx::Status GetFTDeviceDescription(uint32_t index);
    d2xx::Status CreateDeviceInfoList();
    d2xx::Status GetDeviceInfoDetail(uint32_t index);

    // Open and close.
    d2xx::Status OpenDeviceA(uint32_t index);
    d2xx::Status OpenDeviceB(uint32_t index);
    d2xx::Status CloseDeviceA();
    d2xx::Status CloseDeviceB();
    void CloseDeviceAIfOpen();
    void CloseDeviceBIfOpen();

    // Data. Reads return the count read; a request larger than the receive buffer is cut to its size.
    uint32_t ReadDeviceA(uint32_t n);
    uint32_t ReadDeviceB(uint32_t n);
    uint32_t WriteDeviceA(const uint8_t* bytes, uint32_t n);

    d2xx::Status ResetDeviceA();
    d2xx::Status PurgeRxA();
    d2xx::Status PurgeRxB();
    d2xx::Status PurgeTxA();
    d2xx::Status PurgeTxB();
    d2xx::Status SetTimeoutsA(uint32_t readMs, uint32_t writeMs);
    d2xx::Status SetTimeoutsB(uint32_t readMs, uint32_t writeMs);
    d2xx::Status GetQueueStatusA();
    d2xx::Status GetQueueStatusB();
    // The running total of the bytes that reached device B from the chip, read or not (d2xx::Library::
    // streamBytesArrived); any thread, never reported (the reader reports device B's failures).
    d2xx::Status StreamBytesArrivedB(uint64_t& bytes, bool& counted);
    d2xx::Status StopInTaskB();
    d2xx::Status RestartInTaskB();
    d2xx::Status GetDriverVersion(uint32_t& version);
    d2xx::Status GetLibraryVersion(uint32_t& version);
    d2xx::Status ReadEepromUserArea();
    d2xx::Status GetEepromUserAreaSize();
    d2xx::Status SetLatencyTimerA(uint8_t ms);
    d2xx::Status SetLatencyTimerB(uint8_t ms);
    d2xx::Status SetBitModeA(uint8_t mask, uint8_t mode);
    d2xx::Status SetUsbParametersA(uint32_t inSize, uint32_t outSize);

    // Does nothing for status 0 or while ShowDeviceErrors is off; otherwise shows the failure text on the
    // main thread and logs it from any other thread.
    void ReportDeviceError(const char* operation, d2xx::Status status);

    // Unit state.
    d2xx::Handle DeviceHandleA = 0;
    d2xx::Handle DeviceHandleB = 0;
    std::atomic<bool> DeviceOpenA{false};
    std::atomic<bool> DeviceOpenB{false};
    std::atomic<bool> ShowDeviceErrors{true};
    uint32_t DeviceCount = 0;
    std::string DeviceText;
    FT_Device_Info_Node DeviceInfo;
    uint32_t QueueBytesA = 0;
    std::atomic<uint32_t> QueueBytesB{0};
    std::array<uint8_t, ReadBufferASize> ReadBufferA{};
    std::array<uint8_t, TsBlockSize> ReadBufferB{};
    // Bytes the driver knows were lost just before those of the last ReadDeviceB (reader thread only).
    d2xx::StreamGap GapBeforeReadB;
    std::array<uint8_t, 152> EepromUserArea{};
    uint32_t EepromUserAreaCount = 0;
    // Device A or B gone: said once, and tried at most once a second.
    DeviceLoss Loss;

protected:
    // The driver calls every device shares, reported with the given operation text.
    d2xx::Status OpenInto(uint32_t index, d2xx::Handle& handle, const char* operation);
    d2xx::Status CloseHandle(d2xx::Handle handle, const char* operation);
    // The description of device `index` into DeviceText; a failure is reported only when `report` is set.
    d2xx::Status ListDescription(uint32_t index, bool report);
    // Reports a failure of an operation on device B, and notes a device gone.
    d2xx::Status ReportedB(const char* operation, d2xx::Status status);

private:
    d2xx::Library& library_;
    std::function<void(const std::string&)> showMessage_;
    std::function<void(const std::string&)> log_;
    std::thread::id mainThread_;
};

} // namespace ondrel::hw
