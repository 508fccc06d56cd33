/*
 * Turns USB devices into the channel entries that callers index. The devices are sorted by bus
 * position, then each is expanded into one entry, or two for a dual-channel bridge. A device whose
 * texts could not be read is still listed, with the failed status in its entry.
 */
#include "ftdi_device_list.h"

#include <algorithm>
#include <tuple>

namespace ondrel::d2xx {

namespace {

constexpr size_t maxDescription = 63;
constexpr size_t maxSerial = 15;

ListEntry entryOf(const UsbDevice& d, uint8_t interface)
{
    ListEntry e;
    e.location = {d.bus, d.address, interface};
    e.type = deviceTypeOfRelease(d.release);
    e.id = uint32_t{ftdiVendorId} << 16 | d.productId;
    // Bus 1, address 5 gives 0x0105, the same for both channels of a bridge.
    e.locId = uint32_t{d.bus} << 8 | d.address;
    e.highSpeed = d.highSpeed;
    e.strings = d.strings;
    // The texts stay empty here, even if the product text was read and only the serial number
    // failed.
    if (d.strings != status::ok)
        return e;
    if (d.productId != dualChannelProductId) {
        e.description = d.product.substr(0, maxDescription);
        e.serial = d.serial.substr(0, maxSerial);
        return e;
    }
    // The channel letter always survives: the texts are cut before it is added.
    const char letter = interface == 0 ? 'A' : 'B';
    // 61 characters plus the space and letter make at most 63; the serial number keeps 14 for its
    // letter.
    e.description = d.product.substr(0, maxDescription - 2) + ' ' + letter;
    e.serial = d.serial.substr(0, maxSerial - 1) + letter;
    return e;
}

} // namespace

std::vector<ListEntry> listEntries(std::vector<UsbDevice> devices)
{
    std::sort(devices.begin(), devices.end(), [](const UsbDevice& a, const UsbDevice& b) {
        return std::tie(a.bus, a.address) < std::tie(b.bus, b.address);
    });
    std::vector<ListEntry> entries;
    for (const UsbDevice& d : devices) {
        entries.push_back(entryOf(d, 0));
        if (d.productId == dualChannelProductId)
            entries.push_back(entryOf(d, 1));
    }
    return entries;
}

uint32_t deviceTypeOfRelease(uint16_t release)
{
    switch (release) {
    case 0x0200: return 1; // AM
    case 0x0400: return 0; // BM
    case 0x0500: return 4; // FT2232C/D
    case 0x0600: return 5; // FT232R
    case 0x0700: return deviceTypeFt2232h;
    case 0x0800: return 7; // FT4232H
    case 0x0900: return 8; // FT232H
    case 0x1000: return 9; // FT-X
    default: return 3;     // unknown
    }
}

} // namespace ondrel::d2xx
