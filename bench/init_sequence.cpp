// What the STV0910 initial register sequence (643 register writes, both paths) and the STV6120's default
// table (25 registers, each written behind the STV0910's repeater and followed by 1 ms) cost through the
// simulated board: the USB transfers they need and the time they take when each transfer costs 125 us
// (one USB 2.0 microframe). This is most of the front end's start-up time on a real board. The "Board"
// runs measure board time (virtual, so the latency costs no real time); the "Host" run measures the
// program's own processing time with free transfers, as the baseline beside them.
#include "sim_i2c_rig.h"

#include "hardware/regmaps/init_sequences.h"
#include "hardware/tuners/stv6120.h"

#include <benchmark/benchmark.h>


namespace {

using namespace ondrel;

constexpr uint8_t kDemodAddress = 0xD0;

struct Rig : bench::SimI2cRig {
    Rig(int64_t roundTripMicros, bool batched) : SimI2cRig(roundTripMicros, kDemodAddress, batched) {}
};

void run(benchmark::State& state, bool boardTime)
{
    Rig rig(boardTime ? state.range(0) : 0, bench::BatchedArg(state, 1));
    const hw::DemodRegisterRunWriter write = [&rig](uint8_t address, std::span<const hw::RegisterWrite> writes) {
        return rig.master->i2c.WriteDemodRegisters(address, writes);
    };
    bench::RunOnBoard(state, rig, boardTime, [&] { return hw::InitStv0910Registers(write, kDemodAddress); });
    bench::CountUsbTransfers(state, rig);
    using benchmark::Counter;
    const double registers = static_cast<double>(hw::Stv0910InitSequence().size());
    state.counters["registers"] = registers;
    state.counters["round_trips_per_register"] =
        Counter(static_cast<double>(rig.channelA().usbCounters().total()) / registers, Counter::kAvgIterations);
}

void BM_Stv0910InitSequence_Board(benchmark::State& state) { run(state, true); }
void BM_Stv0910InitSequence_Host(benchmark::State& state) { run(state, false); }

// The default board's front end: the STV0910 at 0xD2 with the STV6120 behind its repeater.
void BM_Stv6120Defaults_Board(benchmark::State& state)
{
    Rig rig(state.range(0), bench::BatchedArg(state, 1));
    const hw::TunerBus bus{rig.master->i2c, 0xD2};
    bench::RunOnBoard(state, rig, true, [&] { return hw::InitStv6120(bus, hw::Stv6120Address); });
    bench::CountUsbTransfers(state, rig);
}

// Arguments: microseconds per USB transfer; 1 each transaction sent whole, 0 byte by byte.
BENCHMARK(BM_Stv0910InitSequence_Board)->ArgsProduct({{125, 0}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stv0910InitSequence_Host)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stv6120Defaults_Board)->ArgsProduct({{125, 0}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
