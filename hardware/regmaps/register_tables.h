#pragma once
// Entry types of the demodulator register tables (generated at build time from the files in data/).
#include <cstdint>
#include <string_view>

namespace ondrel::hw {

// One register of a chip's register map: its name and absolute address.
struct RegisterMapEntry {
    std::string_view name;
    uint16_t address;
};

// One write of an initial register sequence.
struct RegisterWrite {
    uint16_t address;
    uint8_t value;
};

// How a variant of an initial sequence changes one of its writes: another value, or no write at all.
struct RegisterOverride {
    uint16_t address;
    uint8_t value; // the value written instead; not looked at when `written` is false
    bool written;
};

} // namespace ondrel::hw
