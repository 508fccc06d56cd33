// The end of a program on SIGTERM, SIGINT and SIGHUP: the program's Quit runs once, from the window's
// loop, whatever message box is open and whenever the signal came. Signals are raised in this process
// (caught, they end nothing by themselves); the loops are real Qt event loops; nothing is timed.
#include "widgets/end_signals.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace ondrel::widgets {
namespace {

// The window's loop, with a guard that ends it (and any box) should nothing else: a hang, not a bound.
struct WindowLoop {
    WindowLoop()
    {
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] {
            timedOut = true;
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
            loop.exit(1);
        });
        guard.start(60'000);
    }
    int Run() { return loop.exec(); }

    QEventLoop loop;
    QTimer guard;
    bool timedOut = false;
};

class EndSignalsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_TRUE(CatchEndSignals()); }
};

TEST_P(EndSignalsTest, ASignalClosesTheOpenBoxAndQuitsFromTheWindowsLoop)
{
    const int signal = GetParam();
    EndSignals watch;
    WindowLoop window;
    int quits = 0;
    int quitLevel = -1;
    watch.QuitWith([&] {
        ++quits;
        quitLevel = QThread::currentThread()->loopLevel();
        window.loop.quit();
    });
    bool boxReturned = false;
    int quitsWhenTheBoxReturned = -1;
    int windowLevel = -1;
    QTimer::singleShot(0, [&] {
        windowLevel = QThread::currentThread()->loopLevel();
        // The signal comes while the box waits in its own loop.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        QMessageBox::information(nullptr, QStringLiteral("test"), QStringLiteral("parameter no conform: (--help)"));
        boxReturned = true;
        quitsWhenTheBoxReturned = quits;
        // A message asked for from now on is not shown.
        EXPECT_TRUE(EndSignalled());
    });
    EXPECT_EQ(window.Run(), 0);
    EXPECT_FALSE(window.timedOut) << "the box held the program";
    EXPECT_TRUE(boxReturned);
    EXPECT_EQ(quitsWhenTheBoxReturned, 0) << "the Quit ran inside the box's loop, before its caller went on";
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(quitLevel, windowLevel) << "the Quit runs from the window's loop";
    EXPECT_EQ(watch.signalsSeen(), 1);

    // A second signal while ending: the Quit does not run again.
    std::raise(signal);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
}

TEST_P(EndSignalsTest, ASignalDuringStartUpEndsTheProgramOnceItsWindowsLoopRuns)
{
    const int signal = GetParam();
    EndSignals watch;
    EXPECT_FALSE(EndSignalled());
    std::raise(signal);
    EXPECT_TRUE(EndSignalled()) << "start-up's messages are not shown from now on";
    QCoreApplication::processEvents(); // start-up's own events: nothing to quit yet
    WindowLoop window;
    int quits = 0;
    watch.QuitWith([&] {
        ++quits;
        window.loop.quit();
    });
    EXPECT_EQ(window.Run(), 0);
    EXPECT_FALSE(window.timedOut);
    EXPECT_EQ(quits, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(p.param == SIGTERM ? "Term" : p.param == SIGINT ? "Int" : "Hup");
                         });

} // namespace
} // namespace ondrel::widgets
