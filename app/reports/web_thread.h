#pragma once
// The report thread: every cycle (400 ms through the program's clock, then the work) it takes a snapshot of
// the window's values on the main thread, builds the reception report, appends its line to the data log
// while saving is on, and posts the report with its own HTTP client while reporting is on. It starts
// running when made. Terminate is seen within a slice of the sleep, after the snapshot and before the post,
// and it aborts a post in progress, so a stop never waits for the report server.
//
// The main-thread steps (the snapshot, the counters) go through the mailbox, which the main thread drains
// from its event loop and while it waits for the thread to end (WaitFor), so neither can block the other.
// The thread holds no lock across such a call.
#include "app/reports/data_log.h"
#include "app/reports/report_document.h"
#include "web/report_upload.h"

#include "hardware/event_wait.h"
#include "receiver/receiver_state.h"
#include "stream/reader/main_thread_mailbox.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ondrel::app {

// The counters the window shows after every upload attempt.
struct ReportCounters {
    std::string sizeTxt;   // SizeMemStream: bytes of the last report posted
    std::string NbErrTxt;  // NbWebErrTxt: failed uploads since start-up
    std::string NumErrTxt; // TxtErrorNumber: the last socket error number
};

struct WebThreadLinks {
    stream::MainThreadMailbox& mailbox;
    receiver::ReceiverState& state;
    DataLog& dataLog;
    // Main thread, synchronous: the window's values and ReportBoardText.
    std::function<ReportSnapshot()> CollectReportValues;
    // Main thread, synchronous: the counters, and whether the upload rule switches reporting off.
    std::function<void(const ReportCounters&, bool switchReportingOff)> ShowReportCounters;
    // Main thread, queued: a write to the data log failed (the text for the memo).
    std::function<void(const std::string&)> DataLogFailed;
    // Main thread, queued: the thread ended on a failure (the text for the memo).
    std::function<void(const std::string&)> ThreadFailed;
    // The report service's address; empty: nothing is posted.
    std::string url;
    // Wall-clock time for the data log's lines; the system's when empty.
    std::function<std::chrono::system_clock::time_point()> now;
};

class TWebThread {
public:
    static constexpr int64_t CycleSleepMicros = 400'000;

    // Starts the thread at once; it owns `IdHTTP1`.
    TWebThread(WebThreadLinks links, std::unique_ptr<web::ReportPoster> IdHTTP1);
    // Terminates the thread and waits for it (serving its calls), when that was not done.
    ~TWebThread();
    TWebThread(const TWebThread&) = delete;
    TWebThread& operator=(const TWebThread&) = delete;

    // Main thread: asks the thread to end, and aborts its post in progress.
    void Terminate();
    // Waits until the thread has ended, running its calls onto the main thread meanwhile.
    void WaitFor();
    bool Finished() const { return finished_.load(std::memory_order_acquire); }

private:
    void Execute();
    // One report cycle after the sleep; false when the main thread no longer takes calls.
    bool Cycle();
    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    // Runs `step` on the main thread and waits for it; a failure raised there is raised here. False when
    // the mailbox is closed.
    bool Synchronize(const std::function<void()>& step);

    WebThreadLinks links_;
    std::unique_ptr<web::ReportPoster> IdHTTP1;
    // The counters' texts; only the thread writes them, the main thread reads them inside ShowReportCounters.
    std::string sizeTxt = "=======";
    std::string NumErrTxt = ".....";
    std::string NbErrTxt = "0";
    ReportSnapshot snapshot_;
    std::atomic<bool> terminated_{false};
    EventSignal stopAsked_; // wakes the cycle's sleep when the stop is asked for
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace ondrel::app
