/*
 * Carries host transfers to the command engine and holds back its answers until the board time at
 * which the host may see them. A write feeds the engine and queues each answer with a visibility
 * time; queueStatus and read first bring the queue up to date and then count the answers already
 * visible. One mutex guards the engine, pins, bus and queue, and helpers ending in Locked expect
 * it to be held. Time is slept outside that mutex, so other calls can run, or the bridge can go
 * away, in the meantime.
 */
#include "channel_a.h"

#include "hardware/d2xx/library.h"

#include <algorithm>

namespace ondrel::sim {

namespace {
constexpr uint8_t mpsseMode = d2xx::bitModeMpsse;
// The trace keeps the most recent bytes only, so a long run does not grow without bound.
constexpr size_t traceLimit = 16u << 20;
} // namespace

// The engine keeps to the pins and bus it is given here, so both must stay declared before it in
// the class: members are built in declaration order.
ChannelA::ChannelA(Time& time, const BridgeSetup& setup)
    : time_(time), pins_(time, setup.gpioLowInputs, setup.gpioHighInputs, setup.gpioWiring), engine_(pins_, bus_),
      silent_(setup.engineSilent), staleAnswers_(setup.staleAnswers), staleAfter_(setup.staleAnswersAtMicros),
      roundTripMicros_(setup.usbRoundTripMicros), busTime_(setup.busTime)
{
    engine_.setUnknownCommands(setup.unknownCommands);
    bus_.setFaults(setup.nackFaults);
}

// Runs before the caller tests whether the bridge has gone, so a failed transfer is counted and
// takes its time too. The cost is copied under the lock and slept after it is released.
void ChannelA::roundTrip(uint64_t UsbCounters::*counter)
{
    int64_t us = 0;
    {
        std::lock_guard lock(mutex_);
        ++(counters_.*counter);
        us = roundTripMicros_;
    }
    if (us > 0)
        time_.sleepMicros(us);
}

void ChannelA::updateLocked(int64_t now)
{
    // The stale bytes join the queue once, when their time has come; -1 then marks them as
    // delivered. Callers run this before they count or add answers, so stale bytes already due
    // stand ahead of newer ones.
    if (staleDue_ >= 0 && now >= staleDue_) {
        for (uint8_t b : staleAnswers_)
            answers_.push_back({b, staleDue_});
        staleDue_ = -1;
    }
}

size_t ChannelA::visibleLocked(int64_t now) const
{
    size_t n = 0;
    // Stops at the first answer not yet visible, even if a later one is due, because the host
    // receives bytes in queue order.
    while (n < answers_.size() && answers_[n].visibleAt <= now)
        ++n;
    return n;
}

bool ChannelA::write(const uint8_t* data, uint32_t n)
{
    roundTrip(&UsbCounters::writes);
    int64_t busMicros = 0;
    {
        std::lock_guard lock(mutex_);
        if (goneLocked())
            return false;
        // At the 16 MiB limit the oldest 8 MiB go in one cut, so the costly erase at the front
        // does not recur on each write.
        if (trace_.size() + n > traceLimit)
            trace_.erase(trace_.begin(),
                         trace_.begin() + static_cast<ptrdiff_t>(std::min(trace_.size(), traceLimit / 2)));
        trace_.insert(trace_.end(), data, data + n);
        if (bitMode_ != mpsseMode)
            return true; // outside MPSSE mode the bytes leave on the serial line
        const int64_t now = time_.nowMicros();
        updateLocked(now);
        MpsseInterpreter::Output out;
        // The engine counts line time in nanoseconds, hence the factor of 1000.
        engine_.setLineTime(now * 1000);
        engine_.feed(data, n, out);
        if (busTime_) {
            // Keeps the part below a microsecond for the next write, so many short writes still
            // add up. Three writes of 400 ns take 0, 0 and 1 microsecond and leave 200 ns.
            busNanosCarry_ += out.busNanos;
            busMicros = busNanosCarry_ / 1000;
            busNanosCarry_ %= 1000;
        }
        // The answers exist once the engine has carried out the commands before them: the write returns
        // only then (below), so they are marked as of its start.
        if (!silent_ && now >= silentUntil_) {
            // A send-immediate also releases answers left waiting by earlier writes, not only
            // those of this one.
            if (out.sendImmediate)
                for (Answer& a : answers_)
                    a.visibleAt = std::min(a.visibleAt, now);
            // With 250 microseconds on the bus and the default 16 ms latency, an answer becomes
            // visible 16,250 microseconds after the write began.
            const int64_t later = now + busMicros + int64_t{latencyMs_} * 1000;
            for (size_t i = 0; i < out.answers.size(); ++i)
                answers_.push_back({out.answers[i], i < out.immediate ? now : later});
        }
    }
    // The write returns once the engine has carried its commands out.
    if (busMicros > 0)
        time_.sleepMicros(busMicros);
    return true;
}

bool ChannelA::queueStatus(uint32_t& bytes)
{
    roundTrip(&UsbCounters::statusPolls);
    std::lock_guard lock(mutex_);
    if (goneLocked())
        return false;
    const int64_t now = time_.nowMicros();
    updateLocked(now);
    bytes = static_cast<uint32_t>(visibleLocked(now));
    return true;
}

bool ChannelA::read(uint8_t* buffer, uint32_t n, uint32_t& got)
{
    roundTrip(&UsbCounters::reads);
    got = 0;
    std::unique_lock lock(mutex_);
    // Set once, so repeated waits do not extend the time-out. With a time-out of 0 the first pass
    // returns what is visible.
    const int64_t deadline = time_.nowMicros() + int64_t{readTimeoutMs_} * 1000;
    for (;;) {
        if (goneLocked())
            return false;
        const int64_t now = time_.nowMicros();
        updateLocked(now);
        const size_t visible = visibleLocked(now);
        // A read that times out still succeeds and hands over fewer than n bytes, possibly none.
        if (visible >= n || now >= deadline) {
            got = static_cast<uint32_t>(std::min<size_t>(n, visible));
            for (uint32_t i = 0; i < got; ++i)
                buffer[i] = answers_[i].byte;
            answers_.erase(answers_.begin(), answers_.begin() + got);
            return true;
        }
        int64_t wake = deadline;
        // With n answers queued, the n-th one's time is the earliest moment worth waking for; with
        // fewer, only the deadline or the stale bytes can set the time.
        if (answers_.size() >= n)
            wake = std::min(wake, answers_[n - 1].visibleAt);
        if (staleDue_ >= 0)
            wake = std::min(wake, staleDue_);
        lock.unlock();
        // Sleeps at least 1 microsecond, so the loop still advances time when the n-th answer is
        // due but one ahead of it is not. Everything is tested afresh after the lock is retaken.
        time_.sleepMicros(std::max<int64_t>(wake - now, 1));
        lock.lock();
    }
}

bool ChannelA::purge(uint32_t mask)
{
    std::lock_guard lock(mutex_);
    if (goneLocked())
        return false;
    // Bit 0 is the receive side and bit 1 the transmit side, as in D2XX; a mask of 3 does both.
    if (mask & 1)
        answers_.clear();
    if (mask & 2)
        engine_.dropPending();
    return true;
}

bool ChannelA::reset()
{
    std::lock_guard lock(mutex_);
    if (goneLocked())
        return false;
    answers_.clear();
    // Leaves MPSSE mode, so later writes are traced but not carried out until setBitMode selects
    // it again. The latency timer and read time-out keep their values.
    bitMode_ = 0;
    engine_.reset();
    pins_.release();
    return true;
}

bool ChannelA::setBitMode(uint8_t, uint8_t mode)
{
    std::lock_guard lock(mutex_);
    if (goneLocked())
        return false;
    bitMode_ = mode;
    // Any mode change restarts the engine with every line an input.
    engine_.reset();
    pins_.release();
    // Scheduled on the first switch to MPSSE mode only. The flag is not cleared by reset, so a
    // host that starts the engine again does not get the stale bytes twice.
    if (mode == mpsseMode && !staleScheduled_ && !staleAnswers_.empty()) {
        staleScheduled_ = true;
        staleDue_ = time_.nowMicros() + staleAfter_;
    }
    return true;
}

bool ChannelA::setTimeouts(uint32_t readMs, uint32_t)
{
    std::lock_guard lock(mutex_);
    // The value is stored even when the bridge has gone; the write time-out is not used.
    readTimeoutMs_ = readMs;
    return !goneLocked();
}

bool ChannelA::setLatencyTimer(uint8_t ms)
{
    std::lock_guard lock(mutex_);
    if (goneLocked())
        return false;
    latencyMs_ = ms;
    return true;
}

bool ChannelA::setUsbParameters(uint32_t, uint32_t)
{
    std::lock_guard lock(mutex_);
    return !goneLocked();
}

void ChannelA::unplug()
{
    std::lock_guard lock(mutex_);
    unplugged_ = true;
}

void ChannelA::unplugAt(int64_t micros)
{
    std::lock_guard lock(mutex_);
    // Does not undo unplug(): either condition alone makes the bridge gone.
    unplugAt_ = micros;
}

bool ChannelA::gone()
{
    std::lock_guard lock(mutex_);
    return goneLocked();
}

std::vector<uint8_t> ChannelA::trace()
{
    std::lock_guard lock(mutex_);
    return trace_;
}

void ChannelA::clearTrace()
{
    std::lock_guard lock(mutex_);
    trace_.clear();
}

uint8_t ChannelA::bitMode()
{
    std::lock_guard lock(mutex_);
    return bitMode_;
}

uint8_t ChannelA::latencyTimer()
{
    std::lock_guard lock(mutex_);
    return latencyMs_;
}

void ChannelA::attach(uint8_t address, std::shared_ptr<I2cDevice> device, std::function<bool()> reachable)
{
    std::lock_guard lock(mutex_);
    bus_.attach(address, std::move(device), std::move(reachable));
}

void ChannelA::setNackFaults(std::vector<NackFault> faults)
{
    std::lock_guard lock(mutex_);
    bus_.setFaults(std::move(faults));
}

std::vector<I2cEvent> ChannelA::busLog()
{
    std::lock_guard lock(mutex_);
    return bus_.log();
}

void ChannelA::clearBusLog()
{
    std::lock_guard lock(mutex_);
    bus_.clearLog();
    bus_.clearLineLog();
}

GpioOutputs ChannelA::outputs()
{
    std::lock_guard lock(mutex_);
    return pins_.outputs();
}

std::vector<GpioEvent> ChannelA::gpioHistory()
{
    std::lock_guard lock(mutex_);
    return pins_.history();
}

void ChannelA::clearGpioHistory()
{
    std::lock_guard lock(mutex_);
    pins_.clearHistory();
}

void ChannelA::setGpioListener(std::function<void(const GpioOutputs&)> listener)
{
    std::lock_guard lock(mutex_);
    // The listener gets the present outputs before it is installed, under the same lock, so no
    // change can slip in between. The mutex is not recursive, so a listener that called back into
    // the channel would block.
    if (listener)
        listener(pins_.outputs());
    pins_.setListener(std::move(listener));
}

void ChannelA::setGpioInputs(uint8_t low, uint8_t high)
{
    std::lock_guard lock(mutex_);
    pins_.setInputs(low, high);
}

uint8_t ChannelA::lowPins()
{
    std::lock_guard lock(mutex_);
    return pins_.readLow(bus_.scl(), bus_.sda());
}

uint8_t ChannelA::highPins()
{
    std::lock_guard lock(mutex_);
    return pins_.readHigh();
}

ChannelA::EngineSettings ChannelA::engineSettings()
{
    std::lock_guard lock(mutex_);
    // Filled by position, so the order must match EngineSettings; swapping two of the bool fields
    // would still compile.
    return {engine_.clockDivisor(), engine_.divideBy5(), engine_.adaptiveClocking(), engine_.threePhaseClocking(),
            engine_.loopback(), engine_.clockHz()};
}

void ChannelA::setEngineSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void ChannelA::setEngineSilentUntil(int64_t boardMicros)
{
    std::lock_guard lock(mutex_);
    // Works beside setEngineSilent: answers are queued only when that flag is off and this time
    // has been reached.
    silentUntil_ = boardMicros;
}

void ChannelA::setBusTime(bool on)
{
    std::lock_guard lock(mutex_);
    busTime_ = on;
    // Starts from zero, so a fraction left from earlier writes is not charged to later ones.
    busNanosCarry_ = 0;
}

void ChannelA::setRecordLines(bool on)
{
    std::lock_guard lock(mutex_);
    bus_.setRecordLines(on);
}

std::vector<LineState> ChannelA::lineLog()
{
    std::lock_guard lock(mutex_);
    return bus_.lineLog();
}

std::vector<int64_t> ChannelA::lineTimes()
{
    std::lock_guard lock(mutex_);
    return bus_.lineTimes();
}

void ChannelA::setRoundTripMicros(int64_t micros)
{
    std::lock_guard lock(mutex_);
    // A negative cost becomes 0, and roundTrip then does not sleep.
    roundTripMicros_ = std::max<int64_t>(micros, 0);
}

ChannelA::UsbCounters ChannelA::usbCounters()
{
    std::lock_guard lock(mutex_);
    return counters_;
}

void ChannelA::resetUsbCounters()
{
    std::lock_guard lock(mutex_);
    counters_ = {};
}

} // namespace ondrel::sim
