#pragma once
// The bridge driver library as the hardware layer sees it: one call per driver operation, each returning
// a status (0 = success, 1..17 the driver's failure codes). Two back-ends implement it: libftdi for a real
// board and the simulated board.
#include <cstdint>
#include <memory>
#include <string>

namespace ondrel::d2xx {

using Status = uint32_t;
using Handle = uint32_t; // 0 = no handle

namespace status {
inline constexpr Status ok = 0;
inline constexpr Status invalidHandle = 1;
inline constexpr Status deviceNotFound = 2;
inline constexpr Status deviceNotOpened = 3;
inline constexpr Status ioError = 4;
inline constexpr Status insufficientResources = 5;
inline constexpr Status invalidParameter = 6;
inline constexpr Status invalidBaudRate = 7;
inline constexpr Status notOpenedForErase = 8;
inline constexpr Status notOpenedForWrite = 9;
inline constexpr Status failedToWrite = 10;
inline constexpr Status eepromReadFailed = 11;
inline constexpr Status eepromWriteFailed = 12;
inline constexpr Status eepromEraseFailed = 13;
inline constexpr Status eepromNotPresent = 14;
inline constexpr Status eepromNotProgrammed = 15;
inline constexpr Status invalidArgs = 16;
inline constexpr Status otherError = 17;
} // namespace status

// Purge masks.
inline constexpr uint32_t purgeRx = 1;
inline constexpr uint32_t purgeTx = 2;

// Bit modes.
inline constexpr uint8_t bitModeReset = 0x00;
inline constexpr uint8_t bitModeMpsse = 0x02;

// One device of the device list.
struct DeviceDetail {
    uint32_t flags = 0;
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t locId = 0;
    std::string serial;      // at most 15 characters
    std::string description; // at most 63 characters
    Handle handle = 0;       // non-zero only for a channel this process has open
};

inline constexpr uint32_t deviceTypeFt2232h = 6;

// What the program's receive ring of a stream channel holds: half a second of the chip's top FIFO rate
// (about 8 MB/s), so that a reader held up by a lock, the disk or the scheduler loses nothing meanwhile.
inline constexpr uint32_t streamRingBytes = 4u << 20;

// A read of a stream channel that must wait for its bytes sleeps at least this long at a time (unless
// its time-out comes first): however fast the stream, the reader then wakes at most a few hundred times
// a second and takes what came meanwhile in one go, for at most this much more delay.
inline constexpr int64_t streamWaitMicros = 2000;

// Bytes lost from a stream channel before the program could read them, just before the bytes of a read.
struct StreamGap {
    uint64_t bytes = 0;     // 0: the bytes follow on from those of the previous read
    bool estimated = false; // reckoned from the time no transfer waited on the chip and the stream's rate
};

class Library {
public:
    virtual ~Library() = default;

    // Device list. Each channel of a multi-channel bridge is one device.
    virtual Status deviceCount(uint32_t& count) = 0;
    virtual Status serialNumber(uint32_t index, std::string& serial) = 0;
    virtual Status description(uint32_t index, std::string& description) = 0;
    virtual Status createDeviceInfoList(uint32_t& count) = 0;
    virtual Status deviceInfoDetail(uint32_t index, DeviceDetail& detail) = 0;

    virtual Status open(uint32_t index, Handle& handle) = 0;
    virtual Status close(Handle handle) = 0;

    // Reads up to n bytes; waits at most the read time-out for them (0 = return what is there).
    virtual Status read(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) = 0;
    virtual Status write(Handle handle, const uint8_t* buffer, uint32_t n, uint32_t& written) = 0;
    // A read of a stream channel that never runs across bytes the driver knows were lost: it ends before
    // them, and the next read says how many there were in `gap`. A back-end that loses nothing it could
    // know of reads as read() does.
    virtual Status readStream(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got, StreamGap& gap)
    {
        gap = {};
        return read(handle, buffer, n, got);
    }

    // A running total of the bytes that have reached a stream channel from the chip since it was opened,
    // read or not (those its receive ring had no room for too): what says that the stream flows while
    // the program is not reading it. `counted` false: the channel takes bytes off the chip only as they
    // are read, so the reads' own count is all there is. Callable from any thread; it never waits for a
    // read under way.
    virtual Status streamBytesArrived(Handle handle, uint64_t& bytes, bool& counted)
    {
        (void)handle;
        bytes = 0;
        counted = false;
        return status::ok;
    }

    virtual Status resetDevice(Handle handle) = 0;
    virtual Status purge(Handle handle, uint32_t mask) = 0;
    virtual Status setTimeouts(Handle handle, uint32_t readMs, uint32_t writeMs) = 0;
    virtual Status queueStatus(Handle handle, uint32_t& bytes) = 0;
    virtual Status stopInTask(Handle handle) = 0;
    virtual Status restartInTask(Handle handle) = 0;
    virtual Status setLatencyTimer(Handle handle, uint8_t ms) = 0;
    virtual Status setBitMode(Handle handle, uint8_t mask, uint8_t mode) = 0;
    virtual Status setUsbParameters(Handle handle, uint32_t inSize, uint32_t outSize) = 0;

    // Versions as 0x00MMmmbb (major, minor, build).
    virtual Status driverVersion(Handle handle, uint32_t& version) = 0;
    virtual Status libraryVersion(uint32_t& version) = 0;

    // EEPROM user area.
    virtual Status eepromUserAreaSize(Handle handle, uint32_t& size) = 0;
    virtual Status eepromUserAreaRead(Handle handle, uint8_t* buffer, uint32_t n, uint32_t& got) = 0;
};

} // namespace ondrel::d2xx
