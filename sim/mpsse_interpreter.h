#pragma once
// The MPSSE command engine of channel A: it takes the command bytes the host writes (a command may be
// split across writes), sets and reads the GPIO lines, clocks data bits out on SDA and in from it with
// SCL as the clock, and produces the answer bytes. An unknown command is answered with 0xFA followed
// by the command, as the chip does; the synchronisation test relies on that.
#include "gpio_pins.h"
#include "i2c_bus.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ondrel::sim {

class MpsseInterpreter {
public:
    // Not thread-safe: its owner serialises the calls.
    MpsseInterpreter(GpioPins& pins, I2cBus& bus);

    struct Output {
        std::vector<uint8_t> answers; // answer bytes of this feed, in order
        size_t immediate = 0;         // how many of them come before the last send-immediate
        bool sendImmediate = false;   // a send-immediate came: every answer before it goes to the host now
        int64_t busNanos = 0;         // how long the engine took to carry the commands out on its lines
    };
    void feed(const uint8_t* data, size_t n, Output& out);
    // The board time, in nanoseconds, at which the next command starts on the lines; the engine's own line
    // time moves it on from there (it never goes back).
    void setLineTime(int64_t nanos) { lineNanos_ = std::max(lineNanos_, nanos); }

    // The engine starts afresh (entering MPSSE mode, device reset): a partial command is dropped and
    // the clock settings return to the chip's defaults.
    void reset();
    // Drops a partial command (purge of the transmit side).
    void dropPending() { pending_.clear(); }
    // Commands this engine does not know (as on an older chip): answered as invalid.
    void setUnknownCommands(std::vector<uint8_t> commands) { unknown_ = std::move(commands); }

    uint16_t clockDivisor() const { return divisor_; }
    bool divideBy5() const { return divideBy5_; }
    bool adaptiveClocking() const { return adaptive_; }
    bool threePhaseClocking() const { return threePhase_; }
    bool loopback() const { return loopback_; }
    // The clock frequency the settings give.
    uint32_t clockHz() const;

    // Line time the engine takes: every bit it clocks lasts one period of its clock (5 us at 200 kHz);
    // every command that sets or reads a GPIO byte takes this long.
    static constexpr int64_t LineCommandNanos = 1'000;

private:
    bool isUnknown(uint8_t command) const;
    // Length of the command at p, or 0 when more bytes are needed to complete it.
    size_t commandLength(const uint8_t* p, size_t available) const;
    void execute(const uint8_t* p, Output& out);
    void shiftData(const uint8_t* p, Output& out);
    uint8_t shiftByte(uint8_t command, int bits, uint8_t data);
    void setLowLines(uint8_t value, uint8_t direction, int64_t atNanos);

    GpioPins& pins_;
    I2cBus& bus_;
    std::vector<uint8_t> pending_;
    std::vector<uint8_t> unknown_;
    uint16_t divisor_ = 0;
    bool divideBy5_ = true;
    bool adaptive_ = false;
    bool threePhase_ = false;
    bool loopback_ = false;
    int64_t lineNanos_ = 0; // board time of the lines, in nanoseconds
};

} // namespace ondrel::sim
