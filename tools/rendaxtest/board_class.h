#pragma once
// The board-class rules of the master channel's initialisation: from the description of the device
// taken as A, the high GPIO byte of the master chip and the size of its EEPROM user area.
#include "bench_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::rendaxtest {

struct BoardClassResult {
    BoardClass board;
    // The "Hardware detected" item the rules select (the V2+ board), if any.
    std::optional<int> hardwareType;
    // A board the bench cannot work with: the message of the stop ("Rendax-Pro: bad config, we Quit",
    // "unknown hardware, we Quit"); empty otherwise.
    std::string fatal;
};

// The Pro2 edition needs a user area of at least this many bytes.
inline constexpr uint32_t Pro2UserAreaSize = 150;

BoardClassResult ClassifyBoard(const std::string& descriptionA, uint8_t highGpio, uint32_t userAreaSize);

} // namespace ondrel::rendaxtest
