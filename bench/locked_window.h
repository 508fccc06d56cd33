#pragma once
// The receiver's window on the default simulated board in virtual time, created, shown (the presets tune
// the carrier) and ticked every 100 ms until the stream reader would run, with a stand-in reader that runs
// nothing (a running reader would move virtual time on its own). `error` says why when it does not get
// there. The program lives beside the board's configuration (DVB mode automatic, UDP to 127.0.0.1). With
// the front-panel displays, the board has an OLED and a Digole display and the configuration (a copy of the
// board's, named on the command line) switches both on.
#include "app/areas.h"
#include "app/sim_board_window.h"
#include "frontend/refresh_tick.h"
#include "hardware/clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ondrel::bench {

struct IdleReader final : frontend::StreamReaderControl {
    bool suspended = true;
    bool Exists() const override { return true; }
    bool Suspended() const override { return suspended; }
    void Suspend() override { suspended = true; }
    void Resume() override { suspended = false; }
    // Acknowledges at once: the steady tick never waits for it.
    EventWaitResult AwaitRunning(int64_t) override { return {true, true}; }
    EventWaitResult AwaitParked(int64_t) override { return {true, true}; }
};

// A copy of the program's configuration with both front-panel displays switched on, for as long as it lives.
struct DisplaysConfiguration {
    DisplaysConfiguration()
    {
        const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
        name = "ondrelConfig_displays_" + std::to_string(::getpid()) + ".ini";
        path = folder / name;
        std::ostringstream text;
        text << std::ifstream(folder / "ondrelConfig.ini").rdbuf();
        std::ofstream(path) << text.str() << "\n[Display]\nOLED = yes\nDigole = 22\n";
    }
    ~DisplaysConfiguration() { std::filesystem::remove(path); }
    DisplaysConfiguration(const DisplaysConfiguration&) = delete;
    DisplaysConfiguration& operator=(const DisplaysConfiguration&) = delete;
    std::string name;
    std::filesystem::path path;
};

inline sim::Scenario BoardWithDisplays(bool displays)
{
    sim::Scenario scenario = sim::defaultScenario();
    if (displays)
        scenario.bridges[0].displays = {0x78, true};
    return scenario;
}

struct LockedWindow {
    explicit LockedWindow(bool displays = false)
        : configuration(displays ? std::make_unique<DisplaysConfiguration>() : nullptr),
          r(BoardWithDisplays(displays), displays ? std::vector<std::string>{configuration->name} : std::vector<std::string>{})
    {
        if (!r.window || !r.window->FormCreate()) {
            error = "start-up failed";
            return;
        }
        if (displays && !(r.window->state().OledDisplayOn && r.window->state().DigoleDisplayOn)) {
            error = "the displays are not on";
            return;
        }
        r.window->show();
        r.window->areas().refreshView.reader = &reader;
        for (int i = 0; i < 30 && !r.window->state().TsThreadRunning; ++i) {
            clock.advance(100'000);
            r.window->areas().refreshTick->AfficheMesures();
        }
        if (!r.window->state().TsThreadRunning)
            error = "no stream lock";
    }
    app::MainWindow& window() { return *r.window; }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<DisplaysConfiguration> configuration;
    testing::SimBoardWindow r;
    IdleReader reader;
    std::string error;
};

// The main program of the window's benchmarks: offscreen, no sound device, the GStreamer registry's cache in
// `registry` (in the build tree).
inline int RunWindowBenchmarks(int argc, char** argv, const char* registry)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ONDREL_AUDIO", "none", 0);
    setenv("GST_REGISTRY", registry, 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace ondrel::bench
