#pragma once
// The bench window's device scan: it lists the bridge devices, pairs the channels of one chip by their
// serial numbers and takes devices for the four roles by their descriptions, opening them through the
// window's open handlers; then it checks the driver version.
#include "bench_io.h"
#include "bench_state.h"
#include "channel_buttons.h"

#include "hardware/bench/d2xx_unit_4devices.h"

#include <cstdint>
#include <string>

namespace ondrel::rendaxtest {

// The role's device is on the same chip as the one with `serial`, or no device has been used for the
// role yet.
bool PairedWith(const DeviceRole& role, const std::string& serial);

class DeviceScan {
public:
    DeviceScan(hw::D2XXUnit4devices& devices, BenchState& state, ChannelButtons& buttons, const BenchIo& io)
        : devices_(devices), state_(state), buttons_(buttons), io_(io)
    {
    }

    // The device count, each device with the role rules, then the driver version and the lines that
    // name a missing chip.
    void Scan();

private:
    void ScanDevice(uint32_t index);
    // Records the index, opens the device unless its role's device is open, and lists its handle.
    void Take(DeviceRole& role, uint32_t index, void (ChannelButtons::*open)(), bool isOpen);
    void TakeAsA(uint32_t index, const std::string& description);
    // The lines after taking A or B: used with its handle (the role keeps the serial), or not used.
    void ReportTaken(DeviceRole& role, const std::string& serial);
    void CheckDriverAndChips();

    hw::D2XXUnit4devices& devices_;
    BenchState& state_;
    ChannelButtons& buttons_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
