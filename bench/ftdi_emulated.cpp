// The libftdi back-end on the emulated FT2232H beside the simulated back-end, in one run, each USB
// transfer costing the same board time on both (125 us, one USB 2.0 microframe; a 512-byte packet on
// the emulated wire 10 us more):
// - USB transfers and board time per demodulator register read, per register write and per queue-status
//   call (channel A idle; channel B with a 250 kB/s stream, polled every 8 ms as the stream reader does);
// - how far the stream lags live when blocks are read one after the other (the stream reader's steady
//   state in fast mode) at 1 MB/s and at 40 MB/s: bytes that reached the chip (or the simulated driver's
//   queue) but not yet the program, after each read, and what the chip lost;
// - the stream at 1, 8 and 12 MB/s offered with the reading thread away for 5 ms every second: the rate
//   delivered, the blocks lost on the chip and the lag outside those spells;
// - the stream at 8 MB/s with the reading thread held up for 5, 20, 50, 150 and 500 ms every second (a
//   lock held elsewhere, a slow disk, the scheduler): the bytes lost, on the chip and in the ring (goal:
//   none up to half a second).
// The libftdi back-end runs channel B through queued asynchronous transfers whose completions a thread
// of the bridge handles ("queued transfers"), and, as baselines, the same transfers handled only inside
// the reading thread's calls (the way it was, "queued transfers, handled by the reader") and one
// synchronous USB read at a time ("one read at a time").
// Time is virtual ("manual time" below is board time); the work done is in the counters.
#include "ft2232h/emulated_bus.h"

#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "hardware/d2xx/ftdi_library.h"
#include "hardware/i2c_master.h"
#include "sim/sim_library.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace ondrel;
using benchmark::Counter;

constexpr int64_t kTransferMicros = 125;
constexpr int kBlock = hw::BridgeDevices::TsBlockSize;
enum Backend { Simulated = 0, Ftdi = 1, FtdiOneReadAtATime = 2, FtdiOnReader = 3 };

const char* labelOf(Backend backend)
{
    switch (backend) {
    case Simulated: return "simulated back-end";
    case Ftdi: return "libftdi on the emulated FT2232H, queued transfers";
    case FtdiOneReadAtATime: return "libftdi on the emulated FT2232H, one read at a time";
    case FtdiOnReader: return "libftdi on the emulated FT2232H, queued transfers handled by the reader";
    }
    return "";
}

d2xx::StreamReads readsOf(Backend backend)
{
    switch (backend) {
    case FtdiOneReadAtATime: return d2xx::StreamReads::synchronous;
    case FtdiOnReader: return d2xx::StreamReads::asynchronousOnCaller;
    default: return d2xx::StreamReads::asynchronous;
    }
}

struct Board {
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<d2xx::Library> library;
    sim::SimLibrary* sim = nullptr;
    std::shared_ptr<emu::EmulatedFt2232h> chip;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<hw::I2cMaster> master;

    Board(Backend backend, uint64_t streamRate)
    {
        sim::Scenario scenario = sim::defaultScenario();
        scenario.bridges[0].carriers.clear(); // channel B runs free at the rate asked
        scenario.bridges[0].tsByteRate = streamRate;
        if (backend == Simulated) {
            std::string error;
            auto simulated = sim::SimLibrary::create(scenario, error);
            if (!simulated)
                fail(error);
            sim = simulated.get();
            library = std::move(simulated);
        } else {
            chip = emu::EmulatedBus::instance().plugScenario(scenario).at(0);
            library = d2xx::createFtdiLibrary(readsOf(backend));
        }
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        devices->ShowDeviceErrors = false;
        master = std::make_unique<hw::I2cMaster>(*devices, nullptr);
        master->engine.I2cClockDivisor = 149;
        if (devices->OpenDeviceA(0) != d2xx::status::ok || devices->OpenDeviceB(1) != d2xx::status::ok)
            fail("the channels do not open");
        devices->DeviceOpenA = true;
        devices->DeviceOpenB = true;
        if (!master->engine.InitMpsseI2c())
            fail("the I2C master does not start");
        if (sim)
            sim->board().bridge(0).channelA().setRoundTripMicros(kTransferMicros);
        resetCounters();
    }
    ~Board()
    {
        master.reset();
        devices.reset();
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
    static void fail(const std::string& why)
    {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::abort();
    }
    void resetCounters()
    {
        if (sim)
            sim->board().bridge(0).channelA().resetUsbCounters();
        else
            chip->resetCounters();
    }
    // USB transfers on channel A so far; on the simulated board every driver call counts as one.
    uint64_t transfersA()
    {
        return sim ? sim->board().bridge(0).channelA().usbCounters().total() : chip->counters(0).transfers();
    }
    uint64_t transfersB() { return sim ? 0 : chip->counters(1).transfers(); }
};

template <typename Op>
void perOperation(benchmark::State& state, Op&& op, int64_t pauseMicros = 0, uint64_t streamRate = 0)
{
    Board board(static_cast<Backend>(state.range(0)), streamRate);
    uint64_t ops = 0;
    for (auto _ : state) {
        if (pauseMicros)
            board.clock.sleepMicros(pauseMicros); // not counted
        const int64_t start = board.clock.nowMicros();
        if (!op(board)) {
            state.SkipWithError("the operation failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(board.clock.nowMicros() - start) / 1e6);
        ++ops;
    }
    state.counters["usb_transfers"] =
        Counter(static_cast<double>(board.transfersA() + board.transfersB()), Counter::kAvgIterations);
    state.SetLabel(labelOf(static_cast<Backend>(state.range(0))));
}

void BM_RegisterRead(benchmark::State& state)
{
    perOperation(state, [](Board& b) {
        uint8_t value = 0;
        return b.master->i2c.ReadDemodRegister(0xD2, 0xF100, value) && value == 0x51;
    });
}

void BM_RegisterWrite(benchmark::State& state)
{
    perOperation(state, [](Board& b) { return b.master->i2c.WriteDemodRegister(0xD2, 0xF536, 0x5A); });
}

void BM_QueueStatusA(benchmark::State& state)
{
    perOperation(state, [](Board& b) { return b.devices->GetQueueStatusA() == d2xx::status::ok; });
}

void BM_QueueStatusB(benchmark::State& state)
{
    // The bytes are read now and then, as the reader would, so the queue does not fill up.
    perOperation(
        state,
        [](Board& b) {
            const bool ok = b.devices->GetQueueStatusB() == d2xx::status::ok;
            if (b.devices->QueueBytesB >= uint32_t(kBlock))
                b.devices->ReadDeviceB(kBlock);
            return ok;
        },
        8000, 250'000);
}

// Arguments: back-end, stream rate in bytes per second.
void BM_StreamLag(benchmark::State& state)
{
    const auto backend = static_cast<Backend>(state.range(0));
    const uint64_t rate = static_cast<uint64_t>(state.range(1));
    Board board(backend, rate);
    hw::BridgeDevices& devices = *board.devices;
    // The emulated chip's buffer is looked at anew each time: transfers in flight take their bytes first.
    const auto buffer = [&]() -> sim::ChannelB& {
        return backend == Simulated ? board.sim->board().bridge(0).channelB() : board.chip->receiveBuffer();
    };
    devices.PurgeRxB();
    devices.SetTimeoutsB(100, 100);
    const uint64_t takenBefore = buffer().bytesRead();
    const uint64_t lostBefore = buffer().bytesLost();
    const uint64_t transfersBefore = board.transfersB();
    uint64_t read = 0, lagSum = 0, worst = 0, blocks = 0;
    for (auto _ : state) {
        const int64_t start = board.clock.nowMicros();
        read += devices.ReadDeviceB(kBlock);
        uint32_t buffered = 0;
        buffer().queueStatus(buffered);
        const uint64_t lag = buffered + (buffer().bytesRead() - takenBefore - read);
        lagSum += lag;
        worst = std::max(worst, lag);
        ++blocks;
        state.SetIterationTime(static_cast<double>(board.clock.nowMicros() - start) / 1e6);
    }
    const double lost = static_cast<double>(buffer().bytesLost() - lostBefore);
    state.counters["lag_mean_bytes"] = Counter(static_cast<double>(lagSum) / static_cast<double>(blocks));
    state.counters["lag_worst_bytes"] = Counter(static_cast<double>(worst));
    state.counters["lag_worst_us"] = Counter(static_cast<double>(worst) * 1e6 / static_cast<double>(rate));
    state.counters["lost_percent"] = Counter(100.0 * lost / (lost + static_cast<double>(buffer().bytesRead() - takenBefore)));
    state.counters["usb_transfers_per_block"] =
        Counter(static_cast<double>(board.transfersB() - transfersBefore) / static_cast<double>(blocks));
    state.SetBytesProcessed(static_cast<int64_t>(read));
    state.SetLabel(labelOf(backend));
}

// Arguments: back-end, stream rate in bytes per second, and how long the reading thread is away (5 ms
// when not given). Each iteration is one second of board time of block reads, the reading thread then
// away.
void BM_StreamWithBusySpells(benchmark::State& state)
{
    constexpr int64_t kSecond = 1'000'000;
    constexpr int64_t kSettle = 10'000; // the lag is counted from this long after a spell
    const auto backend = static_cast<Backend>(state.range(0));
    const uint64_t rate = static_cast<uint64_t>(state.range(1));
    const int64_t kSpell = state.range(2) > 0 ? state.range(2) : 5'000;
    Board board(backend, rate);
    hw::BridgeDevices& devices = *board.devices;
    devices.PurgeRxB();
    devices.SetTimeoutsB(100, 100);
    const uint64_t takenBefore = board.chip->receiveBuffer().bytesRead();
    const uint64_t lostBefore = board.chip->receiveBuffer().bytesLost();
    uint64_t read = 0, worstLag = 0, worstAfterSpell = 0, dropped = 0, reckoned = 0;
    int64_t spellEnd = board.clock.nowMicros() - kSettle;
    int64_t boardTime = 0;
    for (auto _ : state) {
        const int64_t start = board.clock.nowMicros();
        while (board.clock.nowMicros() < start + kSecond) {
            read += devices.ReadDeviceB(kBlock);
            // What the driver says it lost before these bytes: dropped in its ring, or reckoned on the chip.
            (devices.GapBeforeReadB.estimated ? reckoned : dropped) += devices.GapBeforeReadB.bytes;
            sim::ChannelB& buffer = board.chip->receiveBuffer();
            uint32_t onChip = 0;
            buffer.queueStatus(onChip);
            const uint64_t lag = onChip + (buffer.bytesRead() - takenBefore - read);
            uint64_t& worst = board.clock.nowMicros() - spellEnd < kSettle ? worstAfterSpell : worstLag;
            worst = std::max(worst, lag);
        }
        board.clock.sleepMicros(kSpell);
        emu::EmulatedBus::instance().awaitEventThreads(); // the board as it stands after the spell
        spellEnd = board.clock.nowMicros();
        const int64_t elapsed = board.clock.nowMicros() - start;
        boardTime += elapsed;
        state.SetIterationTime(static_cast<double>(elapsed) / 1e6);
    }
    const double lost = static_cast<double>(board.chip->receiveBuffer().bytesLost() - lostBefore);
    state.counters["offered_MBps"] = Counter(static_cast<double>(rate) / 1e6);
    state.counters["delivered_MBps"] = Counter(static_cast<double>(read) / static_cast<double>(boardTime));
    state.counters["blocks_lost"] = Counter(lost / kBlock);
    // Bytes lost per spell: on the chip (what it could not keep), and in the ring (dropped whole
    // transfers, counted by the driver); reckoned: the chip's loss as the driver estimated it.
    const double spells = static_cast<double>(state.iterations());
    state.counters["lost_on_chip_per_spell"] = Counter(lost / spells);
    state.counters["lost_in_ring_per_spell"] = Counter(static_cast<double>(dropped) / spells);
    state.counters["reckoned_per_spell"] = Counter(static_cast<double>(reckoned) / spells);
    state.counters["lag_worst_bytes"] = Counter(static_cast<double>(worstLag));
    state.counters["lag_worst_after_spell_bytes"] = Counter(static_cast<double>(worstAfterSpell));
    state.SetBytesProcessed(static_cast<int64_t>(read));
    state.SetLabel(labelOf(backend));
}

BENCHMARK(BM_RegisterRead)->Arg(Simulated)->Arg(Ftdi)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterWrite)->Arg(Simulated)->Arg(Ftdi)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The simulated channel B's queue status costs no board time: a fixed count of calls.
BENCHMARK(BM_QueueStatusA)->Arg(Simulated)->Arg(Ftdi)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueStatusB)
    ->Arg(Simulated)
    ->Arg(Ftdi)
    ->Arg(FtdiOneReadAtATime)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamLag)
    ->Args({Simulated, 1'000'000})
    ->Args({Ftdi, 1'000'000})
    ->Args({FtdiOneReadAtATime, 1'000'000})
    ->Args({Simulated, 40'000'000})
    ->Args({Ftdi, 40'000'000})
    ->Args({FtdiOneReadAtATime, 40'000'000})
    ->Iterations(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamWithBusySpells)
    ->ArgsProduct({{Ftdi, FtdiOnReader, FtdiOneReadAtATime}, {1'000'000, 8'000'000, 12'000'000}, {5'000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The reading thread held up for longer, at the chip's top rate.
BENCHMARK(BM_StreamWithBusySpells)
    ->ArgsProduct({{Ftdi, FtdiOnReader}, {8'000'000}, {20'000, 50'000, 150'000, 500'000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
