#pragma once
// The register writes that switch one of the two 22 kHz tone generators of the demodulator, by module
// kind: the first sets the tone's divider, the second (only after the first succeeded) the tone on or off.
// The dual-path STV0910 modules (kinds 5 to 7) have a generator per input; the single-path chips one, on
// input A, whose divider depends on the module's crystal.
#include <cstdint>
#include <vector>

namespace ondrel::rendaxtest {

// 22kHzA (the radio group Rg22kHzP2) and 22kHzB (Rg22kHzP1).
enum class ToneInput { A, B };

struct ToneWrite {
    uint16_t reg;
    uint8_t value;
    friend bool operator==(const ToneWrite&, const ToneWrite&) = default;
};

// Nothing for an input or a kind without a generator the bench knows the divider of.
std::vector<ToneWrite> ToneWrites(uint8_t nimKind, ToneInput input, bool on);

} // namespace ondrel::rendaxtest
