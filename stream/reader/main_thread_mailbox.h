#pragma once
// Calls from a worker thread onto the main thread. A worker queues a task and, for a synchronous call,
// waits until the main thread has run it. The main thread runs the queued tasks whenever it drains the
// mailbox: from its event loop, and while it waits for a worker to end (ServeUntil), so a worker waiting
// for the main thread can always finish, whatever the timing. A worker holds no lock across a call.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ondrel::stream {

class MainThreadMailbox {
public:
    // The constructing thread is the main thread.
    MainThreadMailbox();
    ~MainThreadMailbox();
    MainThreadMailbox(const MainThreadMailbox&) = delete;
    MainThreadMailbox& operator=(const MainThreadMailbox&) = delete;

    // Worker: runs `task` on the main thread and returns once it has run. On the main thread itself the
    // task runs at once. False, without running it, when the mailbox is closed (now or before it ran).
    bool Call(std::function<void()> task);
    // Worker: queues `task` for the main thread and returns at once; dropped when the mailbox is closed.
    void Post(std::function<void()> task);

    // Main thread: runs the tasks queued so far, in order; returns how many ran. A task may itself drain
    // the mailbox (a modal dialog's event loop does): each task is taken off the queue before it runs.
    size_t Drain();
    // Main thread: drains the mailbox until `done` holds. `done` is tested again after each task and
    // after each Wake(); the worker calls Wake() once it has ended.
    void ServeUntil(const std::function<bool()>& done);
    // Any thread: makes ServeUntil test its condition again.
    void Wake();
    // `notify` runs on the queuing thread each time a task is queued, so that the main thread's event
    // loop can schedule a Drain. It must not block.
    void SetNotify(std::function<void()> notify);
    // Main thread: refuses further tasks; queued tasks are dropped and their waiting callers released.
    void Close();

    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
    // Tasks queued and not yet run.
    size_t Pending() const;

private:
    struct Waiter {
        bool finished = false;
        bool ran = false;
    };
    struct Item {
        std::function<void()> task;
        Waiter* waiter; // nullptr for a posted task
    };
    bool Queue(Item item); // false when closed

    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable mainWakes_; // a task arrived, or Wake()
    std::condition_variable callsDone_; // a synchronous call has run (or was dropped)
    std::deque<Item> queue_;
    std::function<void()> notify_;
    uint64_t wakes_ = 0;
    bool closed_ = false;
};

} // namespace ondrel::stream
