#pragma once
// Fixed data of the tuner and LNA drivers: the register images written at initialisation, the VCO band
// thresholds of the STV6120 and the gain table of the STVVGLNA.
#include <array>
#include <cstdint>

namespace ondrel::hw {

// Register images, in register order from register 0 (the STB6100's from register 1). Of the STV6110's
// eight bytes only the first five are written; the last three are the power-on values of its status
// registers.
extern const std::array<uint8_t, 8> Stv6110Defaults;
extern const std::array<uint8_t, 11> Stv6111Defaults;
extern const std::array<uint8_t, 25> Stv6120Defaults; // both tuners and the common registers
extern const std::array<uint8_t, 11> Stb6100Defaults; // registers 1 to 11
extern const std::array<uint8_t, 4> StvvglnaDefaults;

// Falling thresholds of the STV6120's VCO bands, in units of 3 x the frequency in MHz.
extern const std::array<uint16_t, 32> Stv6120VcoBandTable;

// The STVVGLNA's gain in hundredths of dB by its 5-bit gain code (row) and the 2-bit range field of its
// register 3 (column).
extern const std::array<std::array<int32_t, 4>, 32> StvvglnaGainTable;

} // namespace ondrel::hw
