/*
 * Carries out a byte stream of commands as timed changes on the GPIO pins and the I2C bus, and
 * collects the answer bytes. feed() buffers the input, commandLength() finds where each command
 * ends and execute() runs it, handing data shifts to shiftData() and shiftByte(). Clock and
 * loop-back settings persist from one command to the next until reset(). Time is kept twice and
 * both must advance together: busNanos is the duration of the current output, lineNanos_ the
 * running board time.
 */
#include "mpsse_interpreter.h"

#include "hardware/mpsse_commands.h"

#include <algorithm>

namespace ondrel::sim {

namespace {

namespace mpsse = hw::mpsse;

// Of the data-shifting commands' flags, the edge bits make no difference to this model: a bit is set up
// while the clock line is low and sampled while it is high.
constexpr uint8_t bitMode = mpsse::ShiftBits;
constexpr uint8_t lsbFirst = mpsse::ShiftLsbFirst;
constexpr uint8_t writeData = mpsse::ShiftOut;
constexpr uint8_t readData = mpsse::ShiftIn;

} // namespace

MpsseInterpreter::MpsseInterpreter(GpioPins& pins, I2cBus& bus) : pins_(pins), bus_(bus) {}

// The line time, the list of unknown commands and the pin states survive a reset; only the buffer
// and the settings go.
void MpsseInterpreter::reset()
{
    pending_.clear();
    divisor_ = 0;
    divideBy5_ = true;
    adaptive_ = false;
    threePhase_ = false;
    loopback_ = false;
}

// With divide-by-5 on, a divisor of 29 gives 12,000,000 / (30 * 2) = 200,000 Hz. The sum is
// widened to 32 bits so that 65535 does not wrap, and even then the result is 91 Hz, so the bit
// time calculations never divide by zero.
uint32_t MpsseInterpreter::clockHz() const
{
    const uint32_t base = divideBy5_ ? 12'000'000 : 60'000'000;
    return base / ((1 + static_cast<uint32_t>(divisor_)) * 2);
}

bool MpsseInterpreter::isUnknown(uint8_t c) const { return std::find(unknown_.begin(), unknown_.end(), c) != unknown_.end(); }

// Needs at least one byte at p. The unknown check comes first: such a command counts as one byte,
// and its parameters are then read as commands themselves.
size_t MpsseInterpreter::commandLength(const uint8_t* p, size_t available) const
{
    const uint8_t c = p[0];
    if (isUnknown(c))
        return 1;
    if (mpsse::IsShift(c)) {
        if (c & bitMode) {
            const size_t n = (c & writeData) ? 3 : 2;
            return available >= n ? n : 0;
        }
        if (!(c & writeData))
            return available >= 3 ? 3 : 0;
        if (available < 3)
            return 0;
        // The length field holds the count less one, low byte first: 0x02 0x01 means 259 data
        // bytes, so 262 bytes in all. Nothing is clocked until the last of them has arrived.
        const size_t n = 3 + p[1] + 256 * static_cast<size_t>(p[2]) + 1;
        return available >= n ? n : 0;
    }
    switch (c) {
    case mpsse::SetLow:
    case mpsse::SetHigh:
    case mpsse::SetClockDivisor:
        return available >= 3 ? 3 : 0;
    default:
        return 1; // the one-byte commands, and invalid ones
    }
}

void MpsseInterpreter::feed(const uint8_t* data, size_t n, Output& out)
{
    pending_.insert(pending_.end(), data, data + n);
    size_t at = 0;
    while (at < pending_.size()) {
        const size_t len = commandLength(pending_.data() + at, pending_.size() - at);
        if (len == 0)
            break;
        execute(pending_.data() + at, out);
        at += len;
    }
    // Erased once, after the loop, so the pointers given to execute() stay valid and an incomplete
    // tail waits for the next feed.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(at));
}

// Does not advance lineNanos_; callers do that. Pins and bus are updated together here so that
// they agree.
void MpsseInterpreter::setLowLines(uint8_t value, uint8_t direction, int64_t atNanos)
{
    pins_.setLow(value, direction);
    // Lines that are not outputs are released (the bus pulls them high).
    bus_.drive(!(direction & mpsse::ClockLine) || (value & mpsse::ClockLine),
               !(direction & mpsse::DataOutLine) || (value & mpsse::DataOutLine), atNanos);
}

void MpsseInterpreter::execute(const uint8_t* p, Output& out)
{
    const uint8_t c = p[0];
    auto invalid = [&]() {
        out.answers.push_back(mpsse::BadCommand);
        out.answers.push_back(c);
    };
    if (isUnknown(c)) {
        invalid();
        return;
    }
    if (mpsse::IsShift(c)) {
        shiftData(p, out);
        return;
    }
    switch (c) {
    case mpsse::SetLow:
        // The lines change at the start of the command's interval, so two of these in a row appear
        // 1,000 ns apart on the bus.
        setLowLines(p[1], p[2], lineNanos_);
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case mpsse::SetHigh:
        pins_.setHigh(p[1], p[2]);
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case mpsse::ReadLow:
        out.answers.push_back(pins_.readLow(bus_.scl(), bus_.sda()));
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case mpsse::ReadHigh:
        out.answers.push_back(pins_.readHigh());
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case mpsse::LoopbackOn:
        loopback_ = true;
        break;
    case mpsse::LoopbackOff:
        loopback_ = false;
        break;
    case mpsse::SetClockDivisor:
        divisor_ = static_cast<uint16_t>(p[1] | (p[2] << 8));
        break;
    case mpsse::SendImmediate:
        out.sendImmediate = true;
        out.immediate = out.answers.size();
        break;
    case mpsse::DivideBy5Off:
        divideBy5_ = false;
        break;
    case mpsse::DivideBy5On:
        divideBy5_ = true;
        break;
    case mpsse::ThreePhaseOn:
        threePhase_ = true;
        break;
    case mpsse::ThreePhaseOff:
        threePhase_ = false;
        break;
    case mpsse::AdaptiveOn:
        adaptive_ = true;
        break;
    case mpsse::AdaptiveOff:
        adaptive_ = false;
        break;
    default:
        invalid();
        break;
    }
}

void MpsseInterpreter::shiftData(const uint8_t* p, Output& out)
{
    const uint8_t c = p[0];
    const int64_t bitNanos = 1'000'000'000LL / clockHz();
    if (c & bitMode) {
        // The low three bits hold the bit count less one, so 0 to 7 give 1 to 8 bits.
        const int bits = (p[1] & 0x07) + 1;
        out.busNanos += bits * bitNanos;
        const uint8_t in = shiftByte(c, bits, (c & writeData) ? p[2] : 0);
        if (c & readData)
            out.answers.push_back(in);
        return;
    }
    const size_t count = p[1] + 256 * static_cast<size_t>(p[2]) + 1;
    out.busNanos += static_cast<int64_t>(count) * 8 * bitNanos;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t in = shiftByte(c, 8, (c & writeData) ? p[3 + i] : 0);
        if (c & readData)
            out.answers.push_back(in);
    }
}

// The clock's level on entry is its idle level: each bit flips it and puts it back. lineNanos_
// moves on by the same total that shiftData() adds to busNanos.
uint8_t MpsseInterpreter::shiftByte(uint8_t command, int bits, uint8_t data)
{
    const uint8_t direction = pins_.lowDirection();
    uint8_t value = pins_.lowValue();
    const bool idleHigh = value & mpsse::ClockLine;
    // Each bit lasts one clock period: set up at its start, the clock's first edge half-way, its second at
    // the end.
    const int64_t bitNanos = 1'000'000'000LL / clockHz();
    uint8_t in = 0;
    for (int i = 0; i < bits; ++i) {
        if (command & writeData) {
            // Most significant bit first starts from bit 7 even for a short shift: three bits send
            // bits 7, 6 and 5.
            const int index = (command & lsbFirst) ? i : 7 - i;
            value = static_cast<uint8_t>((value & ~mpsse::DataOutLine) | (((data >> index) & 1) ? mpsse::DataOutLine : 0));
            setLowLines(value, direction, lineNanos_);
        }
        setLowLines(static_cast<uint8_t>(value ^ mpsse::ClockLine), direction, lineNanos_ + bitNanos / 2);
        // Data in is low bit 2, wired to SDA on the board; with loop-back it is the data out line.
        const bool bit = loopback_ ? (value & mpsse::DataOutLine) : bus_.sda();
        lineNanos_ += bitNanos;
        setLowLines(static_cast<uint8_t>(idleHigh ? value | mpsse::ClockLine : value & ~mpsse::ClockLine), direction, lineNanos_);
        // A short read is not aligned afterwards: three bits end up in bits 7 to 5 when least
        // significant first, in bits 2 to 0 otherwise.
        if (command & lsbFirst)
            in = static_cast<uint8_t>((in >> 1) | (bit ? 0x80 : 0));
        else
            in = static_cast<uint8_t>((in << 1) | (bit ? 1 : 0));
    }
    return in;
}

} // namespace ondrel::sim
