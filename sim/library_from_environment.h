#pragma once
// The bridge driver back-end a program runs on, chosen by the environment: the one place that knows both
// the simulated board and the real one (the hardware layer never sees the simulation).
#include "hardware/d2xx/library.h"

#include <memory>

namespace ondrel::sim {

// ONDREL_BRIDGE=sim selects the simulated board (its scenario from the file ONDREL_SIM names, else the
// built-in default); anything else the libftdi back-end. A libftdi back-end that cannot be made gives a
// library whose every call fails, so start-up reports the missing driver as it would on a bare system.
// A simulated board whose scenario cannot be used gives nothing, after "<program>: scenario file:
// <reason>" on standard error.
std::unique_ptr<d2xx::Library> createLibraryFromEnvironment(const char* program);

} // namespace ondrel::sim
