#pragma once
// The two GPIO bytes of channel A as the board wires them. The engine sets value and direction of each
// byte; a line that is not driven sits at its pull level (input lines at the scenario's input levels).
// The board's outputs (front-end reset, LNB supplies, stream LEDs; on the aux wiring of a second bridge
// chip, eight LEDs) are decoded from the line levels and every change of them is kept with its time,
// for tests.
#include "sim_time.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ondrel::sim {

// The board's outputs at one moment.
struct GpioOutputs {
    bool frontEndReset = false; // reset line (high byte bit 0, active low) held low
    bool lnbOn = false;         // LNB supply of input A on (high bit 4)
    bool lnb18V = false;        // input A at 18 V, else 13 V (high bit 7)
    bool led1On = false;        // first stream LED (high bit 5, active low)
    bool led2On = false;        // second stream LED (high bit 6, active low)
    bool lnbBOn = false;        // second LNB supply on (low bit 5)
    bool lnbB18V = false;       // second supply at 18 V (low bit 4)
    uint8_t leds = 0;           // aux wiring: the eight LEDs of the high byte, a set bit lit
    friend bool operator==(const GpioOutputs&, const GpioOutputs&) = default;
};

// How channel A's lines are wired: the receiver's (front end, LNB supplies, stream LEDs), or the aux
// wiring of a board's second bridge chip (I2C on low lines 0 to 2, low lines 3 to 7 inputs, eight LEDs
// on the high byte).
enum class GpioWiring : uint8_t { Receiver, Aux };

struct GpioEvent {
    int64_t micros = 0; // board time of the change
    GpioOutputs outputs;
};

class GpioPins {
public:
    // Not thread-safe: its owner serialises the calls.
    GpioPins(Time& time, uint8_t lowInputs, uint8_t highInputs, GpioWiring wiring = GpioWiring::Receiver);

    void setLow(uint8_t value, uint8_t direction);
    void setHigh(uint8_t value, uint8_t direction);
    // Every line back to input (engine reset, leaving MPSSE mode).
    void release();
    void setInputs(uint8_t low, uint8_t high);

    uint8_t lowValue() const { return lowValue_; }
    uint8_t lowDirection() const { return lowDirection_; }
    // Line levels as the engine reads them; the I2C lines of the low byte (bits 0 to 2) come from the bus.
    uint8_t readLow(bool scl, bool sda) const;
    uint8_t readHigh() const;

    GpioOutputs outputs() const;
    const std::vector<GpioEvent>& history() const { return history_; }
    void clearHistory() { history_.clear(); }
    // Called with the outputs whenever they change (by the owner's serialised calls).
    void setListener(std::function<void(const GpioOutputs&)> listener) { listener_ = std::move(listener); }

private:
    void noteChange();

    Time& time_;
    GpioWiring wiring_;
    uint8_t lowValue_ = 0, lowDirection_ = 0;
    uint8_t highValue_ = 0, highDirection_ = 0;
    uint8_t lowInputs_, highInputs_;
    GpioOutputs last_;
    std::vector<GpioEvent> history_;
    std::function<void(const GpioOutputs&)> listener_;
};

} // namespace ondrel::sim
