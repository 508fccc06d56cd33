// ondrelcheck: checks whether a PC is ready for the receiver (bridge, front end, stream elements,
// samples, network).
#include "checker_files.h"
#include "frm_main.h"

#include "hardware/bridge_devices.h"
#include "sim/library_from_environment.h"
#include "stream/playback/playback_graph.h"
#include "tools/program_help.h"
#include "widgets/end_signals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (const auto answered = ondrel::tools::AnswerHelpOrVersion("ondrelcheck", argc, argv))
        return *answered;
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
    // The configuration file is where the receiver reads it; the checker checks the stream source plugin of
    // its build or its installation, as the receiver uses it, before a copy in the user's plugin folder.
    const ondrel::ondrelcheck::CheckerFiles files =
        ondrel::ondrelcheck::LocateCheckerFiles(QCoreApplication::applicationDirPath().toStdString());
    setup.configFile = files.configFile;
    std::string gstreamerError;
    std::string refusal;
    if (!ondrel::stream::InitPlayback(files.pluginFolder.string(), &gstreamerError, &refusal))
        std::fprintf(stderr, "ondrelcheck: GStreamer: %s\n", gstreamerError.c_str()); // the checks say it again
    if (!refusal.empty())
        std::fprintf(stderr, "ondrelcheck: %s\n", refusal.c_str());
    ondrel::ondrelcheck::TfrmMain form(devices, std::move(setup));
    window = &form;
    form.show();
    endSignals.QuitWith([&form] { form.btnExitClick(); });
    return application.exec();
}
