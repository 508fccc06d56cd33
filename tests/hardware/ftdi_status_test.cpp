#include "hardware/d2xx/ftdi_status.h"
#include "hardware/d2xx/ftdi_version.h"

#include <libusb.h>

#include <gtest/gtest.h>

using namespace ondrel::d2xx;

TEST(FtdiStatus, ListingFailures)
{
    const std::vector<std::pair<int, Status>> cases = {
        {LIBUSB_ERROR_NO_DEVICE, status::deviceNotFound}, {LIBUSB_ERROR_NOT_FOUND, status::deviceNotFound},
        {LIBUSB_ERROR_ACCESS, status::deviceNotOpened},   {LIBUSB_ERROR_NO_MEM, status::insufficientResources},
        {LIBUSB_ERROR_IO, status::ioError},               {LIBUSB_ERROR_PIPE, status::ioError},
        {LIBUSB_ERROR_TIMEOUT, status::ioError},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(listingStatus(code), expected) << code;
}

TEST(FtdiStatus, OpenFailsWithNotOpenedWhenTheInterfaceCannotBeTaken)
{
    for (int code : {-3, -4, -5, -8, -11})
        EXPECT_EQ(openStatus(code), status::deviceNotOpened) << code;
    for (int code : {-6, -7, -9, -10, -12, -13})
        EXPECT_EQ(openStatus(code), status::ioError) << code;
}

TEST(FtdiStatus, TransferFailuresAreIoErrorsAndAGoneDeviceIsOne)
{
    for (int code : std::initializer_list<int>{LIBUSB_ERROR_NO_DEVICE, LIBUSB_ERROR_IO, LIBUSB_ERROR_PIPE,
                                               LIBUSB_ERROR_OVERFLOW, -1, -2, -666})
        EXPECT_EQ(transferStatus(code), status::ioError) << code;
    EXPECT_EQ(transferStatus(LIBUSB_ERROR_NO_MEM), status::insufficientResources);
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
