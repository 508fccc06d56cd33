#pragma once
// The device list of the libftdi back-end. libusb finds USB devices; the driver API lists channels. A
// dual-channel bridge (product id 0x6010) becomes two entries, channel A then channel B, with the
// channel letter added to its product description ("<product> A") and its serial number
// ("<serial>A"); any other FTDI device is one entry with its own texts. Entries are ordered by bus
// number, device address and channel, so indexes stay the same from one listing to the next while
// nothing is plugged or unplugged.
#include "library.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::d2xx {

inline constexpr uint16_t ftdiVendorId = 0x0403;
inline constexpr uint16_t dualChannelProductId = 0x6010;

// One FTDI device as found on the bus.
struct UsbDevice {
    uint8_t bus = 0;
    uint8_t address = 0;
    uint16_t productId = 0;
    uint16_t release = 0;   // bcdDevice: tells the chip type
    bool highSpeed = false;
    Status strings = status::ok; // status of reading the product and serial texts
    std::string product;
    std::string serial;
};

// Where an entry lives: the USB device and the interface (0 = channel A or a single-channel device,
// 1 = channel B).
struct ChannelLocation {
    uint8_t bus = 0;
    uint8_t address = 0;
    uint8_t interface = 0;
    bool operator==(const ChannelLocation&) const = default;
};

struct ListEntry {
    ChannelLocation location;
    uint32_t type = 0;      // driver API device type
    uint32_t id = 0;        // vendor id << 16 | product id
    uint32_t locId = 0;     // bus << 8 | address
    bool highSpeed = false;
    Status strings = status::ok;
    std::string description; // at most 63 characters
    std::string serial;      // at most 15 characters
};

std::vector<ListEntry> listEntries(std::vector<UsbDevice> devices);

// Driver API device type of an FTDI chip from its bcdDevice.
uint32_t deviceTypeOfRelease(uint16_t release);

} // namespace ondrel::d2xx
