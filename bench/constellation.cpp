// The constellation's sampling on the default simulated board, locked on its QPSK carrier, through the whole
// window in virtual time, each beside what it is measured against, in one run:
// - one sampling run (16 symbols, two register reads each): its USB transfers on channel A and the board
//   time they take at 125 us per transfer (a USB 2.0 microframe), against the 10 ms period
//   ("period_share"); the same run with free transfers as the baseline of the program's own time;
// - one run while the demodulator refuses every transaction (each read retried to the end);
// - one second of the window's main thread: the sampling timer (10 ms) and the refresh tick (100 ms, with
//   its drawing of the constellation) fired as Qt fires periodic timers (in the order they fall due, one
//   activation however late, the next one an interval later or an interval after the late activation),
//   at 125 us per transfer: how many runs and ticks happen, the share of the second each takes, and how
//   late the tick starts at worst; beside it the same second with the sampling timer off, and with free
//   transfers.
#include "locked_window.h"

#include "frontend/constellation.h"
#include "frontend/refresh_tick.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"

#include "sim/scenario.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdlib>

namespace {

using namespace ondrel;
using benchmark::Counter;

constexpr int64_t SamplePeriodMicros = frontend::Constellation::SampleIntervalMs * 1000;
constexpr int64_t TickPeriodMicros = frontend::RefreshTick::IntervalMs * 1000;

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
    frontend::Constellation& constellation = w.window().constellation();
    w.window().i2cMaster().engine.setBatched(state.range(2) != 0);
    if (state.range(1) == 1)
        w.r.channelA().setNackFaults({sim::NackFault{w.window().demod().DemodI2cAddress, 0, -1}});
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

void BM_OneSecondOfTheMainThread(benchmark::State& state)
{
    bench::LockedWindow w;
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    frontend::Constellation& constellation = w.window().constellation();
    frontend::RefreshTick& tick = w.window().refreshTick();
    const bool sampling = state.range(1) == 1;
    w.window().i2cMaster().engine.setBatched(state.range(2) != 0);
    w.r.channelA().setRoundTripMicros(state.range(0));
    VirtualClock& clock = w.clock;
    int64_t samplingMicros = 0;
    int64_t tickMicros = 0;
    int64_t runs = 0;
    int64_t ticks = 0;
    int64_t tickLateMax = 0;
    const uint64_t drawsBefore = constellation.DrawCount();
    for (auto _ : state) {
        const int64_t end = clock.nowMicros() + 1'000'000;
        int64_t nextSample = sampling ? clock.nowMicros() + SamplePeriodMicros : end;
        int64_t nextTick = clock.nowMicros() + TickPeriodMicros;
        while (std::min(nextSample, nextTick) < end) {
            const bool tickFirst = nextTick <= nextSample;
            int64_t& due = tickFirst ? nextTick : nextSample;
            const int64_t period = tickFirst ? TickPeriodMicros : SamplePeriodMicros;
            if (clock.nowMicros() < due)
                clock.advance(due - clock.nowMicros());
            const int64_t start = clock.nowMicros();
            if (tickFirst) {
                tickLateMax = std::max(tickLateMax, start - due);
                tick.AfficheMesures();
                tickMicros += clock.nowMicros() - start;
                ++ticks;
            } else {
                constellation.rempli_16val_TabloConstellations();
                samplingMicros += clock.nowMicros() - start;
                ++runs;
            }
            due += period;
            if (due < start)
                due = start + period;
        }
        if (clock.nowMicros() < end)
            clock.advance(end - clock.nowMicros());
        state.SetIterationTime(1.0);
    }
    const double seconds = double(state.iterations());
    state.counters["sampling_runs"] = double(runs) / seconds;
    state.counters["ticks"] = double(ticks) / seconds;
    state.counters["drawings"] = double(constellation.DrawCount() - drawsBefore) / seconds;
    state.counters["sampling_share"] = double(samplingMicros) / (seconds * 1e6);
    state.counters["tick_share"] = double(tickMicros) / (seconds * 1e6);
    state.counters["busy_share"] = double(samplingMicros + tickMicros) / (seconds * 1e6);
    state.counters["tick_late_max_ms"] = double(tickLateMax) / 1000.0;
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
