#pragma once
// How failures of libusb and libftdi become the driver API's statuses.
//
// - Listing a device (opening it briefly to read its strings): a device that has gone is "device not
//   found" (2), one the user may not open is "device not opened" (3), no memory is 5, anything else 4.
// - Opening a channel (ftdi_usb_open_dev): when the interface cannot be taken - claimed by another
//   process or driver, no permission, the configuration cannot be set - the open fails with
//   "device not opened" (3); a device that stops answering while it is being set up is an I/O
//   error (4).
// - A transfer on an open channel: every failure is "general I/O error" (4) - in particular a device
//   that has been unplugged (LIBUSB_ERROR_NO_DEVICE) - except running out of memory (5). Reads are
//   libusb bulk reads made by the back-end itself (their code is libusb's); libftdi replaces libusb's
//   code by -1 for writes and control requests; either way the result is 4.
// A handle this process does not have open is "invalid handle" (1); that is decided before any USB
// call, so it does not appear here.
#include "library.h"

namespace ondrel::d2xx {

// `code` is a libusb error code (LIBUSB_ERROR_*).
Status listingStatus(int code);
// `code` is what ftdi_usb_open_dev returned (negative).
Status openStatus(int code);
// `code` is what a transfer returned (negative): a libusb code or libftdi's own -1/-2/-666.
Status transferStatus(int code);

} // namespace ondrel::d2xx
