// How libusb's and libftdi's results become the driver API's statuses. Each row is a result as libusb's
// and libftdi 1.5's documentation describe it, with the status the program must see for it.
#include "hardware/d2xx/ftdi_status.h"
#include "hardware/d2xx/ftdi_version.h"

#include <gtest/gtest.h>

using namespace ondrel::d2xx;

namespace {

struct Row {
    const char* what; // the call and the documented meaning of its result
    int result;
    Status expected;
};

// libusb_open and libusb_get_string_descriptor_ascii while the device list is made.
const Row listing[] = {
    {"libusb_open: the device has been disconnected", -4, 2},
    {"libusb_get_string_descriptor_ascii: the string does not exist", -5, 2},
    {"libusb_open: insufficient permissions", -3, 3},
    {"libusb_open: memory allocation failure", -11, 5},
    {"libusb_get_string_descriptor_ascii: input/output error", -1, 4},
    {"libusb_get_string_descriptor_ascii: the control request was not supported", -9, 4},
    {"libusb_get_string_descriptor_ascii: timed out", -7, 4},
    {"libusb_open: other error", -99, 4},
};

// ftdi_usb_open_dev.
const Row opening[] = {
    {"unable to set the USB configuration (another driver uses the device)", -3, 3},
    {"libusb_open() failed (no permission, or the device went away)", -4, 3},
    {"unable to claim the interface (another program or a kernel driver holds it)", -5, 3},
    {"inappropriate permissions on device (the same code: the context is invalid)", -8, 3},
    {"libusb_detach_kernel_driver() failed", -11, 3},
    {"ftdi_usb_reset failed", -6, 4},
    {"set baudrate failed", -7, 4},
    {"libusb_get_device_descriptor() failed", -9, 4},
    {"libusb_get_config_descriptor() failed", -10, 4},
    {"libusb_get_configuration() failed", -12, 4},
};

// Bulk transfers (libusb's code, passed on by libftdi for reads) and libftdi's own write and control
// failures.
const Row transfers[] = {
    {"libusb: the device has been disconnected", -4, 4},
    {"libusb: input/output error", -1, 4},
    {"libusb: pipe error (endpoint halted)", -9, 4},
    {"libusb: overflow", -8, 4},
    {"libusb: insufficient memory", -11, 5},
    {"libftdi: usb bulk write or control request failed", -1, 4},
    {"libftdi: USB device unavailable", -2, 4},
    {"libftdi: USB device unavailable (no context)", -666, 4},
};

} // namespace

TEST(FtdiStatus, ListingOpeningAndTransferResults)
{
    for (const Row& r : listing)
        EXPECT_EQ(listingStatus(r.result), r.expected) << r.what;
    for (const Row& r : opening)
        EXPECT_EQ(openStatus(r.result), r.expected) << r.what;
    for (const Row& r : transfers)
        EXPECT_EQ(transferStatus(r.result), r.expected) << r.what;
}

TEST(FtdiVersion, PackingClampsEachPart)
{
    EXPECT_EQ(packVersion(1, 5, 0), 0x00010500u);
    EXPECT_EQ(packVersion(6, 18, 44), 0x0006122Cu);
    EXPECT_EQ(packVersion(300, -1, 256), 0x00FF00FFu);
}

TEST(FtdiVersion, KernelRelease)
{
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"6.1.0-18-amd64", 0x00060100}, {"5.15.153.1-microsoft-standard-WSL2", 0x00050F99},
        {"6.8", 0x00060800},            {"4.19.0+", 0x00041300},
        {"3.10.0-1160.el7.x86_64", 0x00030A00}, {"7.300.2", 0x0007FF02},
    };
    for (const auto& [release, version] : cases)
        EXPECT_EQ(versionOfRelease(release), version) << release;
    EXPECT_FALSE(versionOfRelease(""));
    EXPECT_FALSE(versionOfRelease("linux-6.1"));
}
