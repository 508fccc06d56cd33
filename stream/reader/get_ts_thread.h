#pragma once
// The stream reader thread. It is created paused: it runs nothing until its first Resume. The main
// thread pauses, resumes and ends it; the reader honours these at its safe point before each read
// attempt (Terminate also releases a pause). WaitFor, on the main thread, keeps serving the reader's
// calls onto the main thread until the reader has ended, so it cannot block.
#include "stream/reader/pause_gate.h"
#include "stream/reader/ts_reader.h"

#include <atomic>
#include <memory>
#include <thread>

namespace ondrel::stream {

class TGetTSThread {
public:
    explicit TGetTSThread(const ReaderLinks& links);
    // Ends the reader and waits for it (serving its calls), when that has not been done.
    ~TGetTSThread();
    TGetTSThread(const TGetTSThread&) = delete;
    TGetTSThread& operator=(const TGetTSThread&) = delete;

    // Main thread.
    void Suspend() { gate_.Suspend(); }
    void Resume() { gate_.Resume(); }
    void Terminate() { gate_.Terminate(); }
    bool Suspended() const { return gate_.Suspended(); }
    bool Terminated() const { return gate_.Terminated(); }
    // Waits until the reader has ended, running its calls onto the main thread meanwhile.
    void WaitFor();
    // Bounded waits for the reader's acknowledgements (main thread; the reader's calls onto the main
    // thread wait meanwhile). Each ends as soon as the reader has done it, or after `boundMicros`.
    // The reader has left its gate after a resume (or has ended).
    EventWaitResult AwaitRunning(int64_t boundMicros);
    // The reader has parked at its gate after a pause (or has ended).
    EventWaitResult AwaitParked(int64_t boundMicros);
    // The reader's thread has ended.
    EventWaitResult AwaitFinished(int64_t boundMicros);

    // The thread function has returned.
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // The reader is parked at its safe point (paused, holding nothing).
    bool Parked() const { return gate_.Parked(); }
    // The reader's thread (main thread; no longer its own once WaitFor has joined it).
    std::thread::id ThreadId() const { return thread_.get_id(); }
    // The reader's state; read it from another thread only after WaitFor.
    const TsReader& Reader() const { return *reader_; }

private:
    void Run();

    MainThreadMailbox& mailbox_;
    PauseGate gate_{true};
    std::unique_ptr<TsReader> reader_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace ondrel::stream
