// The picture reports on a window: the picture step with a frame or the QSL picture, the document posted to a
// server of the test on 127.0.0.1, the uploads that fail (a silent server, an unknown host) and the
// snapshots written to files.
#include "support/qt_environment.h"

#include "app/image_switch.h"
#include "jpeg/jpeg_codec.h"
#include "app/reports/picture_reports.h"
#include "app/reports/picture_rules.h"
#include "stream/reader/reader_rig.h"
#include "support/loopback_http_server.h"
#include "widgets/move_panel.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing {
namespace {

// The initialiser runs before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of it; the variable exists only to make the call happen.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kBoundMs = 30'000; // a guard against a hang, not a pace

// Year and month come from FixedTime(); the arguments replace the rest. The moment is local time,
// since the snapshot names checked below spell out the local hour.
std::chrono::system_clock::time_point LocalMoment(int day, int hour, int minute, int second)
{
    std::tm t = FixedTime();
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies on that day; a wrong fixed value
    // could shift the hour.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// A frame of the given size, a horizontal ramp.
stream::VideoFrame Frame(int width, int height)
{
    stream::VideoFrame f;
    f.width = width;
    f.height = height;
    f.stride = width * 4;
    f.pixels.resize(static_cast<size_t>(f.stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = f.pixels.data() + static_cast<size_t>(y) * f.stride + 4 * x;
            // The values wrap at 256: column 300 gets 44.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 128;
            p[3] = 0xFF;
        }
    return f;
}

// Collects six bits a character and emits a byte whenever eight are there. "/9j/" has the values
// 63, 61, 35, 63 and gives FF, D8, FF. Characters outside the alphabet, such as line breaks and
// the "=" padding, are skipped, and fewer than eight bits left at the end are dropped.
std::vector<uint8_t> Base64Decode(const std::string& text)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = value(c);
        if (v < 0)
            continue;
        // Bits already emitted are not cleared: they move up and out of the unsigned word, and the
        // cast to uint8_t below cuts them off. At most 12 bits are still waiting at any time.
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

// Holds the receiver's labels, radios and state, and the picture reports that read them. A test
// first sets the server and, if it wants its own, the poster; then it calls Make(), runs steps and
// compares the posted requests, the memo lines and the error fields. Frame, clock and graph state
// can change between steps, because the reports ask for them through callbacks.
class PicturesWindow : public ::testing::Test {
protected:
    PicturesWindow()
    {
        state.ConfigSettings.set("Station_ID", "F1ABC");
        state.ConfigSettings.set("OM_ID", "NO-INI");
        state.ConfigSettings.set("ForumPassword", "secret");
        state.ConfigSettings.set("ReportServer", "");
        // Differs on purpose from the H264 radio chosen below, so that a test can tell which of
        // the two the document follows.
        state.VideoCodecName = "Mpeg2";
        state.AudioCodecName = "MPA";
        ProgramRcvTxt->setText("QO-100 & <beacon>");
        InfoProgramTxt->setText("JN18");
        largeurTxt->setText("720");
        hauteurTxt->setText("576");
        RgFormat->SetItems({"4/3", "16/9", "1/1", "auto"});
        // Item 3 is "auto": the width of the picture sent then follows the two size labels.
        RgFormat->SetItemIndex(3);
        mskVideoPid->setText("00256");
        ChoixCodecVideo->SetItems({"Mpeg2", "H264", "H265"});
        ChoixCodecVideo->SetItemIndex(1);
        // Tag 1 means that reporting is on; with 0 a step posts nothing.
        WebOnOffBtn->SetTag(1);
        NbWebErrTxt->setText("0");
    }
    // The reports go first, while the widgets, the memo and the members behind their callbacks
    // still exist.
    ~PicturesWindow() override { pictures.reset(); }

    void Make()
    {
        app::PictureSources s;
        s.ProgramRcvTxt = ProgramRcvTxt;
        s.InfoProgramTxt = InfoProgramTxt;
        s.largeurTxt = largeurTxt;
        s.hauteurTxt = hauteurTxt;
        s.RgFormat = RgFormat;
        s.mskVideoPid = mskVideoPid;
        s.ChoixCodecVideo = ChoixCodecVideo;
        s.LedBytesReceived = LedBytesReceived;
        s.graphBuilt = [this] { return graphBuilt; };
        s.WebOnOffBtn = WebOnOffBtn;
        s.NbWebErrTxt = NbWebErrTxt;
        s.TxtErrorNumber = TxtErrorNumber;
        s.ClickPhoto = ClickPhoto;
        app::PictureReportsOptions options;
        // Returns a copy of the frame as it is at the time of the step, so a test can swap or
        // reset it after Make(). The clock below works the same way.
        options.snapshot = [this]() -> std::optional<stream::VideoFrame> { return frame; };
        options.now = [this] { return now; };
        // Copied here: a poster assigned after Make() has no effect on these reports.
        options.makePoster = makePoster;
        pictures = std::make_unique<app::PictureReports>(state, &panel, &panel, s,
                                                         [this](const std::string& line) { memo.push_back(line); },
                                                         options);
        pictures->SetDirectories(programFolder.Path(), pictureFolder.Path() + "/");
    }
    // Runs the event loop until the condition holds or the bound has passed. The condition is
    // asked once more at the end, so false means that time ran out and callers can assert on it.
    bool Pump(const std::function<bool()>& done)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < kBoundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // One picture step, and the upload's outcome applied.
    void Step()
    {
        pictures->btnSnapshotClick();
        // The wait blocks for the post itself; the events handled afterwards let its outcome reach
        // the counters and labels. When nothing was sent, Pump finds its condition true at once
        // and returns without handling events.
        pictures->WaitForUpload();
        Pump([this] { return !pictures->UploadInFlight(); });
    }
    // The picture of a posted document.
    static jpeg::DecodedPicture PostedPicture(const std::string& body, pugi::xml_document& parsed)
    {
        // The document is the caller's, so that its other elements can be checked afterwards. A
        // missing element is harmless here: pugixml answers with empty nodes and an empty text,
        // and the decoding then fails with a reason.
        EXPECT_TRUE(parsed.load_string(body.c_str()));
        const std::vector<uint8_t> jpeg =
            Base64Decode(parsed.child("ZorvelReport").child("Image").child("Data").first_child().value());
        return jpeg::Decode(jpeg.data(), jpeg.size());
    }
    size_t Count(const std::string& line) const { return size_t(std::count(memo.begin(), memo.end(), line)); }

    receiver::ReceiverState state;
    QWidget panel;
    // This widget and those below are children of the panel, which deletes them; hence the plain
    // pointers. The panel has to be declared before them.
    QLabel* ProgramRcvTxt = new QLabel(&panel);
    QLabel* InfoProgramTxt = new QLabel(&panel);
    QLabel* largeurTxt = new QLabel(&panel);
    QLabel* hauteurTxt = new QLabel(&panel);
    widgets::RadioGroup* RgFormat = new widgets::RadioGroup(&panel);
    QLineEdit* mskVideoPid = new QLineEdit(&panel);
    widgets::RadioGroup* ChoixCodecVideo = new widgets::RadioGroup(&panel);
    app::ImageLed* LedBytesReceived = new app::ImageLed(&panel, "LedBytesReceived");
    app::ImageSwitch* WebOnOffBtn = new app::ImageSwitch(&panel, "WebOnOffBtn");
    QLabel* NbWebErrTxt = new QLabel(&panel);
    QLabel* TxtErrorNumber = new QLabel(&panel);
    QPushButton* ClickPhoto = new QPushButton(&panel);
    bool graphBuilt = false;
    std::optional<stream::VideoFrame> frame = Frame(720, 576);
    // The 14th at 23:18:38, which is where the snapshot name photoT231838.JPG comes from.
    std::chrono::system_clock::time_point now = LocalMoment(14, 23, 18, 38);
    std::vector<std::string> memo;
    // The picture uploads' HTTP client; the real one when empty.
    std::function<std::unique_ptr<web::ReportPoster>()> makePoster;
    TempDir programFolder;
    TempDir pictureFolder;
    std::unique_ptr<app::PictureReports> pictures;
};

TEST_F(PicturesWindow, TheVideoPictureIsPostedAsA240x192JpegInsideTheDocument)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixVideo);
    EXPECT_TRUE(pictures->TimerPhoto->isActive());
    // The graph was built for MPEG-2, the radios now say H.264: the document follows the radios.
    state.VideoCodecName = "Mpeg2";
    Step();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/pavrino-ihm/pavrino-set.php");
    EXPECT_EQ(r.header("Content-Type"), "multipart/form-data");
    // With an Expect header the client would hold back the body until the server sent an interim
    // reply.
    EXPECT_FALSE(r.header("Expect"));
    EXPECT_EQ(pictures->SizeString->text().toStdString(), std::to_string(r.body.size()));
    pugi::xml_document parsed;
    const jpeg::DecodedPicture picture = PostedPicture(r.body, parsed);
    ASSERT_TRUE(picture.ok) << picture.error;
    // The height sent is 192 and the width follows the labels: 720 * 192 / 576 = 240.
    EXPECT_EQ(picture.width, 240);
    EXPECT_EQ(picture.height, 192);
    const pugi::xml_node root = parsed.child("ZorvelReport");
    EXPECT_STREQ(root.child_value("ForumPassword"), "secret") << "the service needs it";
    // The label holds "&" and "<"; they come back unchanged only if the document escaped them.
    EXPECT_STREQ(root.child_value("RcvStationID"), "QO-100 & <beacon>");
    const pugi::xml_node image = root.child("Image");
    EXPECT_STREQ(image.child_value("Width"), "720");
    EXPECT_STREQ(image.child_value("Height"), "576");
    EXPECT_STREQ(image.child_value("Format"), "16:9");
    EXPECT_STREQ(image.child_value("PidVideo"), "00256");
    // The video half comes from the radios, the audio half from the state. The step also writes
    // the radio's choice back into the state, which said Mpeg2 until then.
    EXPECT_STREQ(image.child_value("CodageVideo"), "H264+MPA");
    EXPECT_EQ(state.VideoCodecName, "H264");
    EXPECT_EQ(state.PictureSource, app::PictureFromVideo);
    // The password belongs in the posted document but must not show up in a memo line.
    for (const std::string& line : memo)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(PicturesWindow, AutoSendsVideoWhileBytesArriveAndTheGraphIsBuiltElseTheQslPicture)
{
    LoopbackHttpServer server;
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixAuto);
    RgFormat->SetItemIndex(0); // "4/3": video pictures are 256 wide, formatted "4:3"

    struct Case {
        bool bytes, graph;
        int width;
        const char* format;
    };
    // The width tells which picture was sent: 192 * 4 / 3 = 256 for video, 192 * 16 / 9 = 341.3,
    // cut to 341, for the QSL picture. The latter is announced as 16:9 although the radios say
    // 4/3. Losing either condition is enough to switch to it.
    const Case cases[] = {{true, true, 256, "4:3"}, {false, true, 341, "16:9"}, {true, false, 341, "16:9"}};
    for (const Case& c : cases) {
        LedBytesReceived->SetTag(c.bytes ? 1 : 0);
        graphBuilt = c.graph;
        // The server keeps the requests of earlier cases, so each case checks for one more than
        // before.
        const size_t before = server.requests().size();
        Step();
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        pugi::xml_document parsed;
        const jpeg::DecodedPicture picture = PostedPicture(requests.back().body, parsed);
        ASSERT_TRUE(picture.ok);
        EXPECT_EQ(picture.width, c.width) << c.bytes << c.graph;
        EXPECT_EQ(picture.height, 192);
        EXPECT_STREQ(parsed.child("ZorvelReport").child("Image").child_value("Format"), c.format);
    }
}

TEST_F(PicturesWindow, TheQslFileBesideTheProgramOrTheBuiltInPictureWhenItDoesNotDecode)
{
    LoopbackHttpServer server;
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixQsl);
    const std::string qsl = programFolder.Path() + "/ZorvelQSL.jpg";
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(qsl, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      static_cast<std::streamsize>(bytes.size()));
    };
    // A plain red file: the picture sent is red.
    std::vector<uint8_t> red(64 * 36 * 3);
    // Sets the first byte of each three, which is red in the Rgb layout; green and blue stay 0.
    for (size_t i = 0; i < red.size(); i += 3)
        red[i] = 250;
    const jpeg::EncodeResult redJpeg = jpeg::Encode(red.data(), 64, 36, 64 * 3, jpeg::PixelLayout::Rgb, 90);
    ASSERT_TRUE(redJpeg.ok);
    write(redJpeg.bytes);
    Step();
    // A damaged file, then an empty one: the built-in picture, one memo line each.
    write({0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
    // The damaged file is used for two steps in a row. Both post the built-in picture, but the
    // second adds no memo line; the empty file that follows is a new fault and gets its own.
    Step();
    Step();
    write({});
    Step();
    std::filesystem::remove(qsl);
    // With no file at all the built-in picture goes out as well, this time without a memo line.
    Step();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    std::vector<jpeg::DecodedPicture> posted;
    for (const auto& r : requests) {
        pugi::xml_document parsed;
        posted.push_back(PostedPicture(r.body, parsed));
        ASSERT_TRUE(posted.back().ok);
        EXPECT_EQ(posted.back().width, 341);
        EXPECT_EQ(posted.back().height, 192);
        EXPECT_STREQ(parsed.child("ZorvelReport").child("Image").child_value("Format"), "16:9");
    }
    // Row 96, column 170 of a picture 341 wide, at 3 bytes a pixel. The bounds are loose because
    // the red has been through JPEG twice and was scaled in between.
    const uint8_t* centre = posted[0].rgb.data() + (96 * 341 + 170) * 3;
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 40);
    // The decoded pixels have to be identical, not merely close: the same picture encoded the same
    // way gives the same result.
    EXPECT_EQ(posted[1].rgb, posted[4].rgb) << "the damaged file gives the built-in picture";
    EXPECT_NE(posted[0].rgb, posted[4].rgb);
    size_t qslLines = 0;
    for (const std::string& line : memo)
        if (line.find("ZorvelQSL.jpg") != std::string::npos && line.find("built-in") != std::string::npos)
            ++qslLines;
    EXPECT_EQ(qslLines, 2u) << "one line for the damaged file, one for the empty one";
    EXPECT_EQ(state.PictureSource, app::PictureFromQsl);
}

TEST_F(PicturesWindow, BadSizesNoFrameAndNoServer)
{
    LoopbackHttpServer server;
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixVideo);
    struct Case {
        const char* w;
        const char* h;
        int width;
    };
    // Unreadable sizes fall back to 4:3, so 256. A height of 0 gives 240, the same as 576 lines
    // would. Extreme ratios are held between 64 and 1024, so a label cannot ask for a huge or an
    // empty picture.
    const Case cases[] = {{"????", "????", 256}, {"720", "0", 240}, {"99999999", "1", 1024}, {"1", "99999", 64}};
    for (const Case& c : cases) {
        largeurTxt->setText(c.w);
        hauteurTxt->setText(c.h);
        const size_t before = server.requests().size();
        Step();
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        pugi::xml_document parsed;
        const jpeg::DecodedPicture picture = PostedPicture(requests.back().body, parsed);
        ASSERT_TRUE(picture.ok);
        EXPECT_EQ(picture.width, c.width) << c.w << " x " << c.h;
    }
    // No frame (and a frame whose sizes do not fit its bytes): "PB photo!", nothing sent.
    const size_t sent = server.requests().size();
    frame.reset();
    Step();
    stream::VideoFrame broken = Frame(16, 16);
    // The buffer holds 16 rows of 64 bytes, 1024 in all, while the height now claims 4000 rows.
    // Trusting the height would read far past the end.
    broken.height = 4000;
    frame = broken;
    Step();
    EXPECT_EQ(Count("PB photo!"), 2u);
    EXPECT_EQ(server.requests().size(), sent);
    // Reporting off: the step runs, nothing is sent.
    frame = Frame(720, 576);
    WebOnOffBtn->SetTag(0);
    Step();
    EXPECT_EQ(server.requests().size(), sent);
    // No server: no request at all, one memo line however many steps.
    WebOnOffBtn->SetTag(1);
    // Changed after Make() and still obeyed: the server is looked up at the step, not kept from
    // the start.
    state.ConfigSettings.set("ReportServer", "");
    Step();
    Step();
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(Count("ReportServer is empty in [WebMonitoring]: picture reports are not posted"), 1u);
    // A step that had nowhere to post is not counted as an upload error.
    EXPECT_EQ(NbWebErrTxt->text(), "0");
}

TEST_F(PicturesWindow, ASilentServerNeverHoldsTheWindowAndCountsOneFailure)
{
    LoopbackHttpServer server(200, LoopbackHttpServer::Answer::Never);
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixVideo);
    // Counts the turns of the main thread's event loop; at 20 ms a tick, more than 20 ticks mean
    // it ran for over 400 ms during the post.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer elapsed;
    elapsed.start();
    pictures->btnSnapshotClick();
    EXPECT_LT(elapsed.elapsed(), 1000) << "the post runs off the main thread";
    EXPECT_TRUE(pictures->UploadInFlight());
    // A step while the post is under way sends nothing.
    pictures->btnSnapshotClick();
    // The server does not answer, so the client's own time-out is what ends this wait.
    ASSERT_TRUE(Pump([this] { return !pictures->UploadInFlight(); }));
    EXPECT_GT(ticks, 20) << "the event loop kept running";
    // One failure for two clicks: the step that found a post under way is neither sent nor
    // counted. A single failure also leaves the choice of picture alone.
    EXPECT_EQ(state.WebErrorCount.load(), 1);
    EXPECT_EQ(NbWebErrTxt->text(), "1");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(pictures->ChoixImage->ItemIndex(), app::ChoixVideo);
}

TEST_F(PicturesWindow, AnUploadToASilentServerDoesNotHoldTheEnd)
{
    LoopbackHttpServer server(200, LoopbackHttpServer::Answer::Never);
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixVideo);
    pictures->btnSnapshotClick();
    // Waits until the server holds the request, so that the reset below meets a post in progress
    // and not one that has yet to connect.
    ASSERT_TRUE(Pump([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(pictures->UploadInFlight());
    QElapsedTimer elapsed;
    elapsed.start();
    pictures.reset();
    // A generous bound: it catches an end that waits for the server's 5 s, not a slow machine.
    EXPECT_LT(elapsed.elapsed(), 2000) << "the end waited for the silent server";
}

// Lets go of a silent server's held connections once `boundMs` have passed, unless dismissed first: a
// guard that ends a wait the program should not have made, so that the test fails instead of hanging.
class ReleaseGuard {
public:
    // The server is kept by reference and has to outlive the guard, so a test declares it first.
    ReleaseGuard(LoopbackHttpServer& server, int boundMs)
        : thread_([this, &server, boundMs] {
              std::unique_lock lock(mutex_);
              // The flag is tested before waiting as well, so a dismissal that comes before the
              // thread gets here is not lost. True means dismissed in time, and the connections
              // are left alone.
              if (changed_.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return dismissed_; }))
                  return;
              released_ = true;
              server.ReleaseHeldConnections();
          })
    {
    }
    ~ReleaseGuard() { Dismiss(); }
    // True when the guard had to let go.
    bool Dismiss()
    {
        {
            std::lock_guard lock(mutex_);
            dismissed_ = true;
        }
        changed_.notify_all();
        // Joining before reading released_ makes the answer final and free of a race. After the
        // first call the thread is no longer joinable, so the destructor may call this again.
        if (thread_.joinable())
            thread_.join();
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool dismissed_ = false;
    bool released_ = false;
    // Declared last: the thread starts in the constructor and uses the mutex, the condition and
    // both flags, which must be built by then.
    std::thread thread_;
};

TEST_F(PicturesWindow, TheStopAbortsTheUploadUnderWayAtOnceAndPostsNothingAfter)
{
    // The server takes the picture and never answers. The client's time-outs and its looks at its cancel
    // flag are ten minutes apart, so nothing of its own wakes it: only the stop's wake-up of the client
    // can end the post while the server still holds the connection. The guard lets go of the connection
    // long before ten minutes, so that a lost wake-up fails the test rather than hanging it; it measures
    // nothing.
    LoopbackHttpServer server(200, LoopbackHttpServer::Answer::Never);
    web::HttpTimeouts patient;
    patient.connectMs = patient.happyEyeballsMs = patient.totalMs = 600'000;
    patient.pollSliceMs = 600'000;
    // Assigned before Make(), which copies it. The lambda keeps its own copy of the time-outs.
    makePoster = [patient] { return web::MakeHttpPoster(patient); };
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixVideo);
    pictures->btnSnapshotClick();
    ASSERT_TRUE(Pump([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(pictures->UploadInFlight());

    // Started only once the request is held, so its time covers nothing but the stop.
    ReleaseGuard guard(server, kBoundMs);
    pictures->StopForExit();
    EXPECT_FALSE(guard.Dismiss()) << "the stop ended only when the server let go: it did not wake the post";
    EXPECT_FALSE(pictures->UploadInFlight());
    EXPECT_FALSE(pictures->TimerPhoto->isActive());

    // A tick that was due, a picture step and a new choice after the stop post nothing and start nothing;
    // the aborted post is no failure.
    pictures->tmrUpdatePhoto();
    // The step is called directly, without the timer, to show that the stop blocks the posting
    // itself and not just the ticks.
    pictures->btnSnapshotClick();
    pictures->ChoixImage->SetItemIndex(app::ChoixQsl);
    EXPECT_FALSE(pictures->TimerPhoto->isActive());
    EXPECT_FALSE(pictures->UploadInFlight());
    QCoreApplication::processEvents(); // the aborted post's outcome
    EXPECT_EQ(server.requests().size(), 1u);
    // Had the abort been counted like a time-out, this would be 1.
    EXPECT_EQ(state.WebErrorCount.load(), 0);
    EXPECT_EQ(NbWebErrTxt->text(), "0");
}

// An HTTP client whose every post fails as a host that was not found, without looking any name up.
class HostNotFoundPoster final : public web::ReportPoster {
public:
    // The list belongs to the test and must outlive the poster, which writes to it from the upload
    // thread.
    explicit HostNotFoundPoster(std::vector<std::string>* urls) : urls_(urls) {}
    web::UploadResult Post(const std::string& url, const std::string&) override
    {
        urls_->push_back(url);
        return {false, web::HostNotFound, "host not found"};
    }
    // Nothing to interrupt, since Post returns at once.
    void Disconnect() override {}

private:
    std::vector<std::string>* urls_;
};

TEST_F(PicturesWindow, FiveHostNotFoundFailuresSelectStop)
{
    std::vector<std::string> urls; // written on the upload thread, read after each step's end
    makePoster = [&urls] { return std::make_unique<HostNotFoundPoster>(&urls); };
    // Only used to build the URL; the poster above opens no connection.
    state.ConfigSettings.set("ReportServer", "127.0.0.1:9");
    Make();
    pictures->ChoixImage->SetItemIndex(app::ChoixAuto);
    ASSERT_TRUE(pictures->TimerPhoto->isActive());
    // Four failures in a row leave the choice and only raise the count; the fifth selects Stop,
    // which also ends the timer. The error label shows 11001 for web::HostNotFound.
    for (int i = 1; i <= 4; ++i) {
        Step();
        EXPECT_EQ(pictures->ChoixImage->ItemIndex(), app::ChoixAuto) << i;
        EXPECT_EQ(NbWebErrTxt->text().toStdString(), std::to_string(i));
        EXPECT_EQ(TxtErrorNumber->text(), "11001");
    }
    Step();
    EXPECT_EQ(state.WebErrorCount.load(), 5);
    EXPECT_EQ(pictures->ChoixImage->ItemIndex(), app::ChoixStop);
    EXPECT_FALSE(pictures->TimerPhoto->isActive());
    EXPECT_EQ(pictures->SizeString->text(), "00000");
    // The configured value is host and port only; the scheme and the path are added to it.
    EXPECT_EQ(urls, std::vector<std::string>(5, "http://127.0.0.1:9/pavrino-ihm/pavrino-set.php"));
}

TEST_F(PicturesWindow, PeriodAndTimer)
{
    Make();
    EXPECT_EQ(pictures->ChoixImage->ItemIndex(), app::ChoixStop);
    EXPECT_FALSE(pictures->TimerPhoto->isActive());
    // Setting the text takes effect at once, and the value used is written back to the field:
    // empty becomes 3 seconds, 0 becomes 1, so the timer cannot run with an interval of 0.
    pictures->VitesseCaptureTxt->setText("");
    EXPECT_EQ(pictures->TimerPhoto->interval(), 3000);
    EXPECT_EQ(pictures->VitesseCaptureTxt->text(), "3");
    pictures->VitesseCaptureTxt->setText("0");
    EXPECT_EQ(pictures->TimerPhoto->interval(), 1000);
    EXPECT_EQ(pictures->VitesseCaptureTxt->text(), "1");
    pictures->VitesseCaptureTxt->setText("7");
    EXPECT_EQ(pictures->TimerPhoto->interval(), 7000);
    // Starting the timer from the configuration keeps the period typed before, 7 seconds; the
    // value 3 stops it again.
    pictures->ApplyConfiguredChoixImage(2);
    EXPECT_TRUE(pictures->TimerPhoto->isActive());
    EXPECT_EQ(pictures->TimerPhoto->interval(), 7000);
    pictures->ApplyConfiguredChoixImage(3);
    EXPECT_FALSE(pictures->TimerPhoto->isActive());
    EXPECT_FALSE(pictures->PanelPhoto->isVisible());
    EXPECT_FALSE(pictures->VoirPhoto->isVisible());
}

TEST_F(PicturesWindow, SnapshotsNeverReplaceAFile)
{
    Make();
    frame = Frame(1920, 1080);
    // The ratio sets the width from the label's 576 lines, 576 * 4 / 3 = 768, whatever the 16:9
    // shape of the frame.
    RgFormat->SetItemIndex(0); // "4/3" at 576 lines: 768 x 576
    pictures->AskPhoto();
    pictures->AskPhoto();
    // The name holds the time but not the date, so a snapshot at the same time on another day
    // clashes too and takes the next free number.
    now = LocalMoment(15, 23, 18, 38); // the same time the next day
    pictures->AskPhoto();
    EXPECT_EQ(pictureFolder.Files(),
              (std::vector<std::string>{"photoT231838.JPG", "photoT231838_2.JPG", "photoT231838_3.JPG"}));
    const std::vector<uint8_t> bytes = pictureFolder.Read("photoT231838.JPG");
    const jpeg::DecodedPicture picture = jpeg::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 768);
    EXPECT_EQ(picture.height, 576);
    // A height of 0 keeps the frame's size.
    hauteurTxt->setText("0");
    now = LocalMoment(14, 1, 2, 3);
    pictures->AskPhoto();
    const std::vector<uint8_t> full = pictureFolder.Read("photoT010203.JPG");
    const jpeg::DecodedPicture fullPicture = jpeg::Decode(full.data(), full.size());
    ASSERT_TRUE(fullPicture.ok);
    EXPECT_EQ(fullPicture.width, 1920);
    EXPECT_EQ(fullPicture.height, 1080);
    // No frame: "PB photo!", no file.
    frame.reset();
    pictures->AskPhoto();
    EXPECT_EQ(Count("PB photo!"), 1u);
    EXPECT_EQ(pictureFolder.Files().size(), 4u);
    // The only line is the one for the missing frame: a snapshot that is saved writes none.
    EXPECT_EQ(memo.size(), 1u);
}

TEST_F(PicturesWindow, AnUnwritableDirectoryGivesAMemoLineAndNoFile)
{
    Make();
    // A directory under a regular file: the open fails whoever runs the test.
    const std::string file = pictureFolder.Path() + "/plain";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is used as a directory.
    std::ofstream(file) << "x";
    pictures->SetDirectories(programFolder.Path(), file + "/");
    pictures->AskPhoto();
    ASSERT_EQ(memo.size(), 1u);
    // rfind from position 0 tests how the line begins; the system's reason after the colon is left
    // open.
    EXPECT_EQ(memo[0].rfind("Snapshot not saved: " + file + "/photoT231838.JPG: ", 0), 0u) << memo[0];
    EXPECT_EQ(pictureFolder.Files(), (std::vector<std::string>{"plain"}));

    // A full file system: the file begun is removed.
    SmallTmpfs small(16 * 1024);
    if (!small.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    frame = Frame(1920, 1080);
    hauteurTxt->setText("????");
    pictures->SetDirectories(programFolder.Path(), small.Path() + "/");
    pictures->AskPhoto();
    ASSERT_EQ(memo.size(), 2u);
    EXPECT_NE(memo[1].find("photoT231838.JPG"), std::string::npos) << memo[1];
    // Nothing may remain, since a cut-off JPEG would look like a saved snapshot and occupy its
    // name.
    EXPECT_TRUE(std::filesystem::is_empty(small.Path()));
}

} // namespace
} // namespace ondrel::testing
