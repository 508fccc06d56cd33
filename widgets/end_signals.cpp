#include "widgets/end_signals.h"

#include "hardware/stop_request.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondrel::widgets {

namespace {

// The handler's only work: note the signal and wake the watch through a socket pair (both async-signal
// safe). The flag is read by any thread.
int wakeFds[2] = {-1, -1};
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int RetryMs = 10; // how soon a signal that came inside a message's own loop is looked at again

extern "C" void OnEndSignal(int)
{
    const int saved = errno;
    signalled.store(true);
    hw::RequestStop(); // the action under way ends at its next transfer or wait
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &c, 1); // a full pair already holds a wake-up
    errno = saved;
}

void DrainWakeUps()
{
    char buffer[64];
    while (wakeFds[0] >= 0 && ::read(wakeFds[0], buffer, sizeof buffer) > 0) {
    }
}

// Closes every modal dialog, the top one first; their callers go on as after "OK" or Esc.
void CloseModalDialogs()
{
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

} // namespace

bool CatchEndSignals()
{
    // This thread's actions are the ones a signal ends.
    hw::StopEndsActionsOnThisThread();
    if (wakeFds[0] < 0) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return false;
        if (::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0 || ::fcntl(fds[1], F_SETFL, O_NONBLOCK) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        wakeFds[0] = fds[0];
        wakeFds[1] = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool caught = true;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        caught = ::sigaction(s, &action, nullptr) == 0 && caught;
    return caught;
}

bool EndSignalled() { return signalled.load(); }

EndSignals::EndSignals()
{
    hw::ForgetExitSteps(); // a signal from here on ends the action under way again
    if (wakeFds[0] < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(wakeFds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Signalled(); });
}

EndSignals::~EndSignals()
{
    notifier_.reset();
    // What this watch saw is done with; the next watch starts afresh.
    DrainWakeUps();
    signalled.store(false);
    hw::ClearStopRequest();
}

void EndSignals::QuitWith(std::function<void()> quit)
{
    quit_ = std::move(quit);
    // The first turn of the window's loop tells its depth, and runs the Quit of a signal that came before.
    QMetaObject::invokeMethod(
        this,
        [this] {
            windowLoopLevel_ = QThread::currentThread()->loopLevel();
            QuitWhenOutOfMessages();
        },
        Qt::QueuedConnection);
}

void EndSignals::Signalled()
{
    DrainWakeUps();
    if (!signalled.load())
        return;
    ++seen_;
    CloseModalDialogs();
    QuitWhenOutOfMessages();
}

void EndSignals::QuitWhenOutOfMessages()
{
    if (!quit_ || quitRun_ || !signalled.load() || windowLoopLevel_ < 0)
        return;
    if (QThread::currentThread()->loopLevel() > windowLoopLevel_) {
        // Inside a message's loop, which ends now that its message is closed: the Quit waits for the
        // window's loop.
        CloseModalDialogs();
        QTimer::singleShot(RetryMs, this, [this] { QuitWhenOutOfMessages(); });
        return;
    }
    quitRun_ = true;
    // The action the signal ended has returned to this loop; the Quit's steps drive the board again.
    hw::BeginExitSteps();
    quit_();
}

} // namespace ondrel::widgets
