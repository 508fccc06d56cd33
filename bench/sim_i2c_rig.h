#pragma once
// The I2C master on the simulated board, for the benchmarks: device A open, the engine started, a
// register-file demodulator at the given address, and every USB transfer costing the given board time
// (virtual: the latency costs no real time).
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "hardware/i2c_master.h"
#include "sim/register_file_device.h"
#include "sim/scenario.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace ondrel::bench {

// The simulated default board; a benchmark cannot go on without it.
inline std::unique_ptr<sim::SimLibrary> DefaultBoardOrAbort()
{
    std::string error;
    std::unique_ptr<sim::SimLibrary> library = sim::SimLibrary::create(sim::defaultScenario(), error);
    if (!library) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return library;
}

// Whether the benchmark's last argument asks for transactions sent whole (1) or byte by byte (0).
inline bool BatchedArg(const benchmark::State& state, int index) { return state.range(index) != 0; }

// Opens device A, starts `engine` on it at `divisor`, then makes every USB transfer of channel A cost
// `roundTripMicros` and counts from zero.
inline void StartMasterOrAbort(hw::BridgeDevices& devices, hw::MpsseEngine& engine, uint16_t divisor,
                               sim::ChannelA& channelA, int64_t roundTripMicros)
{
    engine.I2cClockDivisor = divisor;
    if (devices.OpenDeviceA(0) != d2xx::status::ok)
        std::abort();
    devices.DeviceOpenA = true;
    if (!engine.InitMpsseI2c())
        std::abort();
    channelA.setRoundTripMicros(roundTripMicros);
    channelA.resetUsbCounters();
}

// `batched`: each I2C transaction sent whole (the receiver's way), else byte by byte.
struct SimI2cRig {
    SimI2cRig(int64_t roundTripMicros, uint8_t demodAddress, bool batched = true)
    {
        library = DefaultBoardOrAbort();
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        devices->ShowDeviceErrors = false;
        master = std::make_unique<hw::I2cMaster>(*devices, nullptr);
        master->engine.setBatched(batched);
        demod = std::make_shared<sim::RegisterFileDevice>(2);
        channelA().attach(demodAddress, demod);
        StartMasterOrAbort(*devices, master->engine, 149, channelA(), roundTripMicros);
    }
    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<hw::I2cMaster> master;
    std::shared_ptr<sim::RegisterFileDevice> demod;
};

// Runs `work` (false: a transfer failed) once per iteration; with `boardTime` each iteration lasts the board
// time it took (for benchmarks that use manual time).
template <typename Work>
void RunOnBoard(benchmark::State& state, SimI2cRig& rig, bool boardTime, Work&& work)
{
    for (auto _ : state) {
        const int64_t start = rig.clock.nowMicros();
        if (!work()) {
            state.SkipWithError("a transfer failed");
            break;
        }
        if (boardTime)
            state.SetIterationTime(static_cast<double>(rig.clock.nowMicros() - start) / 1e6);
    }
}

// The USB transfers of channel A per iteration, as counters: all of them, and the writes, queue-status
// polls and reads.
inline void CountUsbTransfers(benchmark::State& state, SimI2cRig& rig)
{
    const auto c = rig.channelA().usbCounters();
    using benchmark::Counter;
    state.counters["round_trips"] = Counter(static_cast<double>(c.total()), Counter::kAvgIterations);
    state.counters["writes"] = Counter(static_cast<double>(c.writes), Counter::kAvgIterations);
    state.counters["status_polls"] = Counter(static_cast<double>(c.statusPolls), Counter::kAvgIterations);
    state.counters["reads"] = Counter(static_cast<double>(c.reads), Counter::kAvgIterations);
    state.counters["batched"] = rig.master->engine.batched() ? 1 : 0;
}

} // namespace ondrel::bench
