// What the test bench's Digole picture costs through the simulated board: 230,410 single-byte I2C transfers
// to the master channel's Digole display, each with its own START, address, acknowledge reads and STOP, sent
// as the bench sends them, with every USB transfer costing the argument in microseconds (125: one USB 2.0
// microframe; board time is virtual, so the latency costs no real time). Beside it, in the same run, the
// baseline of bench/i2c_round_trips: one demodulator register write, the same kind of work. Each run
// reports the USB transfers per byte (per write for the baseline) and the board time; the picture runs
// once.
#include "sim_i2c_rig.h"

#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/bench/d2xx_unit_4devices.h"
#include "sim/digole_display.h"
#include "tools/rendaxtest/i2c_setup.h"
#include "tools/rendaxtest/picture_stream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <limits>

namespace {

using namespace ondrel;

// The bench's master channel on the simulated Pro2 board, started at the bench's 400 kHz, with a Digole
// display on its bus.
struct PictureRig {
    explicit PictureRig(int64_t roundTripMicros)
    {
        library = bench::DefaultBoardOrAbort();
        devices = std::make_unique<hw::D2XXUnit4devices>(*library, nullptr, nullptr);
        devices->ShowDeviceErrors = false;
        i2c = std::make_unique<hw::D2xx4I2C>(*devices, nullptr);
        channelA().attach(0x4E, display);
        bench::StartMasterOrAbort(*devices, i2c->master.engine, rendaxtest::MasterI2cClockDivisor, channelA(),
                                  roundTripMicros);
    }
    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::D2XXUnit4devices> devices;
    std::unique_ptr<hw::D2xx4I2C> i2c;
    std::shared_ptr<sim::DigoleDisplay> display = std::make_shared<sim::DigoleDisplay>();
};

// A picture as the file holds it: an image command, then 320 x 240 pixels of three bytes.
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> bytes = {'E', 'D', 'I', 'M', '3', 0, 0, 255, 65, 240};
    for (size_t i = 0; bytes.size() < rendaxtest::PictureBytes; ++i)
        bytes.push_back(static_cast<uint8_t>((i * 7 + i / 960) & 0x3F));
    return bytes;
}

void BM_DigolePicture_Board(benchmark::State& state)
{
    PictureRig rig(state.range(0));
    const std::vector<uint8_t> picture = Picture();
    for (auto _ : state) {
        rendaxtest::PictureStream stream(picture, rendaxtest::DigolePictureSender(rig.i2c->master.i2c));
        const int64_t start = rig.clock.nowMicros();
        if (stream.SendSlice(std::numeric_limits<int64_t>::max()) != rendaxtest::PictureStream::Progress::Done) {
            state.SkipWithError("a byte was refused");
            break;
        }
        const double seconds = static_cast<double>(rig.clock.nowMicros() - start) / 1e6;
        state.SetIterationTime(seconds);
        state.counters["board_s"] = seconds;
    }
    const double bytes = static_cast<double>(picture.size()) * static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(picture.size());
    state.counters["round_trips_per_byte"] = static_cast<double>(rig.channelA().usbCounters().total()) / bytes;
}

void BM_DemodRegisterWrite_Board(benchmark::State& state)
{
    bench::SimI2cRig rig(state.range(0), 0xD0);
    bench::RunOnBoard(state, rig, true, [&] { return rig.master->i2c.WriteDemodRegister(0xD0, 0xF100, 0x5A); });
    bench::CountUsbTransfers(state, rig);
}

// Argument: microseconds per USB transfer.
BENCHMARK(BM_DigolePicture_Board)->Arg(125)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_DemodRegisterWrite_Board)->Arg(125)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
