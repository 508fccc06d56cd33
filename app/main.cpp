// ondrel: the receiver program.
#include "main_window.h"
#include "program_help.h"

#include "hardware/bridge_devices.h"
#include "hardware/d2xx/library.h"
#include "sim/library_from_environment.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminateSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM close the window, so the program ends through its normal clean-up. The signals are
// caught from the start; the window acts on them once its event loop runs.
bool catchTerminateSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
}

void closeOnTerminateSignals(QWidget& window)
{
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window]() {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        window.close();
        QApplication::quit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto answered = ondrel::app::AnswerHelpOrVersion(argc, argv))
        return *answered;
    const bool signalsCaught = catchTerminateSignals();
    QApplication application(argc, argv);
    std::vector<std::string> parameters(argv + 1, argv + argc);

    std::unique_ptr<ondrel::d2xx::Library> library = ondrel::sim::createLibraryFromEnvironment("ondrel");
    if (!library)
        return 1; // the simulated board's scenario was refused, with its reason
    ondrel::app::MainWindow* window = nullptr;
    ondrel::hw::BridgeDevices devices(
        *library, [&window](const std::string& text) { window->ShowMessage(text); },
        [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });

    // Unattended runs (tests, scripts) can have the modal messages written to standard error instead.
    ondrel::app::MessageFunction message;
    if (const char* m = std::getenv("ONDREL_MESSAGES"); m && std::string(m) == "stderr")
        message = [](const std::string&) {};
    ondrel::app::MainWindow main(devices, parameters, message);
    window = &main;
    if (!main.FormCreate())
        return main.exitCode();
    if (signalsCaught)
        closeOnTerminateSignals(main);
    main.show();
    return application.exec();
}
