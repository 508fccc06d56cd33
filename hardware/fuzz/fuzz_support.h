/*
 * Check ends the process at the first broken condition, and QuietLibrary plays a driver that
 * accepts everything written and has nothing to deliver. The library keeps no state, so a derived
 * class brings its own and overrides together the calls that must agree, such as queueStatus and
 * read.
 */
#pragma once
// What the fuzz targets share: the check that stops a run naming the line that failed, and a driver
// library whose every call succeeds and does nothing, for stand-ins to override what they feed.
#include "hardware/d2xx/library.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ondrel::fuzz {

// Stops the run, naming the check that failed.
inline void Check(bool condition, unsigned line = __builtin_LINE(), const char* file = __builtin_FILE())
{
    if (condition)
        return;
    // Default arguments are evaluated where the call stands, so line and file are the caller's,
    // not this header's.
    std::fprintf(stderr, "check failed: line %u of %s\n", line, file);
    std::abort();
}

class QuietLibrary : public d2xx::Library {
public:
    // The comma operator stores the result first and then yields the status, so the output is set
    // before the return.
    d2xx::Status deviceCount(uint32_t& count) override { return count = 0, d2xx::status::ok; }
    // The string is left as the caller passed it.
    d2xx::Status serialNumber(uint32_t, std::string&) override { return d2xx::status::ok; }
    d2xx::Status description(uint32_t, std::string&) override { return d2xx::status::ok; }
    // Goes through the virtual deviceCount, so overriding that one changes both counts.
    d2xx::Status createDeviceInfoList(uint32_t& count) override { return deviceCount(count); }
    d2xx::Status deviceInfoDetail(uint32_t, d2xx::DeviceDetail& detail) override { return detail = {}, d2xx::status::ok; }
    // Each open gives the same handle, so devices cannot be told apart by it.
    d2xx::Status open(uint32_t, d2xx::Handle& handle) override { return handle = 1, d2xx::status::ok; }
    d2xx::Status close(d2xx::Handle) override { return d2xx::status::ok; }
    // Success with zero bytes, the buffer untouched: callers must go by got, not by the status
    // alone.
    d2xx::Status read(d2xx::Handle, uint8_t*, uint32_t, uint32_t& got) override { return got = 0, d2xx::status::ok; }
    d2xx::Status write(d2xx::Handle, const uint8_t*, uint32_t n, uint32_t& written) override
    {
        // Reports the full length, so no caller sees a short write.
        return written = n, d2xx::status::ok;
    }
    d2xx::Status queueStatus(d2xx::Handle, uint32_t& bytes) override { return bytes = 0, d2xx::status::ok; }
    d2xx::Status purge(d2xx::Handle, uint32_t) override { return d2xx::status::ok; }
    d2xx::Status resetDevice(d2xx::Handle) override { return d2xx::status::ok; }
    d2xx::Status setTimeouts(d2xx::Handle, uint32_t, uint32_t) override { return d2xx::status::ok; }
    d2xx::Status stopInTask(d2xx::Handle) override { return d2xx::status::ok; }
    d2xx::Status restartInTask(d2xx::Handle) override { return d2xx::status::ok; }
    d2xx::Status setLatencyTimer(d2xx::Handle, uint8_t) override { return d2xx::status::ok; }
    d2xx::Status setBitMode(d2xx::Handle, uint8_t, uint8_t) override { return d2xx::status::ok; }
    d2xx::Status setUsbParameters(d2xx::Handle, uint32_t, uint32_t) override { return d2xx::status::ok; }
    d2xx::Status driverVersion(d2xx::Handle, uint32_t& version) override { return version = 0x00021216, d2xx::status::ok; }
    d2xx::Status libraryVersion(uint32_t& version) override { return version = 0x00030215, d2xx::status::ok; }
    d2xx::Status eepromUserAreaSize(d2xx::Handle, uint32_t& size) override { return size = 0, d2xx::status::ok; }
    d2xx::Status eepromUserAreaRead(d2xx::Handle, uint8_t*, uint32_t, uint32_t& got) override
    {
        return got = 0, d2xx::status::ok;
    }
};

} // namespace ondrel::fuzz
