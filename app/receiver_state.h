#pragma once
// The receiver window's shared state: the variables that more than one handler, thread or area reads or
// writes. Values shared with the worker threads are atomics.
#include <atomic>
#include <cstdint>
#include <string>

namespace ondrel::app {

// The Rendax edition found at start-up.
struct BoardEditionFlags {
    bool Plus = false;    // "+"
    bool Plain = false;   // plain Rendax
    bool Pro = false;
    bool Pro2 = false;
    bool Pikdax = false;
    bool Express = false;
    bool V1 = false;
    void clear() { *this = {}; }
};

struct ReceiverState {
    // Bridge channel choice.
    bool ChannelsClosed = true;
    bool I2cChannelFound = false;
    uint32_t DeviceIndexA = 0;
    uint32_t DeviceIndexB = 0;
    std::string FirstChannelDescription;
    BoardEditionFlags BoardEdition;
};

} // namespace ondrel::app
