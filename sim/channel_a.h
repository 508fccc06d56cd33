#pragma once
// Channel A of a simulated bridge: the USB side of the MPSSE command engine. Command bytes the host
// writes go to the engine (in MPSSE mode); its answers wait in the receive queue and reach the host
// after the latency timer, or at once after a send-immediate. Behind the engine sit the GPIO lines and
// the I2C bus with its devices. Every USB transfer (write, queue-status poll, read) can be given a cost
// in board time, and is counted; a write also takes the line time of what the engine carries out.
#include "gpio_pins.h"
#include "i2c_bus.h"
#include "mpsse_interpreter.h"
#include "scenario.h"
#include "sim_time.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ondrel::sim {

class ChannelA {
public:
    ChannelA(Time& time, const BridgeSetup& setup);

    // The driver calls; all return false once the bridge has gone.
    bool write(const uint8_t* data, uint32_t n);
    bool queueStatus(uint32_t& bytes);
    // Takes up to n answer bytes; waits up to the read time-out for n of them (0: takes what is there).
    bool read(uint8_t* buffer, uint32_t n, uint32_t& got);
    bool purge(uint32_t mask);
    bool reset();
    bool setBitMode(uint8_t mask, uint8_t mode);
    bool setTimeouts(uint32_t readMs, uint32_t writeMs);
    bool setLatencyTimer(uint8_t ms);
    bool setUsbParameters(uint32_t in, uint32_t out);

    void unplug();
    // The bridge goes away at this board time (<0: never).
    void unplugAt(int64_t micros);
    bool gone();

    // For tests and benchmarks.
    // Everything the host wrote since the start (or the last clearTrace).
    std::vector<uint8_t> trace();
    void clearTrace();
    uint8_t bitMode();
    uint8_t latencyTimer();

    // See I2cBus::attach. `reachable` is called with the channel's lock held: it must not call back into
    // the channel.
    void attach(uint8_t address, std::shared_ptr<I2cDevice> device, std::function<bool()> reachable = {});
    void setNackFaults(std::vector<NackFault> faults);
    std::vector<I2cEvent> busLog();
    void clearBusLog();

    GpioOutputs outputs();
    std::vector<GpioEvent> gpioHistory();
    void clearGpioHistory();
    // Called with the board's outputs at once and whenever they change, with the channel's lock held:
    // it must not call back into the channel.
    void setGpioListener(std::function<void(const GpioOutputs&)> listener);
    void setGpioInputs(uint8_t low, uint8_t high);
    // Line levels as the engine would read them.
    uint8_t lowPins();
    uint8_t highPins();

    struct EngineSettings {
        uint16_t clockDivisor = 0;
        bool divideBy5 = true;
        bool adaptiveClocking = false;
        bool threePhaseClocking = false;
        bool loopback = false;
        uint32_t clockHz = 0;
    };
    EngineSettings engineSettings();

    void setEngineSilent(bool silent);
    // The engine does not answer before this board time (a bridge still waking up).
    void setEngineSilentUntil(int64_t boardMicros);
    void setRoundTripMicros(int64_t micros);
    // Whether a write also takes the line time of what the engine clocks and sets (see MpsseInterpreter).
    void setBusTime(bool on);
    // The master's line states, recorded only while asked for (see I2cBus::setRecordLines); cleared with
    // the bus log.
    void setRecordLines(bool on);
    std::vector<LineState> lineLog();
    // The board time of each of them, in nanoseconds: the write's start, then the engine's line time.
    std::vector<int64_t> lineTimes();
    struct UsbCounters {
        uint64_t writes = 0;
        uint64_t statusPolls = 0;
        uint64_t reads = 0;
        uint64_t total() const { return writes + statusPolls + reads; }
    };
    UsbCounters usbCounters();
    void resetUsbCounters();

private:
    struct Answer {
        uint8_t byte;
        int64_t visibleAt; // board time from which the host can see it
    };

    // One USB transfer: counted, and it takes the round-trip time (slept outside the lock).
    void roundTrip(uint64_t UsbCounters::*counter);
    void updateLocked(int64_t now);
    size_t visibleLocked(int64_t now) const;
    bool goneLocked() { return unplugged_ || (unplugAt_ >= 0 && time_.nowMicros() >= unplugAt_); }

    Time& time_;
    std::mutex mutex_;
    GpioPins pins_;
    I2cBus bus_;
    MpsseInterpreter engine_;
    std::deque<Answer> answers_;
    std::vector<uint8_t> trace_;
    uint8_t bitMode_ = 0;
    uint8_t latencyMs_ = 16;
    uint32_t readTimeoutMs_ = 0;
    bool unplugged_ = false;
    int64_t unplugAt_ = -1;
    bool silent_;
    int64_t silentUntil_ = 0;
    std::vector<uint8_t> staleAnswers_;
    int64_t staleAfter_;
    int64_t staleDue_ = -1; // when the stale bytes arrive; -1 not scheduled
    bool staleScheduled_ = false;
    int64_t roundTripMicros_;
    bool busTime_;
    int64_t busNanosCarry_ = 0;
    UsbCounters counters_;
};

} // namespace ondrel::sim
