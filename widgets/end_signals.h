#pragma once
// The end of a windowed program on SIGTERM, SIGINT and SIGHUP: the program runs the steps of its own Quit
// and exits 0, whatever modal message is open. The signals are caught from the program's start; one that
// comes before the window's event loop runs is kept until it does.
//
//   CatchEndSignals();                       // first thing in main()
//   QApplication application(argc, argv);
//   EndSignals endSignals;                    // from here on a signal closes every modal message
//   ...                                       // start-up, the window shown
//   endSignals.QuitWith([&] { form.Quit(); }); // just before exec()
//   return application.exec();
//
// A signal closes the modal messages at once (their callers go on as after a click on "OK"); from then
// on the programs show none (EndSignalled()). It also ends the action under way on the thread that caught
// the signals (hardware/stop_request.h): that action's next bridge transfer or wait fails at once, so it
// returns to the event loop within its next step. The program's Quit runs once, from the loop the window
// runs in, never from inside a message's own loop, whose caller would go on after the clean-up; the board
// is driven again from the Quit on, so that its steps reach the LNB supply and the devices.
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ondrel::widgets {

// Catches the three signals; their handler only notes the signal for EndSignals and requests the stop of
// the action under way on the calling thread, the one that runs the program's actions. False when they
// cannot be caught (the signals then end the program as by default).
bool CatchEndSignals();

// A signal has come: the program is ending, and shows no modal message any more.
bool EndSignalled();

class EndSignals final : public QObject {
    Q_OBJECT
public:
    // Watches for the signals CatchEndSignals caught (nothing when it was not called or failed). Needs the
    // application object; one at a time.
    EndSignals();
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // `quit` is the program's own Quit: it runs once, at the first signal (or at once, from the event loop,
    // for a signal that came earlier). The loop that first runs events after this call is the window's:
    // call it just before the application's event loop starts.
    void QuitWith(std::function<void()> quit);

    // Each signal noted so far has been seen (for tests).
    int signalsSeen() const { return seen_; }

private:
    void Signalled();
    void QuitWhenOutOfMessages();

    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> quit_;
    int windowLoopLevel_ = -1; // the event-loop depth of the window's loop, once known
    bool quitRun_ = false;
    int seen_ = 0;
};

} // namespace ondrel::widgets
