// What one refresh tick's measurements cost through the simulated board: the RF level (AGC1 and AGC2
// integrators), the C/N (16 noise pairs, the AGC2 reference and 21 ms of settling and spacing waits),
// the noise indicator, the Viterbi error rate and the error counts (the LDPC counter, which the
// single-path chips also clear, and the two 23-bit counters), all register accesses as the tick makes
// them. The "Board" runs measure board time when every USB transfer costs the given latency (125 us is
// one USB 2.0 microframe), against the tick's 100 ms period; the "Host" run measures the program's own
// processing time with free transfers and no real waits, as the baseline beside them.
#include "sim_i2c_rig.h"

#include "hardware/demod.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "hardware/demod_status.h"
#include "hardware/signal_measurements.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ondrel;
namespace reg = hw::demodreg;

constexpr double TickPeriodMicros = 100'000;

// The module: 5 (STV0910, path 2 at 0xD2) or 1 (STV0903 at 0xD0).
struct Rig : bench::SimI2cRig {
    Rig(int64_t roundTripMicros, uint8_t kind, bool batched)
        : SimI2cRig(roundTripMicros, kind >= 5 ? 0xD2 : 0xD0, batched), nimKind(kind), demod(master->i2c, master->gpio)
    {
        demod.DemodI2cAddress = kind >= 5 ? 0xD2 : 0xD0;
        demod.DemodPathOffset = kind >= 5 ? hw::Stv0910Path2Offset : 0;
    }
    uint8_t nimKind;
    hw::Demod demod;
};

// One tick's measurements in DVB-S2 with the decoder locked; the number of register accesses made.
bool TickMeasurements(Rig& r, int& accesses)
{
    hw::Demod& d = r.demod;
    uint16_t agc1 = 0, agc2 = 0, mean = 0;
    int32_t level = 0, upper = 0, lower = 0, gain = 0, cn = 0;
    uint8_t high = 0, low = 0, percent = 0;
    uint32_t first = 0, second = 0;
    const bool dual = r.nimKind >= 5;
    const bool ok = hw::ReadAgc1Level(d, r.nimKind, agc1, level) &&
                    hw::ReadAgc2Gain(d, r.nimKind, 2000, 56, upper, lower, gain, agc2) &&
                    (dual ? hw::ReadCnDvbS2Stv0910(d, mean, cn) : hw::ReadCnDvbS2(d, mean, cn)) &&
                    hw::ReadNoiseIndicator(d, high, low) && hw::ReadViterbiErrorRate(d, percent) &&
                    d.Read(reg::LDPCERR1, high) && d.Read(reg::LDPCERR0, low) &&
                    (dual || (d.Write(reg::LDPCERR1, 0) && d.Write(reg::LDPCERR0, 0))) &&
                    hw::ReadErrorCounters(d, first, second);
    // 4 level, 33 C/N, 2 noise, 1 error rate, 2 LDPC (+ 2 clears), 6 counters.
    accesses = 48 + (dual ? 0 : 2);
    return ok;
}

void run(benchmark::State& state, bool boardTime)
{
    const uint8_t kind = static_cast<uint8_t>(state.range(1));
    Rig rig(boardTime ? state.range(0) : 0, kind, bench::BatchedArg(state, 2));
    int accesses = 0;
    double boardMicros = 0;
    for (auto _ : state) {
        const int64_t start = rig.clock.nowMicros();
        if (!TickMeasurements(rig, accesses)) {
            state.SkipWithError("a transfer failed");
            break;
        }
        const double took = static_cast<double>(rig.clock.nowMicros() - start);
        boardMicros += took;
        if (boardTime)
            state.SetIterationTime(took / 1e6);
    }
    bench::CountUsbTransfers(state, rig);
    using benchmark::Counter;
    state.counters["register_accesses"] = accesses;
    state.counters["waits_ms"] = 21;
    // Board time as a share of the tick's period.
    state.counters["period_share"] = Counter(boardMicros / TickPeriodMicros, Counter::kAvgIterations);
}

void BM_TickMeasurements_Board(benchmark::State& state) { run(state, true); }
void BM_TickMeasurements_Host(benchmark::State& state) { run(state, false); }

// Arguments: microseconds per USB transfer, module kind; 1 each I2C transaction sent whole, 0 byte by byte.
BENCHMARK(BM_TickMeasurements_Board)
    ->ArgsProduct({{125}, {5, 1}, {1, 0}})
    ->Args({0, 5, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickMeasurements_Host)->ArgsProduct({{0}, {5, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
