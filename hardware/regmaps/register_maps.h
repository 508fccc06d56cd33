#pragma once
// The register maps of the three demodulators, in table order: the names the rest of the program uses
// and the order in which the initial sequences write the configuration registers. Reference data; the
// initial sequences take from the names only which registers act on the chip when written
// (register_effects.h).
#include "hardware/regmaps/register_tables.h"

#include <span>

namespace ondrel::hw {

std::span<const RegisterMapEntry> Stv0903RegisterMap();
std::span<const RegisterMapEntry> Stv0913RegisterMap();
// Both paths: the global registers, path 2, path 1, then the global output and test registers.
std::span<const RegisterMapEntry> Stv0910RegisterMap();

} // namespace ondrel::hw
