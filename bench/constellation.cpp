// The constellation's sampling on the default simulated board, locked on its QPSK carrier, through the whole
// window in virtual time, each beside what it is measured against, in one run:
// - one sampling run (16 symbols, two register reads each): its USB transfers on channel A and the board
//   time they take at 125 us per transfer (a USB 2.0 microframe), against the 10 ms period
//   ("period_share"); the same run with free transfers as the baseline of the program's own time;
// - one run while the demodulator refuses every transaction (each read retried to the end);
// - one second of the window's main thread: the sampling timer (10 ms) and the refresh tick (100 ms, with
//   its drawing of the constellation) fired as Qt fires periodic timers (in the order they fall due, one
//   activation however late, the next one an interval later or an interval after the late activation),
//   at 125 us per transfer: how many runs and ticks happen, the share of the second each takes, how late
//   the tick starts at worst, and how late a 5 ms timer made after them fires (median and worst: what a
//   click waits for); beside it the same second with the sampling timer off, and with free transfers.
#include "locked_window.h"

#include "frontend/constellation.h"
#include "frontend/refresh_tick.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"

#include "sim/scenario.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace ondrel;
using benchmark::Counter;

constexpr int64_t SamplePeriodMicros = frontend::Constellation::SampleIntervalMs * 1000;
constexpr int64_t TickPeriodMicros = frontend::RefreshTick::IntervalMs * 1000;
constexpr int64_t ProbePeriodMicros = 5'000;

void CountTransfers(benchmark::State& state, bench::LockedWindow& w, int64_t boardMicros)
{
    const auto c = w.r.channelA().usbCounters();
    state.counters["round_trips"] = Counter(double(c.total()), Counter::kAvgIterations);
    state.counters["reads"] = Counter(double(c.reads), Counter::kAvgIterations);
    state.counters["board_us"] = Counter(double(boardMicros), Counter::kAvgIterations);
    state.counters["period_share"] = Counter(double(boardMicros) / double(SamplePeriodMicros), Counter::kAvgIterations);
}

// Argument: microseconds per USB transfer (0: the program's own time, real); 1 as the second argument: the
// demodulator refuses every transaction; third argument: 1 each I2C transaction sent whole, 0 byte by byte.
void BM_SamplingRun(benchmark::State& state)
{
    const bool board = state.range(0) > 0;
    bench::LockedWindow w;
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    frontend::Constellation& constellation = *w.window().areas().constellation;
    w.window().areas().i2cMaster->engine.setBatched(state.range(2) != 0);
    if (state.range(1) == 1)
        w.r.channelA().setNackFaults({sim::NackFault{w.window().areas().demod->DemodI2cAddress, 0, -1}});
    w.r.channelA().setRoundTripMicros(state.range(0));
    w.r.channelA().resetUsbCounters();
    int64_t boardMicros = 0;
    for (auto _ : state) {
        w.clock.advance(SamplePeriodMicros);
        const int64_t start = w.clock.nowMicros();
        constellation.rempli_16val_TabloConstellations();
        const int64_t took = w.clock.nowMicros() - start;
        boardMicros += took;
        if (board)
            state.SetIterationTime(double(took) * 1e-6);
    }
    CountTransfers(state, w, boardMicros);
}

// The window's periodic timers as Qt fires them on the main thread: the earliest due first (on a tie, the
// one made first), one activation however late, the next one an interval after it was due or, when that
// has passed, an interval after the late activation.
struct MainThreadTimer {
    int64_t period;
    std::function<void()> work; // empty: a timer that costs nothing (it only notes how late it fires)
    int64_t due = 0;
    int64_t busyMicros = 0;
    int64_t activations = 0;
    std::vector<int64_t> lateness;
};

// Starts the timers now.
void StartTimers(VirtualClock& clock, const std::vector<MainThreadTimer*>& timers)
{
    for (MainThreadTimer* t : timers)
        t->due = clock.nowMicros() + t->period;
}

// Runs the main thread until every activation due by `end` has started, the timers going on from where
// they were (an activation may end after `end`).
void RunMainThread(VirtualClock& clock, const std::vector<MainThreadTimer*>& timers, int64_t end)
{
    for (;;) {
        MainThreadTimer* next = nullptr;
        for (MainThreadTimer* t : timers)
            if (t->due <= end && (!next || t->due < next->due))
                next = t;
        if (!next)
            break;
        if (clock.nowMicros() < next->due)
            clock.advance(next->due - clock.nowMicros());
        const int64_t start = clock.nowMicros();
        next->lateness.push_back(start - next->due);
        if (next->work)
            next->work();
        next->busyMicros += clock.nowMicros() - start;
        ++next->activations;
        next->due += next->period;
        if (next->due < start)
            next->due = start + next->period;
    }
    if (clock.nowMicros() < end)
        clock.advance(end - clock.nowMicros());
}

double MedianMs(std::vector<int64_t> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return double(v[v.size() / 2]) / 1000.0;
}

void BM_OneSecondOfTheMainThread(benchmark::State& state)
{
    bench::LockedWindow w;
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    frontend::Constellation& constellation = *w.window().areas().constellation;
    frontend::RefreshTick& tick = *w.window().areas().refreshTick;
    const bool sampling = state.range(1) == 1;
    w.window().areas().i2cMaster->engine.setBatched(state.range(2) != 0);
    w.r.channelA().setRoundTripMicros(state.range(0));
    // The sampling timer and the tick, made in this order by the window, and a 5 ms timer made after them
    // (what a click or any other short event waits for).
    MainThreadTimer samples{SamplePeriodMicros, [&] { constellation.rempli_16val_TabloConstellations(); }};
    MainThreadTimer ticks{TickPeriodMicros, [&] { tick.AfficheMesures(); }};
    MainThreadTimer probe{ProbePeriodMicros, {}};
    std::vector<MainThreadTimer*> timers;
    if (sampling)
        timers.push_back(&samples);
    timers.push_back(&ticks);
    timers.push_back(&probe);
    const uint64_t drawsBefore = constellation.DrawCount();
    StartTimers(w.clock, timers);
    int64_t end = w.clock.nowMicros();
    for (auto _ : state) {
        end += 1'000'000;
        RunMainThread(w.clock, timers, end);
        state.SetIterationTime(1.0);
    }
    const double seconds = double(state.iterations());
    state.counters["sampling_runs"] = double(samples.activations) / seconds;
    state.counters["ticks"] = double(ticks.activations) / seconds;
    state.counters["drawings"] = double(constellation.DrawCount() - drawsBefore) / seconds;
    state.counters["sampling_share"] = double(samples.busyMicros) / (seconds * 1e6);
    state.counters["tick_share"] = double(ticks.busyMicros) / (seconds * 1e6);
    state.counters["busy_share"] = double(samples.busyMicros + ticks.busyMicros) / (seconds * 1e6);
    state.counters["tick_late_max_ms"] =
        ticks.lateness.empty() ? 0.0 : double(*std::max_element(ticks.lateness.begin(), ticks.lateness.end())) / 1000.0;
    state.counters["timer5ms_late_median_ms"] = MedianMs(probe.lateness);
    state.counters["timer5ms_late_max_ms"] =
        probe.lateness.empty() ? 0.0 : double(*std::max_element(probe.lateness.begin(), probe.lateness.end())) / 1000.0;
}

BENCHMARK(BM_SamplingRun)->Args({125, 0, 1})->Args({125, 0, 0})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplingRun)->Args({0, 0, 1})->Args({0, 0, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplingRun)->Args({125, 1, 1})->Args({125, 1, 0})->UseManualTime()->Unit(benchmark::kMillisecond);
// Arguments: microseconds per USB transfer; 1: the sampling timer on, 0: off; 1 each I2C transaction sent
// whole, 0 byte by byte.
BENCHMARK(BM_OneSecondOfTheMainThread)
    ->ArgsProduct({{125}, {1, 0}, {1, 0}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneSecondOfTheMainThread)->Args({0, 1, 1})->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return ondrel::bench::RunWindowBenchmarks(argc, argv, ONDREL_BENCH_REGISTRY); }
