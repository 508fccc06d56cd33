#pragma once
// The stream reader's pause gate. The main thread asks for a pause, a resume or the end; the reader
// honours them at its one safe point, before each read attempt, where it holds no lock and has no driver
// call under way. Ending releases a pause. Long waits of the reader poll Interrupted() so that a pause or
// the end is reached within one driver call.
#include "hardware/event_wait.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ondrel::stream {

class PauseGate {
public:
    explicit PauseGate(bool paused) : paused_(paused) {}

    // Main thread.
    void Suspend();
    void Resume();
    void Terminate();
    bool Suspended() const { return paused_.load(std::memory_order_acquire); }
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }

    // Reader: waits here while a pause is asked; false once the end is asked.
    bool Pass();
    // Reader: a pause or the end is asked.
    bool Interrupted() const { return Suspended() || Terminated(); }
    // Reader: waits `micros` through the program's clock in short steps; false when a pause or the end
    // was asked meanwhile (the wait then ends early).
    bool Sleep(int64_t micros);

    // True while the reader waits at the gate.
    bool Parked() const { return parked_.load(std::memory_order_acquire); }
    // Notified each time the reader parks at the gate or leaves it, and when its thread ends.
    EventSignal& Changes() { return changes_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> paused_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> parked_{false};
    EventSignal changes_;
};

} // namespace ondrel::stream
