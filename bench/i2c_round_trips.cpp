// What one demodulator register read and one register write cost through the simulated board: the USB
// transfers (writes, queue-status polls, reads) each transaction needs, and the time it takes when each
// transfer costs the given latency (125 us is one USB 2.0 microframe, 1000 us a full-speed frame). The
// "Board" runs measure board time (virtual, so the latency costs no real time); the "Host" runs measure
// the program's own processing time with free transfers, as the baseline beside them. Every run is made
// with each transaction sent whole (the receiver's way) and byte by byte (the way it was), side by side.
#include "sim_i2c_rig.h"

#include <benchmark/benchmark.h>


namespace {

using namespace ondrel;

struct Rig : bench::SimI2cRig {
    Rig(int64_t roundTripMicros, bool batched) : SimI2cRig(roundTripMicros, 0xD0, batched) {}
};

template <typename Transaction>
void run(benchmark::State& state, bool boardTime, Transaction&& transaction)
{
    Rig rig(boardTime ? state.range(0) : 0, bench::BatchedArg(state, 1));
    bench::RunOnBoard(state, rig, boardTime, [&] { return transaction(*rig.master); });
    bench::CountUsbTransfers(state, rig);
}

bool readRegister(hw::I2cMaster& m)
{
    uint8_t value = 0;
    return m.i2c.ReadDemodRegister(0xD0, 0xF100, value);
}

bool writeRegister(hw::I2cMaster& m) { return m.i2c.WriteDemodRegister(0xD0, 0xF100, 0x5A); }

void BM_DemodRegisterRead_Board(benchmark::State& state) { run(state, true, readRegister); }
void BM_DemodRegisterWrite_Board(benchmark::State& state) { run(state, true, writeRegister); }
void BM_DemodRegisterRead_Host(benchmark::State& state) { run(state, false, readRegister); }
void BM_DemodRegisterWrite_Host(benchmark::State& state) { run(state, false, writeRegister); }

// Arguments: microseconds per USB transfer; 1 batched, 0 byte by byte.
BENCHMARK(BM_DemodRegisterRead_Board)->ArgsProduct({{0, 125, 1000}, {1, 0}})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemodRegisterWrite_Board)->ArgsProduct({{0, 125, 1000}, {1, 0}})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemodRegisterRead_Host)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemodRegisterWrite_Host)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
