// ondrelcheck: checks whether a PC is ready for the receiver (bridge, front end, stream elements,
// samples, network).
#include "frm_main.h"

#include "hardware/bridge_devices.h"
#include "sim/library_from_environment.h"
#include "widgets/end_signals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    // SIGTERM, SIGINT and SIGHUP run the Quit button's exit steps and end the program (exit status 0).
    ondrel::widgets::CatchEndSignals();
    QApplication application(argc, argv);
    ondrel::widgets::EndSignals endSignals;
    std::unique_ptr<ondrel::d2xx::Library> library = ondrel::sim::createLibraryFromEnvironment("ondrelcheck");
    if (!library)
        return 1;
    ondrel::ondrelcheck::TfrmMain* window = nullptr;
    ondrel::hw::BridgeDevices devices(
        *library,
        [&window](const std::string& text) {
            if (window)
                window->ShowMessage(text);
            else
                std::fprintf(stderr, "[message] %s\n", text.c_str());
        },
        [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });

    ondrel::ondrelcheck::CheckerSetup setup;
    // Unattended runs (tests, scripts) can have the modal messages written to standard error only.
    if (const char* m = std::getenv("ONDREL_MESSAGES"); m && std::string(m) == "stderr")
        setup.message = [](const std::string&) {};
    // The configuration file sits beside the program, as the receiver's does.
    setup.configFile = (QCoreApplication::applicationDirPath() + "/ondrelConfig.ini").toStdString();
    ondrel::ondrelcheck::TfrmMain form(devices, std::move(setup));
    window = &form;
    form.show();
    endSignals.QuitWith([&form] { form.btnExitClick(); });
    return application.exec();
}
