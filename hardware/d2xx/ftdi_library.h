#pragma once
// The driver library over libftdi and libusb, for a real board.
#include "library.h"

#include <memory>

namespace ondrel::d2xx {

std::unique_ptr<Library> createFtdiLibrary();

} // namespace ondrel::d2xx
