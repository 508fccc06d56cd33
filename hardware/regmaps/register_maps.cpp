/*
 * Hands out each demodulator's generated register table as a read-only span, so callers see the
 * rows in table order and nothing is copied.
 */
#include "hardware/regmaps/register_maps.h"

#include "hardware/regmaps/generated/stv0903_tables.h"
#include "hardware/regmaps/generated/stv0910_tables.h"
#include "hardware/regmaps/generated/stv0913_tables.h"

namespace ondrel::hw {

std::span<const RegisterMapEntry> Stv0903RegisterMap() { return generated::kStv0903Map; }
std::span<const RegisterMapEntry> Stv0913RegisterMap() { return generated::kStv0913Map; }
std::span<const RegisterMapEntry> Stv0910RegisterMap() { return generated::kStv0910Map; }

} // namespace ondrel::hw
