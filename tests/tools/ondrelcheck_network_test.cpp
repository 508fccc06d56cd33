// The checker's "Network" check: the UDP client over an injected address list, and the four uploads to a
// real HTTP server on 127.0.0.1 (accepted, one refused with a server error, never answered), a report
// server setting that names no server, and the program's end by a signal while an upload waits.
#include "check_window.h"

#include "support/loopback_http_server.h"
#include "widgets/end_signals.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QPushButton>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace ondrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string emptyReport = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><ZorvelReport/>";

// A configuration file of its own with the given [WebMonitoring] ReportServer line.
class ConfigFile {
public:
    explicit ConfigFile(const std::string& reportServer)
    {
        std::string name = (fs::temp_directory_path() / "ondrelcheck-net-XXXXXX").string();
        folder = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
        path = folder / "ondrelConfig.ini";
        std::ofstream(path) << "[WebMonitoring]\nReportServer=" << reportServer << "\n";
    }
    ~ConfigFile()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    fs::path path;
};

// Runs the main thread's events until the uploads have reported back (a guard against a hang).
bool WaitForUploads(CheckWindow& w)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (w.form->networkCheck().Uploading() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !w.form->networkCheck().Uploading();
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part)
{
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos)
            found.push_back(l);
    return found;
}

ondrelcheck::CheckerSetup WithConfig(const ConfigFile& config)
{
    ondrelcheck::CheckerSetup setup;
    setup.configFile = config.path;
    return setup;
}

TEST(CheckerNetwork, FourEmptyReportsReachTheServer)
{
    LoopbackHttpServer server(200);
    ASSERT_TRUE(server.listening());
    ConfigFile config(server.hostAndPort());
    CheckWindow w(Rendax(5), WithConfig(config));
    w.c().TestNetworkBtn->click();
    ASSERT_TRUE(WaitForUploads(w));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/pavrino-ihm/pavrino-set.php");
        EXPECT_EQ(r.header("Content-Type").value_or(""), "multipart/form-data");
        EXPECT_EQ(r.body, emptyReport);
    }
    EXPECT_EQ(CheckWindow::lamp(w.c().LedWeb), 1);
    EXPECT_TRUE(InOrder(w.memo(), {std::string(70, 'x'), "------ testing XML to Web ------", "XML to Web OK "}));
    EXPECT_TRUE(w.c().TestNetworkBtn->isEnabled());
}

// Posts to the server given, but the third post of each run to another.
class ThirdPostElsewhere final : public web::ReportPoster {
public:
    ThirdPostElsewhere(std::string otherUrl) : other_(std::move(otherUrl)), http_(web::MakeHttpPoster()) {}
    web::UploadResult Post(const std::string& url, const std::string& body) override
    {
        return http_->Post(++count_ == 3 ? other_ : url, body);
    }
    void Disconnect() override { http_->Disconnect(); }

private:
    std::string other_;
    int count_ = 0;
    std::unique_ptr<web::ReportPoster> http_;
};

TEST(CheckerNetwork, OneServerErrorAmongFourIsOneErrorLineAndARedLamp)
{
    LoopbackHttpServer server(200);
    LoopbackHttpServer failing(500);
    ConfigFile config(server.hostAndPort());
    ondrelcheck::CheckerSetup setup = WithConfig(config);
    const std::string failingUrl = "http://" + failing.hostAndPort() + web::ReportServicePath;
    setup.posters = [failingUrl] { return std::make_unique<ThirdPostElsewhere>(failingUrl); };
    CheckWindow w(Rendax(5), std::move(setup));
    w.c().TestNetworkBtn->click();
    ASSERT_TRUE(WaitForUploads(w));

    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(failing.requests().size(), 1u);
    const auto log = w.memo();
    EXPECT_EQ(Matching(log, "XML to Web error"), std::vector<std::string>{"XML to Web error: HTTP status 500"});
    EXPECT_THAT(log, Not(Contains("XML to Web OK ")));
    EXPECT_EQ(CheckWindow::lamp(w.c().LedWeb), 0);
}

TEST(CheckerNetwork, ASilentServerNeitherHoldsTheWindowNorLightsTheLamp)
{
    LoopbackHttpServer server(200, LoopbackHttpServer::Answer::Never);
    ConfigFile config(server.hostAndPort());
    ondrelcheck::CheckerSetup setup = WithConfig(config);
    setup.posters = [] { return web::MakeHttpPoster(web::HttpTimeouts{300, 600}); };
    CheckWindow w(Rendax(5), std::move(setup));
    w.c().TestNetworkBtn->click();
    // The click has returned while the uploads still run on their own thread.
    EXPECT_TRUE(w.form->networkCheck().Uploading());
    EXPECT_FALSE(w.c().TestNetworkBtn->isEnabled());
    ASSERT_TRUE(WaitForUploads(w));
    EXPECT_EQ(Matching(w.memo(), "XML to Web error").size(), 4u);
    EXPECT_EQ(CheckWindow::lamp(w.c().LedWeb), 0);
}

// Posts that wait for an answer that never comes, until they are cancelled (or a guard against a hang
// ends the wait, which the test then sees).
struct HeldPosts {
    std::mutex mutex;
    std::condition_variable changed;
    int posts = 0;
    bool cancelled = false;
    bool releasedByCancel = false;

    bool WaitForAPost()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return posts > 0; });
    }
};

class HeldPoster final : public web::ReportPoster {
public:
    explicit HeldPoster(std::shared_ptr<HeldPosts> held) : held_(std::move(held)) {}
    web::UploadResult Post(const std::string&, const std::string&) override
    {
        std::unique_lock lock(held_->mutex);
        ++held_->posts;
        held_->changed.notify_all();
        held_->releasedByCancel = held_->changed.wait_for(lock, std::chrono::seconds(60), [&] { return held_->cancelled; });
        web::UploadResult result;
        result.cancelled = held_->releasedByCancel;
        result.detail = "no answer";
        return result;
    }
    void Disconnect() override {}
    void Cancel() override
    {
        std::lock_guard lock(held_->mutex);
        held_->cancelled = true;
        held_->changed.notify_all();
    }

private:
    std::shared_ptr<HeldPosts> held_;
};

// SIGTERM while the hardware is open and an upload waits for its server: the program's Quit (the window's
// closing of the hardware) runs from the event loop, the board is left reset, its supply off and both
// channels closed; the window's end then cancels the upload under way instead of waiting for its server.
TEST(CheckerNetwork, ASignalMidRunClosesTheHardwareAndTheEndCancelsTheUploadUnderWay)
{
    ASSERT_TRUE(widgets::CatchEndSignals());
    ConfigFile config("127.0.0.1:9"); // never reached: the posts are the test's
    ondrelcheck::CheckerSetup setup = WithConfig(config);
    auto held = std::make_shared<HeldPosts>();
    setup.posters = [held] { return std::make_unique<HeldPoster>(held); };
    CheckWindow w(Rendax(5), std::move(setup));
    w.c().TestPCIcardBtn->click();
    ASSERT_TRUE(w.anyOpen());
    w.c().TestNetworkBtn->click();
    ASSERT_TRUE(held->WaitForAPost());
    sim::ChannelA& board = w.bridge().channelA();
    board.clearGpioHistory();

    widgets::EndSignals watch;
    watch.QuitWith([&] { w.form->btnExitClick(); });
    QCoreApplication::processEvents(); // the window's loop runs
    std::raise(SIGTERM);
    for (int turn = 0; turn < 100 && w.terminations == 0; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(w.terminations, 1);
    EXPECT_FALSE(w.anyOpen());
    EXPECT_FALSE(board.outputs().lnbOn);
    const auto history = board.gpioHistory();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const auto& e) { return e.outputs.frontEndReset; }))
        << "the front end reset";

    w.form.reset(); // the program's end
    std::lock_guard lock(held->mutex);
    EXPECT_TRUE(held->releasedByCancel) << "the end waited for the server";
    EXPECT_EQ(held->posts, 1) << "no post after the end";
}

TEST(CheckerNetwork, AReportServerThatNamesNoServerPostsNothing)
{
    LoopbackHttpServer server(200);
    for (const std::string& setting : {std::string(), std::string("http://127.0.0.1/x"), std::string("host:99999")}) {
        SCOPED_TRACE(setting);
        ConfigFile config(setting);
        CheckWindow w(Rendax(5), WithConfig(config));
        w.c().TestNetworkBtn->click();
        EXPECT_FALSE(w.form->networkCheck().Uploading());
        const auto lines = Matching(w.memo(), "[WebMonitoring] ReportServer");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("nothing is posted"));
        EXPECT_EQ(CheckWindow::lamp(w.c().LedWeb), 0);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(CheckerNetwork, TheUdpClientIsRoutedFromTheFirstAddress)
{
    struct Case {
        std::vector<std::string> addresses;
        std::vector<std::string> lines;
        int lamp;
    };
    const Case cases[] = {
        {{"127.0.0.1"},
         {"------ IP and UDP detection ------", "IP n° 1 = 127.0.0.1",
          "UDP address : 230.0.0.1 port : 1234 using IP interface : 127.0.0.1"},
         1},
        {{}, {"------ IP and UDP detection ------", "UDP address : 230.0.0.1 port : 1234 using IP interface : 0.0.0.0"}, 0},
    };
    for (const Case& c : cases) {
        ondrelcheck::CheckerSetup setup;
        setup.localAddresses = [&c] { return c.addresses; };
        CheckWindow w(Rendax(5), std::move(setup));
        w.form->networkCheck().testUDP();
        EXPECT_TRUE(InOrder(w.memo(), c.lines));
        EXPECT_EQ(CheckWindow::lamp(w.c().LedUDP), c.lamp);
    }
}

} // namespace
} // namespace ondrel::testing
