/*
 * Wraps the driver library's calls for two devices, keeps their results in public members, and
 * turns failing statuses into a message box or a log entry. Device A's transfers and settings go
 * through a port made by PortA; device B's go to the library directly, and those that report do so
 * through ReportedB, which also feeds the loss record. Counts, texts and open handles stored here
 * change only on success, so an earlier value survives a failed call. The open flags are not set
 * here, only tested and cleared by the two IfOpen routines.
 */
#include "bridge_devices.h"

#include "hardware/device_port.h"

#include <algorithm>
#include <cstring>

namespace ondrel::hw {

namespace {

// The position is the status value, so status 2 gives the device-not-found text. An entry inserted
// in the middle would shift the texts of all later statuses.
constexpr const char* suffixes[] = {
    "",
    " - Invalid handle...",
    " - Device not found...",
    " - Device not opened...",
    " - General IO error...",
    " - Insufficient resources...",
    " - Invalid parameter...",
    " - Invalid baud rate...",
    " Device not opened for erase...",
    " Device not opened for write...",
    " - Failed to write...",
    " - EEPROM read failed...",
    " - EEPROM write failed...",
    " - EEPROM erase failed...",
    " - EEPROM not present...",
    " - EEPROM not programmed...",
    " - Invalid arguments...",
    " - Other error ...",
};

// Cuts the text to N - 1 characters so that the zero fill leaves a terminator: a 20-character
// serial keeps 15 in the 16-byte field.
template <size_t N>
void copyText(std::array<char, N>& to, const std::string& from)
{
    to.fill(0);
    std::memcpy(to.data(), from.data(), std::min(from.size(), N - 1));
}

} // namespace

std::string DeviceErrorText(const std::string& operation, d2xx::Status status)
{
    // The table has 18 entries, so a status of 25 takes the numeric form and ends in "Unknown
    // error (25)...".
    if (status < std::size(suffixes))
        return operation + suffixes[status];
    return operation + " - Unknown error (" + std::to_string(status) + ")...";
}

BridgeDevices::BridgeDevices(d2xx::Library& library, std::function<void(const std::string&)> showMessage,
                             std::function<void(const std::string&)> log)
    : library_(library), showMessage_(std::move(showMessage)), log_(std::move(log)),
      mainThread_(std::this_thread::get_id())
{
}

void BridgeDevices::ReportDeviceError(const char* operation, d2xx::Status status)
{
    // Relaxed order is enough because the flag guards no other data.
    if (status == d2xx::status::ok || !ShowDeviceErrors.load(std::memory_order_relaxed))
        return;
    const std::string text = DeviceErrorText(operation, status);
    // A modal message belongs to the thread that built the object, so a reader thread's failure
    // goes to the log and does not block on a box.
    if (std::this_thread::get_id() == mainThread_) {
        if (showMessage_)
            showMessage_(text);
    } else if (log_) {
        log_(text);
    }
}

d2xx::Status BridgeDevices::ReportedB(const char* operation, d2xx::Status status)
{
    // A zero handle means no open of B has stored one yet, so the status says nothing about a
    // device going away. Successes are passed on as well as failures.
    if (DeviceHandleB != 0)
        Loss.Note('B', status);
    ReportDeviceError(operation, status);
    return status;
}

d2xx::Status BridgeDevices::GetFTDeviceCount()
{
    uint32_t count = 0;
    const d2xx::Status st = library_.deviceCount(count);
    if (st == d2xx::status::ok)
        DeviceCount = count;
    ReportDeviceError("GetFTDeviceCount", st);
    return st;
}

d2xx::Status BridgeDevices::GetFTDeviceSerialNo(uint32_t index)
{
    std::string text;
    const d2xx::Status st = library_.serialNumber(index, text);
    // DeviceText also receives descriptions, so the next successful list call of either kind
    // overwrites this one. A string needs no room for a terminator and keeps all 16 characters.
    if (st == d2xx::status::ok)
        DeviceText = text.substr(0, 16);
    ReportDeviceError("GetFTDeviceSerialNo", st);
    return st;
}

d2xx::Status BridgeDevices::GetFTDeviceDescription(uint32_t index) { return ListDescription(index, true); }

d2xx::Status BridgeDevices::ListDescription(uint32_t index, bool report)
{
    std::string text;
    const d2xx::Status st = library_.description(index, text);
    if (st == d2xx::status::ok)
        DeviceText = text.substr(0, 64);
    if (report)
        ReportDeviceError("GetFTDeviceDescription", st);
    return st;
}

d2xx::Status BridgeDevices::CreateDeviceInfoList()
{
    uint32_t count = 0;
    const d2xx::Status st = library_.createDeviceInfoList(count);
    if (st == d2xx::status::ok)
        DeviceCount = count;
    ReportDeviceError("FT_CreateDeviceInfoList", st);
    return st;
}

d2xx::Status BridgeDevices::GetDeviceInfoDetail(uint32_t index)
{
    // Cleared before the call, so a failure leaves an empty record and not the previous device's
    // data.
    DeviceInfo = {};
    d2xx::DeviceDetail detail;
    const d2xx::Status st = library_.deviceInfoDetail(index, detail);
    if (st == d2xx::status::ok) {
        DeviceInfo.Flags = detail.flags;
        DeviceInfo.DeviceType = detail.type;
        DeviceInfo.ID = detail.id;
        DeviceInfo.LocID = detail.locId;
        copyText(DeviceInfo.SerialNumber, detail.serial);
        copyText(DeviceInfo.Description, detail.description);
        DeviceInfo.DeviceHandle = detail.handle;
    }
    ReportDeviceError("FT_GetDeviceInfoListDetail", st);
    return st;
}

d2xx::Status BridgeDevices::OpenInto(uint32_t index, d2xx::Handle& handle, const char* operation)
{
    // The driver fills a local, so a failed open leaves the caller's handle as it was.
    d2xx::Handle h = 0;
    const d2xx::Status st = library_.open(index, h);
    if (st == d2xx::status::ok)
        handle = h;
    ReportDeviceError(operation, st);
    return st;
}

// The handle comes by value, so the member it was read from keeps its old number after the close.
// Whether a device is open must be taken from its open flag, not from a nonzero handle.
d2xx::Status BridgeDevices::CloseHandle(d2xx::Handle handle, const char* operation)
{
    const d2xx::Status st = library_.close(handle);
    ReportDeviceError(operation, st);
    return st;
}

d2xx::Status BridgeDevices::OpenDeviceA(uint32_t index)
{
    const d2xx::Status st = OpenInto(index, DeviceHandleA, "FT_OpenA");
    // Loss hears only of opens that succeeded. OpenInto does not tell it, so a device opened
    // through OpenInto alone stays out of the loss record.
    if (st == d2xx::status::ok)
        Loss.Opened('A');
    return st;
}

d2xx::Status BridgeDevices::OpenDeviceB(uint32_t index)
{
    const d2xx::Status st = OpenInto(index, DeviceHandleB, "FT_OpenB");
    if (st == d2xx::status::ok)
        Loss.Opened('B');
    return st;
}
d2xx::Status BridgeDevices::CloseDeviceA() { return CloseHandle(DeviceHandleA, "FT_CloseA"); }
d2xx::Status BridgeDevices::CloseDeviceB() { return CloseHandle(DeviceHandleB, "FT_CloseB"); }

void BridgeDevices::CloseDeviceAIfOpen()
{
    if (DeviceOpenA.load())
        CloseDeviceA();
    // Cleared whatever the close returned, so a repeated call does not close the same handle
    // again.
    DeviceOpenA = false;
}

void BridgeDevices::CloseDeviceBIfOpen()
{
    if (DeviceOpenB.load())
        CloseDeviceB();
    DeviceOpenB = false;
}

uint32_t BridgeDevices::ReadDeviceA(uint32_t n) { return PortA(*this).Read(n); }

uint32_t BridgeDevices::ReadDeviceB(uint32_t n)
{
    uint32_t got = 0;
    const d2xx::Status st =
        library_.readStream(DeviceHandleB, ReadBufferB.data(), std::min<uint32_t>(n, TsBlockSize), got, GapBeforeReadB);
    // The caller gets only the count; a failure shows up through the report and Loss.
    ReportedB("FT_Read B", st);
    return got;
}

uint32_t BridgeDevices::WriteDeviceA(const uint8_t* bytes, uint32_t n) { return PortA(*this).Write(bytes, n); }

d2xx::Status BridgeDevices::ResetDeviceA() { return PortA(*this).Reset(); }

d2xx::Status BridgeDevices::PurgeRxA() { return PortA(*this).PurgeRx(); }

d2xx::Status BridgeDevices::PurgeRxB()
{
    const d2xx::Status st = library_.purge(DeviceHandleB, d2xx::purgeRx);
    ReportedB("FT_Purge RX B", st);
    return st;
}

d2xx::Status BridgeDevices::PurgeTxA() { return PortA(*this).PurgeTx(); }

d2xx::Status BridgeDevices::PurgeTxB()
{
    const d2xx::Status st = library_.purge(DeviceHandleB, d2xx::purgeTx);
    ReportedB("FT_Purge TX B", st);
    return st;
}

d2xx::Status BridgeDevices::SetTimeoutsA(uint32_t readMs, uint32_t writeMs)
{
    return PortA(*this).SetTimeouts(readMs, writeMs);
}

d2xx::Status BridgeDevices::SetTimeoutsB(uint32_t readMs, uint32_t writeMs)
{
    const d2xx::Status st = library_.setTimeouts(DeviceHandleB, readMs, writeMs);
    ReportedB("FT_SetTimeouts B", st);
    return st;
}

d2xx::Status BridgeDevices::GetQueueStatusA() { return PortA(*this).GetQueueStatus(); }

d2xx::Status BridgeDevices::GetQueueStatusB()
{
    uint32_t bytes = 0;
    const d2xx::Status st = library_.queueStatus(DeviceHandleB, bytes);
    // A failed query keeps the earlier count. The number stands alone, so readers need no ordering
    // with other data.
    if (st == d2xx::status::ok)
        QueueBytesB.store(bytes, std::memory_order_relaxed);
    ReportedB("FT_GetQueueStatus B", st);
    return st;
}

d2xx::Status BridgeDevices::StreamBytesArrivedB(uint64_t& bytes, bool& counted)
{
    // Both results go to the caller's own variables, and neither Loss nor a result member is
    // touched, which is what lets threads other than the reader call it.
    return library_.streamBytesArrived(DeviceHandleB, bytes, counted);
}

d2xx::Status BridgeDevices::StopInTaskB()
{
    // Pauses the driver's USB read requests on B. They stay paused until RestartInTaskB, so each
    // stop needs a matching restart for data to flow again.
    const d2xx::Status st = library_.stopInTask(DeviceHandleB);
    ReportedB("FT_StopInTask B", st);
    return st;
}

d2xx::Status BridgeDevices::RestartInTaskB()
{
    const d2xx::Status st = library_.restartInTask(DeviceHandleB);
    ReportedB("FT_RestartInTask B", st);
    return st;
}

d2xx::Status BridgeDevices::GetDriverVersion(uint32_t& version)
{
    // The driver is asked through device A's handle, so A must have been opened; the library
    // version below needs no handle.
    const d2xx::Status st = library_.driverVersion(DeviceHandleA, version);
    ReportDeviceError("FT_GetDriverVersion", st);
    return st;
}

d2xx::Status BridgeDevices::GetLibraryVersion(uint32_t& version)
{
    const d2xx::Status st = library_.libraryVersion(version);
    ReportDeviceError("FT_GetLibraryVersion", st);
    return st;
}

d2xx::Status BridgeDevices::ReadEepromUserArea()
{
    uint32_t got = 0;
    // Offers the driver 150 bytes of the 152-byte array, and the count is capped at the same 150.
    const d2xx::Status st = library_.eepromUserAreaRead(DeviceHandleA, EepromUserArea.data(), EepromUserAreaBytes, got);
    if (st == d2xx::status::ok)
        EepromUserAreaCount = std::min<uint32_t>(got, EepromUserAreaBytes);
    ReportDeviceError("FT_EE_UARead ", st);
    return st;
}

d2xx::Status BridgeDevices::GetEepromUserAreaSize()
{
    uint32_t size = 0;
    const d2xx::Status st = library_.eepromUserAreaSize(DeviceHandleA, size);
    // Shares its member with ReadEepromUserArea: after this call the count is the size of the
    // area, not the number of bytes held in EepromUserArea.
    if (st == d2xx::status::ok)
        EepromUserAreaCount = size;
    ReportDeviceError("FT_EE_UASize ", st);
    return st;
}

d2xx::Status BridgeDevices::SetLatencyTimerA(uint8_t ms) { return PortA(*this).SetLatencyTimer(ms); }

d2xx::Status BridgeDevices::SetLatencyTimerB(uint8_t ms)
{
    // The chip sends a partly filled packet once this time has run out, so a larger value gives
    // fuller packets but later data.
    const d2xx::Status st = library_.setLatencyTimer(DeviceHandleB, ms);
    ReportedB("FT_SetLatencyTimer B", st);
    return st;
}

d2xx::Status BridgeDevices::SetBitModeA(uint8_t mask, uint8_t mode) { return PortA(*this).SetBitMode(mask, mode); }

d2xx::Status BridgeDevices::SetUsbParametersA(uint32_t inSize, uint32_t outSize)
{
    return PortA(*this).SetUsbParameters(inSize, outSize);
}

} // namespace ondrel::hw
