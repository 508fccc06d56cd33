// rendaxtest: the hardware test bench for Rendax boards.
#include "form1.h"

#include "hardware/bench/d2xx_unit_4devices.h"
#include "sim/library_from_environment.h"
#include "tools/program_help.h"
#include "widgets/end_signals.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (const auto answered = ondrel::tools::AnswerHelpOrVersion("rendaxtest", argc, argv))
        return *answered;
    // SIGTERM, SIGINT and SIGHUP run the Quit button's exit steps and end the program (exit status 0).
    ondrel::widgets::CatchEndSignals();
    QApplication application(argc, argv);
    ondrel::widgets::EndSignals endSignals;
    std::unique_ptr<ondrel::d2xx::Library> library = ondrel::sim::createLibraryFromEnvironment("rendaxtest");
    if (!library)
        return 1; // the simulated board's scenario was refused, with its reason
    ondrel::rendaxtest::TForm1* window = nullptr;
    ondrel::hw::D2XXUnit4devices devices(
        *library,
        [&window](const std::string& text) {
            // A message before the window exists goes to standard error.
            if (window)
                window->ShowMessage(text);
            else
                std::fprintf(stderr, "[message] %s\n", text.c_str());
        },
        [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });

    // Unattended runs (tests, scripts) can have the modal messages written to standard error only.
    ondrel::rendaxtest::MessageFunction message;
    if (const char* m = std::getenv("ONDREL_MESSAGES"); m && std::string(m) == "stderr")
        message = [](const std::string&) {};
    ondrel::rendaxtest::TForm1 form(devices, message);
    window = &form;
    form.show();
    endSignals.QuitWith([&form] { form.BtnQuitClick(); });
    return application.exec();
}
