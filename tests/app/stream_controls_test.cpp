// The stream outputs' Qt controls: the switches drive the outputs, the event loop serves the reader's
// calls onto the main thread, and the pictures follow the Tag.
#include "app/stream_controls.h"
#include "stream/reader/reader_rig.h"

#include "hardware/clock.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// Members are destroyed in reverse order, so the controls go first, while the devices, state,
// panel and the vectors their hooks write to still exist.
struct ControlsFixture : ::testing::Test {
    ScriptedLibrary library;
    hw::BridgeDevices devices{library, {}, {}};
    receiver::ReceiverState state;
    stream::TsAnalysis analysis;
    TempDir dir;
    QWidget panel;
    std::vector<std::string> memo;
    // One entry per call of the timer hook, so a test checks the number of calls as well as their
    // values.
    std::vector<bool> timer;
    std::unique_ptr<app::StreamControls> controls;

    void SetUp() override
    {
        app::StreamWindowHooks hooks;
        hooks.memo = [this](const std::string& line) { memo.push_back(line); };
        hooks.analysisTimer = [this](bool on) { timer.push_back(on); };
        stream::StreamOutputsOptions options;
        options.recording.directory = dir.Path();
        options.localAddresses = [] { return std::vector<std::string>{}; };
        options.stackAddressCount = [] { return 0; };
        controls = std::make_unique<app::StreamControls>(devices, state, analysis, &panel, hooks, options);
    }

    // sendEvent delivers at once, with no event loop running, so a test can check the effect on
    // the next line.
    static void Click(QWidget* w)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }

    static QImage Picture(QWidget* w)
    {
        QImage image(w->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; without the fill, two pictures of the same state
        // could differ where the widget paints nothing.
        image.fill(Qt::transparent);
        w->render(&image);
        return image;
    }
};

} // namespace

TEST_F(ControlsFixture, ClickingTheSwitchesDrivesTheOutputs)
{
    ASSERT_EQ(controls->UDPOnOff->objectName(), "UDPOnOff");
    Click(controls->UDPOnOff);
    EXPECT_EQ(controls->UDPOnOff->Tag(), 1);
    EXPECT_TRUE(state.UdpOutputOn);
    Click(controls->RecordOnOffBtn);
    EXPECT_EQ(controls->RecordOnOffBtn->Tag(), 1);
    EXPECT_EQ(controls->LedRecord->Tag(), 1);
    EXPECT_TRUE(state.RecordingOn);
    // The whole list is compared: the UDP click before it must have added no line.
    EXPECT_EQ(memo, std::vector<std::string>{"Recording ready to start  "});
    Click(controls->RecordOnOffBtn);
    EXPECT_FALSE(state.RecordingOn);
    EXPECT_EQ(memo.back(), "Recording stopped.");
}

TEST_F(ControlsFixture, TheEventLoopServesTheReadersCalls)
{
    std::atomic<bool> done{false};
    // The call has to come from a second thread, since the main one is busy in the loop below;
    // done is set only after the call has returned.
    std::thread worker([&] {
        controls->Outputs().AnalysisTimerRequest = 1;
        EXPECT_TRUE(controls->Outputs().Mailbox().Call([&] { controls->Outputs().EnableAnalysisTimerSync(); }));
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            loop.quit();
    });
    poll.start(1);
    // Ends the loop after 60 s even if done never becomes true.
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(timer, std::vector<bool>{true});
}

TEST_F(ControlsFixture, ThePicturesFollowTheTag)
{
    for (QWidget* w : std::initializer_list<QWidget*>{controls->UDPOnOff, controls->LedUDP}) {
        auto* tagged = dynamic_cast<stream::TagControl*>(w);
        const QImage off = Picture(w);
        tagged->SetTag(1);
        const QImage on = Picture(w);
        tagged->SetTag(0);
        EXPECT_NE(off, on) << w->objectName().toStdString();
        // Back at Tag 0 the picture must match the first pixel for pixel, so nothing of the lit
        // state remains.
        EXPECT_EQ(Picture(w), off);
    }
}

TEST_F(ControlsFixture, GoingAwayEndsARunningReader)
{
    VirtualClock clock;
    ScopedClock installed{clock};
    devices.DeviceHandleB = 0x101;
    library.Script(NumberedStream(0, 10));
    state.FastReadMode = true;
    ASSERT_TRUE(controls->Outputs().StartGetTSThread());
    controls->Outputs().FGetTSThread()->Resume();
    // Waits for the first counted bytes, so the reader is known to be at work when the controls
    // go; the mailbox is served here because no event loop runs.
    ASSERT_TRUE(ServeUntil(controls->Outputs().Mailbox(), [&] { return uint32_t(state.TsBytesTotal) > 0; }));
    // Done inside the test because the fixture's own teardown comes after the local virtual clock
    // is gone.
    controls.reset(); // terminates it and serves its last call
    EXPECT_EQ(timer, std::vector<bool>{false});
}

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform when constructed; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed before the tests run, as each fixture builds a QWidget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
