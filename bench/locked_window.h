#pragma once
// The receiver's window on the default simulated board in virtual time, created, shown (the presets tune
// the carrier) and ticked every 100 ms until the stream reader would run, with a stand-in reader that runs
// nothing (a running reader would move virtual time on its own). `error` says why when it does not get
// there. The program lives beside the board's configuration (DVB mode automatic, UDP to 127.0.0.1).
#include "app/sim_board_window.h"
#include "frontend/refresh_tick.h"
#include "hardware/clock.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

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

struct LockedWindow {
    LockedWindow()
    {
        if (!r.window || !r.window->FormCreate()) {
            error = "start-up failed";
            return;
        }
        r.window->show();
        r.window->refreshView().reader = &reader;
        for (int i = 0; i < 30 && !r.window->state().TsThreadRunning; ++i) {
            clock.advance(100'000);
            r.window->refreshTick().AfficheMesures();
        }
        if (!r.window->state().TsThreadRunning)
            error = "no stream lock";
    }
    app::MainWindow& window() { return *r.window; }

    VirtualClock clock;
    ScopedClock scoped{clock};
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
