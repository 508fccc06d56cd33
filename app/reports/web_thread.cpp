/*
 * Runs the report cycle on its own thread and hands work that touches the window to the main
 * thread through the mailbox, either waiting for it (Synchronize) or queuing it (Post). A cycle
 * that returns false ends the loop, as does an exception, which is queued as a message. Stopping
 * takes two calls in order: Terminate raises the flag and breaks the waits, then WaitFor serves
 * the mailbox until the thread has ended.
 */
#include "app/reports/web_thread.h"

#include "hardware/clock.h"

#include <pugixml.hpp>

#include <exception>
#include <stdexcept>

namespace ondrel::app {

TWebThread::TWebThread(WebThreadLinks links, std::unique_ptr<web::ReportPoster> poster)
    : links_(std::move(links)), IdHTTP1(std::move(poster))
{
    if (!links_.now)
        links_.now = [] { return std::chrono::system_clock::now(); };
    // Started last, once the clock fallback is set, because Execute uses the members at once.
    thread_ = std::thread([this] { Execute(); });
}

TWebThread::~TWebThread()
{
    Terminate();
    WaitFor();
}

void TWebThread::Terminate()
{
    // The flag is set before the notification, so the woken sleep finds its condition true.
    terminated_.store(true, std::memory_order_release);
    stopAsked_.Notify();
    if (IdHTTP1)
        IdHTTP1->Cancel();
}

void TWebThread::WaitFor()
{
    if (!thread_.joinable())
        return;
    // A bare join could deadlock: the thread may be waiting in Synchronize for this very thread to
    // run its step.
    links_.mailbox.ServeUntil([this] { return Finished(); });
    thread_.join();
    links_.mailbox.Drain(); // what the thread queued last
}

bool TWebThread::Synchronize(const std::function<void()>& step)
{
    std::exception_ptr failure;
    const bool ran = links_.mailbox.Call([&] {
        try {
            step();
        } catch (...) {
            // The exception is carried back to the report thread, so it does not escape into the
            // main thread's mailbox handling.
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return ran;
}

void TWebThread::Execute()
{
    // pugixml needs no per-thread set-up.
    try {
        while (!Terminated()) {
            stopAsked_.WaitFor([this] { return Terminated(); }, CycleSleepMicros);
            if (Terminated() || !Cycle())
                break;
        }
    } catch (const std::exception& e) {
        if (links_.ThreadFailed)
            links_.mailbox.Post([report = links_.ThreadFailed, text = std::string(e.what())] {
                report("Reception reports stopped: " + text);
            });
    } catch (...) {
        if (links_.ThreadFailed)
            links_.mailbox.Post([report = links_.ThreadFailed] { report("Reception reports stopped"); });
    }
    // Reached after a normal end and after a caught failure alike. The flag must be set before
    // Wake, or WaitFor could wake, still see false and go back to waiting.
    finished_.store(true, std::memory_order_release);
    links_.mailbox.Wake();
}

bool TWebThread::Cycle()
{
    // The main thread fills snapshot_ while this thread waits, so the member needs no lock.
    if (!Synchronize([this] { snapshot_ = links_.CollectReportValues(); }))
        return false;
    int milliseconds = 0;
    const std::tm when = LocalTimeOf(links_.now(), &milliseconds);

    const ReportWords words = ReadReportWords(links_.state);
    const ReportSettings settings = ReadReportSettings(links_.state.ConfigSettings);
    pugi::xml_document document;
    BuildReportDocument(document, snapshot_, words, settings);

    if (snapshot_.SaveOn && links_.state.DataLogOpen) {
        // A failed append is only queued as a message; the cycle goes on to the post.
        const std::string failure = links_.dataLog.AppendLine(DataLogLine(snapshot_, words, settings, when, milliseconds));
        if (!failure.empty() && links_.DataLogFailed)
            links_.mailbox.Post([report = links_.DataLogFailed, failure] { report(failure); });
    }

    if (snapshot_.WebOn && !links_.url.empty()) {
        const std::string body = SerialiseReport(document);
        if (Terminated())
            return false; // nothing is posted once the stop is asked for
        sizeTxt = std::to_string(body.size());
        const web::UploadResult result = IdHTTP1->Post(links_.url, body);
        if (result.cancelled)
            return false; // stopped while posting: not an upload failure
        bool switchOff = false;
        if (!result.ok) {
            const web::UploadFailureOutcome outcome = web::CountUploadFailure(links_.state.WebErrorCount, result.socketError);
            NbErrTxt = outcome.NbErrTxt;
            if (outcome.NumErrTxt)
                NumErrTxt = *outcome.NumErrTxt;
            IdHTTP1->Disconnect();
            switchOff = outcome.switchReportingOff;
        }
        const ReportCounters counters{sizeTxt, NbErrTxt, NumErrTxt};
        if (!Synchronize([&] { links_.ShowReportCounters(counters, switchOff); }))
            return false;
    }
    return true;
}

} // namespace ondrel::app
