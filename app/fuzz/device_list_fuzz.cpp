// libFuzzer target of the device description and serial number texts: any bytes as the FTDI devices on
// the bus (positions, product ids, chip releases, and the product and serial texts their descriptors
// hold), listed as the libftdi back-end lists them, then served through the driver API to start-up's
// choice of the two bridge channels (the input also says which opens fail). Checks what must hold for
// any texts: the list is ordered and its texts are cut to the driver API's sizes with the channel letter
// kept; the channel opened for I2C has a channel-A description and the stream channel a channel-B one,
// they are two different entries, and two channels with serial numbers are paired only on one chip.
#include "app/bridge_bring_up.h"
#include "hardware/d2xx/ftdi_device_list.h"

#include "hardware/fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace d2xx = ondrel::d2xx;
namespace st = ondrel::d2xx::status;

using ondrel::fuzz::Check;

// The driver API over a listing: texts as listed, opens that fail where the input says.
class ListedBus final : public ondrel::fuzz::QuietLibrary {
public:
    ListedBus(std::vector<d2xx::ListEntry> entries, std::vector<bool> openFails)
        : entries_(std::move(entries)), openFails_(std::move(openFails)), handles_(entries_.size(), 0)
    {
    }

    d2xx::Status deviceCount(uint32_t& count) override { return count = uint32_t(entries_.size()), st::ok; }
    d2xx::Status serialNumber(uint32_t i, std::string& text) override { return Text(i, &d2xx::ListEntry::serial, text); }
    d2xx::Status description(uint32_t i, std::string& text) override
    {
        return Text(i, &d2xx::ListEntry::description, text);
    }
    d2xx::Status deviceInfoDetail(uint32_t i, d2xx::DeviceDetail& detail) override
    {
        if (i >= entries_.size())
            return st::deviceNotFound;
        const d2xx::ListEntry& e = entries_[i];
        detail = {0, e.type, e.id, e.locId, e.serial, e.description, handles_[i]};
        return st::ok;
    }
    d2xx::Status open(uint32_t i, d2xx::Handle& handle) override
    {
        if (i >= entries_.size())
            return st::deviceNotFound;
        if (openFails_[i] || handles_[i] != 0)
            return st::deviceNotOpened;
        handle = handles_[i] = i + 1;
        return st::ok;
    }
    d2xx::Status close(d2xx::Handle handle) override
    {
        for (d2xx::Handle& h : handles_)
            if (h == handle && h != 0)
                return h = 0, st::ok;
        return st::invalidHandle;
    }

private:
    d2xx::Status Text(uint32_t i, std::string d2xx::ListEntry::*field, std::string& text) const
    {
        if (i >= entries_.size())
            return st::deviceNotFound;
        if (entries_[i].strings != st::ok)
            return entries_[i].strings;
        text = entries_[i].*field;
        return st::ok;
    }

    std::vector<d2xx::ListEntry> entries_;
    std::vector<bool> openFails_;
    std::vector<d2xx::Handle> handles_;
};

d2xx::UsbDevice FuzzedDevice(FuzzedDataProvider& input)
{
    d2xx::UsbDevice d;
    d.bus = input.ConsumeIntegralInRange<uint8_t>(1, 3);
    d.address = input.ConsumeIntegralInRange<uint8_t>(1, 8);
    static constexpr uint16_t ProductIds[] = {d2xx::dualChannelProductId, 0x6001, 0x6014, 0x6011};
    d.productId = input.ConsumeBool() ? input.ConsumeIntegral<uint16_t>() : input.PickValueInArray(ProductIds);
    d.release = input.ConsumeBool() ? uint16_t(0x0700) : input.ConsumeIntegral<uint16_t>();
    d.highSpeed = input.ConsumeBool();
    d.strings = input.ConsumeIntegralInRange<int>(0, 7) == 0 ? st::ioError : st::ok;
    d.product = input.ConsumeRandomLengthString(80);
    d.serial = input.ConsumeRandomLengthString(24);
    return d;
}

void CheckListing(const std::vector<d2xx::UsbDevice>& devices, const std::vector<d2xx::ListEntry>& entries)
{
    size_t expected = 0;
    for (const d2xx::UsbDevice& d : devices)
        expected += d.productId == d2xx::dualChannelProductId ? 2 : 1;
    Check(entries.size() == expected);
    for (size_t i = 0; i < entries.size(); ++i) {
        const d2xx::ListEntry& e = entries[i];
        Check(e.description.size() <= 63 && e.serial.size() <= 15);
        if (i > 0) {
            const auto& p = entries[i - 1].location;
            Check(std::tie(p.bus, p.address, p.interface) <= std::tie(e.location.bus, e.location.address, e.location.interface));
        }
        if (e.strings == st::ok && uint16_t(e.id) == d2xx::dualChannelProductId) {
            const char letter = e.location.interface == 0 ? 'A' : 'B';
            Check(e.description.size() >= 2 && e.description.back() == letter && e.description[e.description.size() - 2] == ' ');
            Check(!e.serial.empty() && e.serial.back() == letter);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ondrel;
    FuzzedDataProvider input(data, size);
    std::vector<d2xx::UsbDevice> devices;
    for (size_t n = input.ConsumeIntegralInRange<size_t>(0, 4); n > 0; --n) {
        const d2xx::UsbDevice d = FuzzedDevice(input);
        // One device per bus position, as on a real bus.
        if (std::none_of(devices.begin(), devices.end(),
                         [&d](const d2xx::UsbDevice& o) { return o.bus == d.bus && o.address == d.address; }))
            devices.push_back(d);
    }
    const std::vector<d2xx::ListEntry> entries = d2xx::listEntries(devices);
    CheckListing(devices, entries);

    std::vector<bool> openFails;
    for (size_t i = 0; i < entries.size(); ++i)
        openFails.push_back(input.ConsumeIntegralInRange<int>(0, 5) == 0);
    ListedBus bus(entries, openFails);
    hw::BridgeDevices bridge(bus, [](const std::string&) {}, [](const std::string&) {});
    receiver::ReceiverState state;
    const app::StartupIo io{[](const std::string&) {}, [](const std::string&) {}, [] {}};
    app::BridgeBringUp bringUp(bridge, state, io);
    (void)bringUp.OpenChannels();

    const bool openA = bridge.DeviceOpenA, openB = bridge.DeviceOpenB;
    if (openA) {
        Check(state.DeviceIndexA < entries.size());
        Check(app::IsChannelADescription(entries[state.DeviceIndexA].description, false));
    }
    if (openB) {
        Check(state.DeviceIndexB < entries.size());
        Check(app::IsChannelBDescription(entries[state.DeviceIndexB].description, false));
    }
    if (openA && openB) {
        const d2xx::ListEntry& a = entries[state.DeviceIndexA];
        const d2xx::ListEntry& b = entries[state.DeviceIndexB];
        Check(state.DeviceIndexA != state.DeviceIndexB);
        if (a.strings == st::ok && b.strings == st::ok && !a.serial.empty() && !b.serial.empty())
            Check(hw::SameBridgeChip(a.serial, b.serial));
    }
    return 0;
}
