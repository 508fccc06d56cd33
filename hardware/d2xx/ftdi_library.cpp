#include "ftdi_library.h"

// Placeholder until the libftdi back-end lands: no library present.
namespace ondrel::d2xx {
std::unique_ptr<Library> createFtdiLibrary() { return nullptr; }
} // namespace ondrel::d2xx
