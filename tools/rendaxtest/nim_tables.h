#pragma once
// What the NIM test makes of what it reads: the demodulator and module an identity names at each
// address, the board line of each module kind, and the I2C speed shown from the time of the STV0910's
// initial sequence.
#include "bench_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::rendaxtest {

// The demodulator's I2C addresses in the order the test probes them.
inline constexpr std::array<uint8_t, 4> DemodProbeOrder{0xD0, 0xD4, 0xD2, 0xD6};

struct DemodIdentity {
    const char* chipLine;   // "Demodulator is a STV0903"
    const char* moduleLine; // "NIM is a Samsung/Sharp or LG"
    uint8_t nimKind;
};

// The module an identity read at `address` names; nothing for an identity the bench does not know there.
std::optional<DemodIdentity> IdentifyDemodulator(uint8_t address, uint8_t identity);

// What the test shows for the module kind it found.
struct BoardLine {
    std::string log;                 // logged before the board line; empty: nothing
    std::optional<std::string> name; // NimNameTxt; nothing: unchanged
    std::string line;                // the board line between the two rules
    std::optional<int> hardwareType; // the "Hardware detected" item; nothing: unchanged
    // A FTS-4335/4334 module on a board of no known class: the bench cannot test it.
    bool incompatible = false;
};

// `descriptionA` is the description of the device taken as the master channel.
BoardLine BoardLineOf(uint8_t nimKind, const BoardClass& board, std::string_view descriptionA);

enum class GaugeColour { Lime, MoneyGreen, MedGray, Red };

struct I2cSpeed {
    int value; // 0 (bad) to 250 (perfect)
    GaugeColour colour;
    friend bool operator==(const I2cSpeed&, const I2cSpeed&) = default;
};

// 250 - ((ms - 450) div 10), the division truncating toward zero, clamped to 0..250; lime from 220,
// money green from 180, grey from 140, red below.
I2cSpeed I2cSpeedOf(int64_t sequenceMs);
// The colour as 0xRRGGBB.
uint32_t GaugeRgb(GaugeColour colour);

} // namespace ondrel::rendaxtest
