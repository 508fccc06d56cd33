#include "mpsse_interpreter.h"

#include <algorithm>

namespace ondrel::sim {

namespace {

// Data-shifting commands: bit 0 write on the falling edge, bit 1 bit mode, bit 2 read on the falling
// edge, bit 3 least significant bit first, bit 4 write data, bit 5 read data. The edge bits make no
// difference to this model: a bit is set up while SCL is low and sampled while it is high.
constexpr uint8_t bitMode = 0x02;
constexpr uint8_t lsbFirst = 0x08;
constexpr uint8_t writeData = 0x10;
constexpr uint8_t readData = 0x20;

bool isShift(uint8_t c) { return (c & 0xC0) == 0 && (c & (writeData | readData)) != 0; }

} // namespace

MpsseInterpreter::MpsseInterpreter(GpioPins& pins, I2cBus& bus) : pins_(pins), bus_(bus) {}

void MpsseInterpreter::reset()
{
    pending_.clear();
    divisor_ = 0;
    divideBy5_ = true;
    adaptive_ = false;
    threePhase_ = false;
    loopback_ = false;
}

uint32_t MpsseInterpreter::clockHz() const
{
    const uint32_t base = divideBy5_ ? 12'000'000 : 60'000'000;
    return base / ((1 + static_cast<uint32_t>(divisor_)) * 2);
}

bool MpsseInterpreter::isUnknown(uint8_t c) const { return std::find(unknown_.begin(), unknown_.end(), c) != unknown_.end(); }

size_t MpsseInterpreter::commandLength(const uint8_t* p, size_t available) const
{
    const uint8_t c = p[0];
    if (isUnknown(c))
        return 1;
    if (isShift(c)) {
        if (c & bitMode) {
            const size_t n = (c & writeData) ? 3 : 2;
            return available >= n ? n : 0;
        }
        if (!(c & writeData))
            return available >= 3 ? 3 : 0;
        if (available < 3)
            return 0;
        const size_t n = 3 + p[1] + 256 * static_cast<size_t>(p[2]) + 1;
        return available >= n ? n : 0;
    }
    switch (c) {
    case 0x80:
    case 0x82:
    case 0x86:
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
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(at));
}

void MpsseInterpreter::setLowLines(uint8_t value, uint8_t direction, int64_t atNanos)
{
    pins_.setLow(value, direction);
    // Lines that are not outputs are released (the bus pulls them high).
    bus_.drive(!(direction & 0x01) || (value & 0x01), !(direction & 0x02) || (value & 0x02), atNanos);
}

void MpsseInterpreter::execute(const uint8_t* p, Output& out)
{
    const uint8_t c = p[0];
    auto invalid = [&]() {
        out.answers.push_back(0xFA);
        out.answers.push_back(c);
    };
    if (isUnknown(c)) {
        invalid();
        return;
    }
    if (isShift(c)) {
        shiftData(p, out);
        return;
    }
    switch (c) {
    case 0x80:
        setLowLines(p[1], p[2], lineNanos_);
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case 0x82:
        pins_.setHigh(p[1], p[2]);
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case 0x81:
        out.answers.push_back(pins_.readLow(bus_.scl(), bus_.sda()));
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case 0x83:
        out.answers.push_back(pins_.readHigh());
        out.busNanos += LineCommandNanos;
        lineNanos_ += LineCommandNanos;
        break;
    case 0x84:
        loopback_ = true;
        break;
    case 0x85:
        loopback_ = false;
        break;
    case 0x86:
        divisor_ = static_cast<uint16_t>(p[1] | (p[2] << 8));
        break;
    case 0x87:
        out.sendImmediate = true;
        out.immediate = out.answers.size();
        break;
    case 0x8A:
        divideBy5_ = false;
        break;
    case 0x8B:
        divideBy5_ = true;
        break;
    case 0x8C:
        threePhase_ = true;
        break;
    case 0x8D:
        threePhase_ = false;
        break;
    case 0x96:
        adaptive_ = true;
        break;
    case 0x97:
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

uint8_t MpsseInterpreter::shiftByte(uint8_t command, int bits, uint8_t data)
{
    const uint8_t direction = pins_.lowDirection();
    uint8_t value = pins_.lowValue();
    const bool idleHigh = value & 0x01;
    // Each bit lasts one clock period: set up at its start, the clock's first edge half-way, its second at
    // the end.
    const int64_t bitNanos = 1'000'000'000LL / clockHz();
    uint8_t in = 0;
    for (int i = 0; i < bits; ++i) {
        if (command & writeData) {
            const int index = (command & lsbFirst) ? i : 7 - i;
            value = static_cast<uint8_t>((value & ~0x02) | (((data >> index) & 1) << 1));
            setLowLines(value, direction, lineNanos_);
        }
        setLowLines(static_cast<uint8_t>(value ^ 0x01), direction, lineNanos_ + bitNanos / 2);
        // Data in is low bit 2, wired to SDA on the board; with loop-back it is the data out line.
        const bool bit = loopback_ ? (value & 0x02) : bus_.sda();
        lineNanos_ += bitNanos;
        setLowLines(static_cast<uint8_t>(idleHigh ? value | 0x01 : value & ~0x01), direction, lineNanos_);
        if (command & lsbFirst)
            in = static_cast<uint8_t>((in >> 1) | (bit ? 0x80 : 0));
        else
            in = static_cast<uint8_t>((in << 1) | (bit ? 1 : 0));
    }
    return in;
}

} // namespace ondrel::sim
