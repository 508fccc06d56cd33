/*
 * Carries tasks from worker threads to the main thread through one queue under one mutex. Queue
 * adds an item and wakes the main thread; Drain takes items off one at a time and runs them
 * unlocked. Call sleeps until its Waiter, which lives on the caller's own stack, is marked
 * finished by Drain or Close. ServeUntil alternates draining with sleeping.
 */
#include "stream/reader/main_thread_mailbox.h"

namespace ondrel::stream {

MainThreadMailbox::MainThreadMailbox() : mainThread_(std::this_thread::get_id()) {}

MainThreadMailbox::~MainThreadMailbox() { Close(); }

bool MainThreadMailbox::Queue(Item item)
{
    // Copied under the lock but called after it, so that the callback may use the mailbox without
    // a deadlock.
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        queue_.push_back(std::move(item));
        notify = notify_;
    }
    mainWakes_.notify_all();
    if (notify)
        notify();
    return true;
}

bool MainThreadMailbox::Call(std::function<void()> task)
{
    // Queuing here would make the main thread wait for itself, since it is the one that drains.
    if (OnMainThread()) {
        {
            std::lock_guard lock(mutex_);
            if (closed_)
                return false;
        }
        task();
        return true;
    }
    Waiter waiter;
    if (!Queue({std::move(task), &waiter}))
        return false;
    std::unique_lock lock(mutex_);
    callsDone_.wait(lock, [&] { return waiter.finished; });
    return waiter.ran;
}

void MainThreadMailbox::Post(std::function<void()> task) { Queue({std::move(task), nullptr}); }

size_t MainThreadMailbox::Drain()
{
    size_t ran = 0;
    for (;;) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return ran;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        // The caller is released even when the task throws.
        struct Release {
            MainThreadMailbox& box;
            Waiter* waiter;
            ~Release()
            {
                if (!waiter)
                    return;
                {
                    // Once the caller sees `finished` it may return and its Waiter is gone, so the
                    // waiter is not touched after this block.
                    std::lock_guard lock(box.mutex_);
                    waiter->finished = true;
                }
                box.callsDone_.notify_all();
            }
        } release{*this, item.waiter};
        if (item.waiter)
            item.waiter->ran = true; // set before the task so that the caller sees it with `finished`
        item.task();
        ++ran;
    }
}

void MainThreadMailbox::ServeUntil(const std::function<bool()>& done)
{
    for (;;) {
        Drain();
        uint64_t seen;
        {
            std::lock_guard lock(mutex_);
            // Read before done() is tested: a Wake() that comes between the test and the wait
            // changes wakes_ and ends the wait at once, so it is not lost.
            seen = wakes_;
        }
        if (done())
            return;
        std::unique_lock lock(mutex_);
        mainWakes_.wait(lock, [&] { return !queue_.empty() || wakes_ != seen; });
    }
}

void MainThreadMailbox::Wake()
{
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    mainWakes_.notify_all();
}

void MainThreadMailbox::SetNotify(std::function<void()> notify)
{
    std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

void MainThreadMailbox::Close()
{
    // Declared outside the locked block, so that the dropped tasks are destroyed after the mutex
    // is released.
    std::deque<Item> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
        for (Item& item : dropped)
            if (item.waiter)
                item.waiter->finished = true;
    }
    callsDone_.notify_all();
}

size_t MainThreadMailbox::Pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace ondrel::stream
