/*
 * Runs a TsReader on its own thread and lets the main thread wait for its changes of state. Run
 * passes the gate once, executes the reader, then publishes finished_ and wakes both kinds of
 * waiter: the bounded Await calls sleep on the gate's change signal, while WaitFor sleeps in the
 * mailbox.
 */
#include "stream/reader/get_ts_thread.h"

namespace ondrel::stream {

TGetTSThread::TGetTSThread(const ReaderLinks& links)
    : mailbox_(links.mailbox), reader_(std::make_unique<TsReader>(links, gate_))
{
    // Started in the body, once the members are built, because Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

TGetTSThread::~TGetTSThread()
{
    Terminate();
    WaitFor();
}

void TGetTSThread::Run()
{
    // A reader ended before its first resume never touches the channel.
    if (gate_.Pass())
        reader_->Execute();
    finished_.store(true, std::memory_order_release);
    gate_.Changes().Notify();
    mailbox_.Wake();
}

EventWaitResult TGetTSThread::AwaitRunning(int64_t boundMicros)
{
    return gate_.Changes().WaitFor([this] { return !Parked() || Finished(); }, boundMicros);
}

EventWaitResult TGetTSThread::AwaitParked(int64_t boundMicros)
{
    return gate_.Changes().WaitFor([this] { return Parked() || Finished(); }, boundMicros);
}

EventWaitResult TGetTSThread::AwaitFinished(int64_t boundMicros)
{
    return gate_.Changes().WaitFor([this] { return Finished(); }, boundMicros);
}

void TGetTSThread::WaitFor()
{
    if (!thread_.joinable())
        return;
    mailbox_.ServeUntil([this] { return Finished(); });
    thread_.join();
    mailbox_.Drain(); // what the reader posted last
}

} // namespace ondrel::stream
