#include "ftdi_status.h"

#include <libusb.h>

namespace ondrel::d2xx {

Status listingStatus(int code)
{
    switch (code) {
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return status::deviceNotFound;
    case LIBUSB_ERROR_ACCESS:
        return status::deviceNotOpened;
    case LIBUSB_ERROR_NO_MEM:
        return status::insufficientResources;
    default:
        return status::ioError;
    }
}

Status openStatus(int code)
{
    switch (code) {
    case -3:  // the configuration could not be set (the device is in use with another one)
    case -4:  // libusb_open failed (no permission, or the device went away)
    case -5:  // the interface could not be claimed: another process or a kernel driver holds it
    case -8:  // no permission to detach the kernel driver
    case -11: // the kernel driver could not be detached
        return status::deviceNotOpened;
    default:  // reset, baud rate, latency or descriptor requests failed: the device does not answer
        return status::ioError;
    }
}

Status transferStatus(int code)
{
    return code == LIBUSB_ERROR_NO_MEM ? status::insufficientResources : status::ioError;
}

} // namespace ondrel::d2xx
