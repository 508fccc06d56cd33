#pragma once
// The request to end the program that a signal makes, as the hardware layer honours it. A long action (a
// module test, a picture sent byte by byte, a check, the receiver's start-up) is a run of bridge transfers
// and waits on the thread that runs the program's actions; once a stop is requested that thread starts no
// transfer on a command engine's channel (they fail at once, without reaching the driver, and are not taken
// for a lost device) and its waits fail at once, so the action unwinds through its own failure paths within
// its next step. The program then runs its exit steps: BeginExitSteps first (each program's exit steps call
// it, whatever way they are reached), from which the board is driven again, so that they still switch the
// LNB supply off and close the devices; a signal during them changes nothing.
//
//   StopEndsActionsOnThisThread();  // the main thread, once, before the signals are caught
//   RequestStop();                  // from the signal handler
//   ...                             // the action under way fails through, back to the event loop
//   BeginExitSteps();               // then the program's Quit
#include <atomic>

namespace ondrel::hw {

namespace stop_detail {
enum : int { None = 0, Requested = 1, Exiting = 2 };
inline std::atomic<int> state{None};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
inline thread_local bool actionThread = false;
} // namespace stop_detail

// Async-signal safe: asks the action under way to end. Nothing once the exit steps have begun.
inline void RequestStop() noexcept
{
    int expected = stop_detail::None;
    stop_detail::state.compare_exchange_strong(expected, stop_detail::Requested);
}

// On the thread that runs the program's actions: a stop was requested and the exit steps have not begun
// yet. Always false on other threads (the stream reader, the report thread), whose waits and ends belong to
// the exit steps.
inline bool StopRequested() noexcept
{
    return stop_detail::actionThread && stop_detail::state.load() == stop_detail::Requested;
}

// The exit steps begin: the board is driven again, whatever comes after.
inline void BeginExitSteps() noexcept { stop_detail::state.store(stop_detail::Exiting); }

// The calling thread runs the program's actions: a stop ends what it does.
inline void StopEndsActionsOnThisThread() noexcept { stop_detail::actionThread = true; }

// No stop requested and no exit begun (the end of a watch for the signals; tests).
inline void ClearStopRequest() noexcept { stop_detail::state.store(stop_detail::None); }

// Exit steps that ran before are over (a new watch for the signals); a stop already requested stays.
inline void ForgetExitSteps() noexcept
{
    int expected = stop_detail::Exiting;
    stop_detail::state.compare_exchange_strong(expected, stop_detail::None);
}

} // namespace ondrel::hw
