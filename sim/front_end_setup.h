#pragma once
// What front-end module a simulated bridge carries behind channel A's I2C bus, as a scenario gives it.
#include <cstdint>
#include <string>

namespace ondrel::sim {

struct FrontEndSetup {
    // The module kind: 1 and 4 STV0903 at 0xD0 + STV6110, 2 STV0913 at 0xD0 + STV6111, 3 STV0903 at 0xD4
    // + STB6100, 5 STV0910 at 0xD2 + STV6120, 6 as 5 with two STVVGLNAs, 7 STV0910 at 0xD6 + two
    // STV6111. 0: no front end at all.
    int nimKind = 5;
    int demodIdentity = -1;       // MID of the demodulator; -1: the chip's own
    int secondDemodAddress = -1;  // another demodulator on the bus (0xD0 to 0xD6); -1: none
    int secondDemodIdentity = -1; // its MID; -1: the chip's own
    int writeTestReadback = -1;   // VTH34 (0xF536) ignores writes and reads this; -1: it echoes
};

// Takes one scenario key of a [bridgeN] section; false when the key is not a front-end key. `error`
// is set when the key is one but its value is not acceptable.
bool SetFrontEndKey(FrontEndSetup& setup, const std::string& name, int64_t value, std::string& error);

} // namespace ondrel::sim
