// The report thread: its cycle in virtual time, its main-thread steps through the mailbox, the upload rule
// with a scripted HTTP client, real posts to a server of the test on 127.0.0.1, and how it ends.
#include "app/reports/web_thread.h"
#include "hardware/clock.h"
#include "stream/reader/reader_rig.h"
#include "support/loopback_http_server.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing {
namespace {

using namespace std::chrono_literals;

// An HTTP client that answers from a script (success once the script is used up).
class ScriptedPoster final : public web::ReportPoster {
public:
    // The two counters belong to the test and are reached by pointer because the poster is handed
    // over to the thread object and destroyed with it.
    explicit ScriptedPoster(std::deque<web::UploadResult> script, int* posts, int* disconnects)
        : script_(std::move(script)), posts_(posts), disconnects_(disconnects)
    {
    }
    web::UploadResult Post(const std::string&, const std::string&) override
    {
        ++*posts_;
        if (script_.empty())
            return {true, std::nullopt, {}};
        web::UploadResult r = script_.front();
        script_.pop_front();
        return r;
    }
    void Disconnect() override { ++*disconnects_; }

private:
    std::deque<web::UploadResult> script_;
    int* posts_;
    int* disconnects_;
};

// The test body plays the main thread. The callbacks in the links run when it serves the mailbox,
// so the vectors and the snapshot they touch need no lock. Virtual time makes the cycles exact and
// quick, and the thread is declared last because it uses what stands above it.
class WebThreadTest : public ::testing::Test {
protected:
    WebThreadTest()
    {
        web::InitHttpLibrary();
        state.ConfigSettings.set("Version", "991h");
        state.ConfigSettings.set("OM_ID", "F1ABC");
        state.ConfigSettings.set("ForumPassword", "secret");
        snapshot.freqtxt = "01255000";
        snapshot.fecValTxt = "3/4 QPSK_LP35";
    }
    // The thread has to go while the mailbox, the clock and the vectors used by its callbacks
    // still exist.
    ~WebThreadTest() override { thread.reset(); }

    // The default URL is never contacted when a scripted poster is used, since that ignores its
    // arguments. Without a log of its own, a test gets the fixture's.
    app::WebThreadLinks Links(const std::string& url = "http://127.0.0.1:9/pavrino-ihm/pavrino-set.php",
                              app::DataLog* log = nullptr)
    {
        app::WebThreadLinks links{mailbox, state, log ? *log : dataLog};
        links.CollectReportValues = [this] {
            // The time is noted before the possible throw, so a failing step still counts as a
            // cycle.
            collectTimes.push_back(clock.nowMicros());
            if (collectFails)
                throw std::runtime_error("the window is gone");
            return snapshot;
        };
        links.ShowReportCounters = [this](const app::ReportCounters& c, bool off) {
            counters.push_back(c);
            switchedOff.push_back(off);
            if (off)
                snapshot.WebOn = false; // the switch goes off; the next snapshot sees it
        };
        links.DataLogFailed = [this](const std::string& text) { memo.push_back(text); };
        links.ThreadFailed = [this](const std::string& text) { memo.push_back(text); };
        links.url = url;
        return links;
    }
    void Start(app::WebThreadLinks links, std::unique_ptr<web::ReportPoster> poster)
    {
        thread = std::make_unique<app::TWebThread>(std::move(links), std::move(poster));
    }
    // Serves the thread's calls until `done` (checked after each one).
    void ServeUntil(const std::function<bool()>& done) { mailbox.ServeUntil([&] { return done() || thread->Finished(); }); }
    // Waiting after the request to end also makes the counts and vectors final, so tests can read
    // them without a race.
    void Stop()
    {
        thread->Terminate();
        thread->WaitFor();
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
    stream::MainThreadMailbox mailbox;
    receiver::ReceiverState state;
    app::DataLog dataLog;
    app::ReportSnapshot snapshot;
    bool collectFails = false;
    std::vector<int64_t> collectTimes;
    std::vector<app::ReportCounters> counters;
    std::vector<bool> switchedOff;
    std::vector<std::string> memo;
    int posts = 0;
    int disconnects = 0;
    std::unique_ptr<app::TWebThread> thread;
};

TEST_F(WebThreadTest, PostsAReportEvery400MsToTheServer)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    snapshot.WebOn = true;
    Start(Links(web::ReportServiceEndpoint(server.hostAndPort()).url), web::MakeHttpPoster());
    ServeUntil([&] { return counters.size() >= 3; });
    Stop();

    ASSERT_GE(collectTimes.size(), 3u);
    // Exact equality is possible because the clock is virtual: the time the real posts take does
    // not lengthen a cycle.
    for (size_t i = 1; i < collectTimes.size(); ++i)
        EXPECT_EQ(collectTimes[i] - collectTimes[i - 1], app::TWebThread::CycleSleepMicros) << "cycle " << i;
    const std::vector<LoopbackHttpServer::Request> requests = server.requests();
    // Each post must have led to one display of the counters, including any made between the third
    // display and the stop.
    ASSERT_EQ(requests.size(), counters.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        pugi::xml_document report;
        ASSERT_TRUE(report.load_string(requests[i].body.c_str())) << requests[i].body;
        EXPECT_STREQ(report.child("ZorvelReport").child("OM_ID").text().get(), "F1ABC");
        EXPECT_STREQ(report.child("ZorvelReport").child("ForumPassword").text().get(), "secret");
        EXPECT_EQ(counters[i].sizeTxt, std::to_string(requests[i].body.size()));
        EXPECT_EQ(counters[i].NbErrTxt, "0");
        // The dots stand until a failure has supplied a number.
        EXPECT_EQ(counters[i].NumErrTxt, ".....");
    }
    EXPECT_TRUE(memo.empty());
}

TEST_F(WebThreadTest, TheUploadRuleThroughTheThread)
{
    const web::UploadResult hostNotFound{false, web::HostNotFound, "resolve"};
    const web::UploadResult refused{false, web::ConnectionRefused, "refused"};
    const web::UploadResult reset{false, 104, "reset"};
    const web::UploadResult timeOut{false, std::nullopt, "time-out"};
    struct Case {
        const char* name;
        std::deque<web::UploadResult> script;
        int switchedOffAt; // 1-based report whose counters switch reporting off; 0 never
        std::vector<std::string> numbers; // the error number shown after each report
    };
    // In the second row the time-outs keep the number before them on display, so 104 and 10061
    // each appear twice, and the fifth failure switches off because the first four count whatever
    // their kind. The last row follows one that ended on 10061 yet expects dots, so a new thread
    // starts without a number.
    const std::vector<Case> cases = {
        {"four host-not-found stay on, the fifth switches off",
         {hostNotFound, hostNotFound, hostNotFound, hostNotFound, hostNotFound}, 5,
         {"11001", "11001", "11001", "11001", "11001"}},
        {"four others, then host-not-found", {reset, timeOut, refused, timeOut, hostNotFound}, 5,
         {"104", "104", "10061", "10061", "11001"}},
        {"refusals never switch off", std::deque<web::UploadResult>(8, refused), 0, std::vector<std::string>(8, "10061")},
        {"a time-out counts without a number", {timeOut, timeOut}, 0, {".....", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counters.clear();
        switchedOff.clear();
        // The failure count lives in the shared state and outlasts the thread, and the callback
        // may have turned WebOn off, so both must be put back before each case.
        state.WebErrorCount = 0;
        snapshot.WebOn = true;
        posts = 0;
        disconnects = 0;
        const size_t reports = c.script.size();
        Start(Links(), std::make_unique<ScriptedPoster>(c.script, &posts, &disconnects));
        // Two cycles more than the script: once switched off, nothing more is posted.
        ServeUntil([&] { return collectTimes.size() >= reports + 2; });
        Stop();
        thread.reset();
        // Where reporting stays on, the extra cycles find the script used up and succeed, so there
        // can be more displays than scripted failures.
        ASSERT_GE(counters.size(), reports);
        for (size_t i = 0; i < reports; ++i) {
            EXPECT_EQ(counters[i].NbErrTxt, std::to_string(i + 1)) << "report " << i + 1;
            EXPECT_EQ(counters[i].NumErrTxt, c.numbers[i]) << "report " << i + 1;
            EXPECT_EQ(switchedOff[i], int(i + 1) == c.switchedOffAt) << "report " << i + 1;
        }
        // The successes after the script must not disconnect, otherwise this number would be
        // higher.
        EXPECT_EQ(disconnects, int(reports)) << "the client is disconnected after each failure";
        if (c.switchedOffAt) {
            EXPECT_EQ(posts, c.switchedOffAt) << "nothing is posted once reporting is off";
        }
        // The wait above counts these entries, so leftovers would end the next case before its
        // reports were made.
        collectTimes.clear();
    }
}

TEST_F(WebThreadTest, AStopAbortsAPostToASilentServerAndCountsNoFailure)
{
    // The server takes the connection and the request and never answers. The client would wait for its
    // 30 s time-out, and nothing of its own wakes it sooner (its looks at its cancel flag are 30 s apart
    // too): the stop must not wait.
    LoopbackHttpServer server(200, LoopbackHttpServer::Answer::Never);
    ASSERT_TRUE(server.listening());
    snapshot.WebOn = true;
    web::HttpTimeouts patient;
    patient.connectMs = patient.happyEyeballsMs = patient.totalMs = 30'000;
    patient.pollSliceMs = 30'000;
    Start(Links(web::ReportServiceEndpoint(server.hostAndPort()).url), web::MakeHttpPoster(patient));
    const auto limit = std::chrono::steady_clock::now() + 30s;
    // Serving until a condition holds would not do here: once the post is under way the thread
    // makes no more calls, so the condition would not be looked at again. Draining and sleeping in
    // turn lets the loop notice the request, and the real-time limit ends it if none comes.
    while (server.requests().empty() && std::chrono::steady_clock::now() < limit) {
        mailbox.Drain(); // the snapshot step
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(server.requests().size(), 1u);

    // Measured with the real clock, since the virtual one says nothing about how long the stop
    // blocks.
    const auto before = std::chrono::steady_clock::now();
    Stop();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_TRUE(thread->Finished());
    // Half the client's time-out: it catches a stop that waits for the server, not a slow machine.
    EXPECT_LT(took, 15s) << "the stop waited for the silent server";
    // The stop skips both the display and the shared count, so ending the program during a post
    // cannot bring reporting nearer to being switched off.
    EXPECT_TRUE(counters.empty()) << "an aborted post is not an upload failure";
    EXPECT_EQ(state.WebErrorCount.load(), 0);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(WebThreadTest, StopsAfterTheCycleItIsInAndEndsOnAFailureWithOneLine)
{
    LoopbackHttpServer server;
    snapshot.WebOn = true;
    Start(Links(web::ReportServiceEndpoint(server.hostAndPort()).url), web::MakeHttpPoster());
    // The thread is inside its snapshot step, waiting for the main thread, when it is told to end.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    // The call is left unserved on purpose, so that the stop is certain to arrive in the middle of
    // the step.
    while (mailbox.Pending() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_EQ(mailbox.Pending(), 1u);
    Stop();
    EXPECT_TRUE(thread->Finished());
    // The pending step still ran, although nothing here served it: the stop has to do so, or the
    // two threads would wait for each other.
    EXPECT_EQ(collectTimes.size(), 1u);
    EXPECT_EQ(server.requests().size(), 0u) << "nothing is posted once the stop is asked for";
    EXPECT_TRUE(counters.empty());
    thread.reset();

    // A failure raised in a main-thread step ends the thread, with one line.
    collectFails = true;
    Start(Links(), std::make_unique<ScriptedPoster>(std::deque<web::UploadResult>{}, &posts, &disconnects));
    // The condition is never true, so this returns only because the thread has finished by itself.
    ServeUntil([] { return false; });
    thread->WaitFor();
    EXPECT_EQ(memo, (std::vector<std::string>{"Reception reports stopped: the window is gone"}));
}

TEST_F(WebThreadTest, ADataLogThatCannotBeWrittenIsReportedOnceAndWrittenNoMore)
{
    TempDir folder;
    int writes = 0;
    app::DataLogOptions options;
    options.directory = folder.Path();
    // Stands in for a full disk from the first write on, while opening the file still succeeds.
    options.write = [&writes](int, const void*, size_t) -> ssize_t {
        ++writes;
        errno = ENOSPC;
        return -1;
    };
    app::DataLog failing(options);
    ASSERT_EQ(failing.Open("log.txt"), "");
    // Saving takes the open log in the state as well as the switch in the snapshot, so both are
    // set.
    state.DataLogOpen = true;
    snapshot.SaveOn = true;
    Start(Links("", &failing), std::make_unique<ScriptedPoster>(std::deque<web::UploadResult>{}, &posts, &disconnects));
    // Four cycles offer several chances to write again; a single write and a single line show that
    // the first failure ended the saving.
    ServeUntil([&] { return collectTimes.size() >= 4; });
    Stop();
    // The log is local to this test and would be destroyed before the fixture's thread, so the
    // thread has to go first.
    thread.reset();
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_NE(memo[0].find("writing failed"), std::string::npos) << memo[0];
    EXPECT_NE(memo[0].find("saving switched off"), std::string::npos) << memo[0];
    failing.Close();
}

// A write that fails part-way through a line leaves the log ending with its last whole line.
TEST(DataLogTest, AWriteFailingPartWayIsCutBackToTheLastWholeLine)
{
    TempDir folder;
    struct Case {
        const char* name;
        size_t failAfter; // bytes of the second line written before the failure
    };
    // The second line is eight bytes long with its CR and LF. Six bytes therefore leave the whole
    // word without its line end, and seven leave the CR without the LF.
    for (const Case c : {Case{"one byte", 1}, Case{"all but the line end", 6}, Case{"all but the LF", 7}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        app::DataLogOptions options;
        options.directory = folder.Path();
        // The first call writes the first line in full. The second is a short write, which makes
        // the log try again for the rest, and that third call fails, so part of a line is already
        // in the file when the error appears.
        options.write = [&](int fd, const void* bytes, size_t n) -> ssize_t {
            if (++calls == 1)
                return ::write(fd, bytes, n);
            if (calls == 2)
                return ::write(fd, bytes, std::min(n, c.failAfter));
            errno = ENOSPC;
            return -1;
        };
        app::DataLog log(options);
        // The cases share one folder, so each needs its own file to start empty.
        const std::string name = std::string("log_") + std::to_string(c.failAfter) + ".txt";
        ASSERT_EQ(log.Open(name), "");
        EXPECT_EQ(log.AppendLine("first"), "");
        const std::string failure = log.AppendLine("second");
        EXPECT_NE(failure.find("writing failed"), std::string::npos) << failure;
        // These words must be absent: the partial line was removed, so the log is not left with a
        // damaged end.
        EXPECT_EQ(failure.find("cut short"), std::string::npos) << failure;
        log.Close();
        const std::vector<uint8_t> bytes = folder.Read(name);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\n");
    }
}

} // namespace
} // namespace ondrel::testing
