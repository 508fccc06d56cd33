/*
 * Keeps value and direction of two GPIO bytes and derives line levels and board outputs from them
 * on demand. Calls that change the drive end in noteChange, which decodes the outputs again and,
 * only if they differ from the last ones, stores an event and calls the listener.
 */
#include "gpio_pins.h"

#include <cstddef>

namespace ondrel::sim {

namespace {

// Which lines are outputs on the board (the others are inputs) and their pull levels when nothing
// drives them: on the receiver's wiring reset inactive, LNB supplies off, LEDs off, I2C lines high; on
// the aux wiring I2C lines high, LEDs off.
struct Lines {
    uint8_t lowOutputs, highOutputs, lowPull, highPull;
};
// The high pull 0x61 sets bits 0, 5 and 6, the active-low reset and LEDs; bits 4 and 7, the LNB
// supply, rest low.
constexpr Lines receiverLines{0x33, 0xF1, 0x03, 0x61};
constexpr Lines auxLines{0x03, 0xFF, 0x03, 0x00};
const Lines& linesOf(GpioWiring wiring) { return wiring == GpioWiring::Aux ? auxLines : receiverLines; }

// Works bit by bit: value 0x10, direction 0x11 and undriven 0x61 give 0x10 | 0x60 = 0x70.
uint8_t level(uint8_t value, uint8_t direction, uint8_t undriven) { return (value & direction) | (undriven & ~direction); }

constexpr size_t historyLimit = 1 << 16;

} // namespace

// `last_` must stay declared after the members that outputs() reads, as members are initialised in
// declaration order.
GpioPins::GpioPins(Time& time, uint8_t lowInputs, uint8_t highInputs, GpioWiring wiring)
    : time_(time), wiring_(wiring), lowInputs_(lowInputs), highInputs_(highInputs), last_(outputs())
{
}

void GpioPins::setLow(uint8_t value, uint8_t direction)
{
    lowValue_ = value;
    lowDirection_ = direction;
    noteChange();
}

void GpioPins::setHigh(uint8_t value, uint8_t direction)
{
    highValue_ = value;
    highDirection_ = direction;
    noteChange();
}

void GpioPins::release()
{
    // The values may stay, since an undriven line ignores them.
    lowDirection_ = 0;
    highDirection_ = 0;
    noteChange();
}

void GpioPins::setInputs(uint8_t low, uint8_t high)
{
    // Needs no noteChange: outputs() decodes output lines only, and those never take the input
    // levels.
    lowInputs_ = low;
    highInputs_ = high;
}

uint8_t GpioPins::readLow(bool scl, bool sda) const
{
    const Lines& l = linesOf(wiring_);
    const uint8_t undriven = (l.lowPull & l.lowOutputs) | (lowInputs_ & ~l.lowOutputs);
    // Bits 0 to 2 are cleared and filled from the bus instead; SDA appears on both bits 1 and 2.
    uint8_t v = level(lowValue_, lowDirection_, undriven) & 0xF8;
    return static_cast<uint8_t>(v | (scl ? 0x01 : 0) | (sda ? 0x06 : 0));
}

uint8_t GpioPins::readHigh() const
{
    const Lines& l = linesOf(wiring_);
    const uint8_t undriven = (l.highPull & l.highOutputs) | (highInputs_ & ~l.highOutputs);
    return level(highValue_, highDirection_, undriven);
}

GpioOutputs GpioPins::outputs() const
{
    const Lines& l = linesOf(wiring_);
    const uint8_t high = level(highValue_, highDirection_, l.highPull);
    const uint8_t low = level(lowValue_, lowDirection_, l.lowPull);
    GpioOutputs o;
    if (wiring_ == GpioWiring::Aux) {
        o.leds = high;
        return o;
    }
    o.frontEndReset = !(high & 0x01);
    o.lnbOn = high & 0x10;
    o.lnb18V = high & 0x80;
    o.led1On = !(high & 0x20);
    o.led2On = !(high & 0x40);
    o.lnbBOn = low & 0x20;
    o.lnbB18V = low & 0x10;
    return o;
}

void GpioPins::noteChange()
{
    const GpioOutputs now = outputs();
    if (now == last_)
        return;
    last_ = now;
    // At 65536 events the older half goes in one step, so the costly shift happens once in 32768
    // changes.
    if (history_.size() >= historyLimit)
        history_.erase(history_.begin(), history_.begin() + historyLimit / 2);
    history_.push_back({time_.nowMicros(), now});
    if (listener_)
        listener_(now);
}

} // namespace ondrel::sim
