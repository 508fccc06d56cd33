// Calls from a worker onto the main thread.
#include "stream/reader/main_thread_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using ondrel::stream::MainThreadMailbox;

TEST(MainThreadMailbox, OnTheMainThreadACallRunsAtOnce)
{
    MainThreadMailbox box;
    int runs = 0;
    // Call runs the task before it returns; queued instead, it would wait for the very thread that
    // has to serve it.
    EXPECT_TRUE(box.Call([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(box.Pending(), 0u);
}

TEST(MainThreadMailbox, WorkerCallsRunOnTheMainThreadInOrder)
{
    MainThreadMailbox box;
    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> order; // touched on the main thread only
    std::atomic<bool> done{false};
    std::thread worker([&] {
        box.Post([&] { order.push_back(1); });
        // Call blocks until its task has run, so 3 cannot be posted before 2 is done.
        EXPECT_TRUE(box.Call([&] {
            EXPECT_EQ(std::this_thread::get_id(), main);
            order.push_back(2);
        }));
        box.Post([&] { order.push_back(3); });
        done = true;
        // The flag alone does not rouse a main thread asleep in ServeUntil.
        box.Wake();
    });
    box.ServeUntil([&] { return done.load(); });
    worker.join();
    // ServeUntil may see the flag while the last post is still queued; this runs it.
    box.Drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadMailbox, ClosingReleasesAWaitingCallerWithoutRunningItsTask)
{
    MainThreadMailbox box;
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::thread worker([&] { result = box.Call([&] { ran = true; }) ? 1 : 0; });
    // Without this wait Close could come first, and the call would be refused on arrival instead
    // of released while waiting.
    while (box.Pending() == 0) // the worker waits for its call now
        std::this_thread::yield();
    box.Close();
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(box.Call([] {}));
}

TEST(MainThreadMailbox, ATaskMayDrainTheMailboxItself)
{
    // A modal dialog shown by one task runs an event loop that drains the mailbox.
    MainThreadMailbox box;
    std::vector<int> order;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        box.Post([&] {
            order.push_back(1);
            // Task 2 must be queued before the nested drain, or the order would be 1, 3, 2. The
            // running task itself no longer counts as pending.
            while (box.Pending() == 0)
                std::this_thread::yield();
            box.Drain(); // the nested loop
            order.push_back(3);
        });
        box.Post([&] { order.push_back(2); });
        done = true;
        box.Wake();
    });
    box.ServeUntil([&] { return done.load(); });
    worker.join();
    box.Drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A wake lost between the check of the flag and the sleep would hang a round, so many rounds vary
// the timing; odd ones put a Call before the end.
TEST(MainThreadMailbox, ServeUntilSeesAnEndSignalledAtAnyMoment)
{
    for (int round = 0; round < 200; ++round) {
        MainThreadMailbox box;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            if (round % 2)
                box.Call([] {});
            done = true;
            box.Wake();
        });
        box.ServeUntil([&] { return done.load(); });
        worker.join();
    }
}
