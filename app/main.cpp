// ondrel: the receiver program.
#include "main_window.h"
#include "program_help.h"

#include "hardware/bridge_devices.h"
#include "hardware/d2xx/library.h"
#include "sim/library_from_environment.h"
#include "widgets/end_signals.h"

#include <QApplication>

#include <cstdlib>
#include <cstdio>

int main(int argc, char** argv)
{
    if (const auto answered = ondrel::app::AnswerHelpOrVersion(argc, argv))
        return *answered;
    // SIGTERM, SIGINT and SIGHUP close the window, so the program ends through its normal clean-up. One that
    // comes during start-up ends it at its next transfer or wait, and start-up runs the clean-up of what it
    // had set (FormCreate false, status 0); one during a handler (a search) ends the handler the same way,
    // and the window closes as soon as its loop runs again.
    ondrel::widgets::CatchEndSignals();
    QApplication application(argc, argv);
    ondrel::widgets::EndSignals endSignals;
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
    main.show();
    endSignals.QuitWith([&main] {
        main.close();
        QApplication::quit();
    });
    return application.exec();
}
