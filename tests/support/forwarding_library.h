#pragma once
// A driver library that hands every call to another one: tests derive from it and override only the
// calls they watch or bend (a count of reads, a stop in the middle of a block). The stream calls with a
// default in d2xx::Library (readStream, streamBytesArrived) keep that default unless a test forwards them.
#include "hardware/d2xx/library.h"

#include <string>

namespace ondrel::testing {

class ForwardingLibrary : public d2xx::Library {
public:
    explicit ForwardingLibrary(d2xx::Library& inner) : inner_(inner) {}

    d2xx::Status deviceCount(uint32_t& c) override { return inner_.deviceCount(c); }
    d2xx::Status serialNumber(uint32_t i, std::string& s) override { return inner_.serialNumber(i, s); }
    d2xx::Status description(uint32_t i, std::string& s) override { return inner_.description(i, s); }
    d2xx::Status createDeviceInfoList(uint32_t& c) override { return inner_.createDeviceInfoList(c); }
    d2xx::Status deviceInfoDetail(uint32_t i, d2xx::DeviceDetail& d) override { return inner_.deviceInfoDetail(i, d); }
    d2xx::Status open(uint32_t i, d2xx::Handle& h) override { return inner_.open(i, h); }
    d2xx::Status close(d2xx::Handle h) override { return inner_.close(h); }
    d2xx::Status read(d2xx::Handle h, uint8_t* b, uint32_t n, uint32_t& got) override { return inner_.read(h, b, n, got); }
    d2xx::Status write(d2xx::Handle h, const uint8_t* b, uint32_t n, uint32_t& w) override
    {
        return inner_.write(h, b, n, w);
    }
    d2xx::Status resetDevice(d2xx::Handle h) override { return inner_.resetDevice(h); }
    d2xx::Status purge(d2xx::Handle h, uint32_t m) override { return inner_.purge(h, m); }
    d2xx::Status setTimeouts(d2xx::Handle h, uint32_t r, uint32_t w) override { return inner_.setTimeouts(h, r, w); }
    d2xx::Status queueStatus(d2xx::Handle h, uint32_t& b) override { return inner_.queueStatus(h, b); }
    d2xx::Status stopInTask(d2xx::Handle h) override { return inner_.stopInTask(h); }
    d2xx::Status restartInTask(d2xx::Handle h) override { return inner_.restartInTask(h); }
    d2xx::Status setLatencyTimer(d2xx::Handle h, uint8_t ms) override { return inner_.setLatencyTimer(h, ms); }
    d2xx::Status setBitMode(d2xx::Handle h, uint8_t m, uint8_t mode) override { return inner_.setBitMode(h, m, mode); }
    d2xx::Status setUsbParameters(d2xx::Handle h, uint32_t i, uint32_t o) override
    {
        return inner_.setUsbParameters(h, i, o);
    }
    d2xx::Status driverVersion(d2xx::Handle h, uint32_t& v) override { return inner_.driverVersion(h, v); }
    d2xx::Status libraryVersion(uint32_t& v) override { return inner_.libraryVersion(v); }
    d2xx::Status eepromUserAreaSize(d2xx::Handle h, uint32_t& s) override { return inner_.eepromUserAreaSize(h, s); }
    d2xx::Status eepromUserAreaRead(d2xx::Handle h, uint8_t* b, uint32_t n, uint32_t& g) override
    {
        return inner_.eepromUserAreaRead(h, b, n, g);
    }

protected:
    d2xx::Library& inner_;
};

} // namespace ondrel::testing
