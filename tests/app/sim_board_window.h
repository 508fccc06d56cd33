#pragma once
// The receiver's window on the default simulated board (or the given one, with the given command line), its
// modal messages recorded, not yet created (FormCreate is the caller's). `window` is empty, and `error` says
// why, when the board cannot be made.
#include "app/main_window.h"
#include "hardware/bridge_devices.h"
#include "sim/sim_library.h"

#include <QString>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ondrel::testing {

struct SimBoardWindow {
    explicit SimBoardWindow(const sim::Scenario& scenario = sim::defaultScenario(), std::vector<std::string> arguments = {})
    {
        library = sim::SimLibrary::create(scenario, error);
        if (!library)
            return;
        const auto record = [this](const std::string& m) { messages.push_back(m); };
        devices = std::make_unique<hw::BridgeDevices>(*library, record, [](const std::string&) {});
        window = std::make_unique<app::MainWindow>(*devices, std::move(arguments), record);
    }
    ~SimBoardWindow()
    {
        if (window)
            window->close();
    }
    SimBoardWindow(const SimBoardWindow&) = delete;
    SimBoardWindow& operator=(const SimBoardWindow&) = delete;

    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }

    std::string error;
    std::unique_ptr<sim::SimLibrary> library;
    std::vector<std::string> messages;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<app::MainWindow> window;
};

// The window's controls whose texts come from outside and may be of any length (programme, provider and
// service names): they show their start, so the tidiness check does not ask for their whole text.
inline const std::set<QString>& OutsideTexts()
{
    static const std::set<QString> names{"ProgramRcvTxt", "ProviderTxt", "program1Btn", "program2Btn",
                                         "program3btn",   "program4btn", "program5btn", "program6btn"};
    return names;
}

} // namespace ondrel::testing
