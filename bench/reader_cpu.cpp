// The stream reader thread's processor time, in real time, at 8 MB/s (the chip's top FIFO rate) and at
// 1 MB/s, with UDP forwarding on and off (to a loopback socket nobody reads), the graph's batches going
// to a receiver that only counts them:
// - on the simulated board, its stream channel pacing like the chip (4 KiB USB transfers, channel B's
//   latency timer at 2 ms), beside the channel as it was (the reader's every read waits for its own bytes);
// - on the libftdi back-end over the emulated FT2232H, its transfers handled by a thread of the bridge,
//   beside the same transfers handled inside the reader's own calls (the way it was).
// Counters: cpu_percent (of one core, the reader's thread alone), wakeups_per_s (the thread's voluntary
// context switches), delivered_MBps and lost_bytes. On the simulated board the reader's thread also
// runs the simulation of the channel (it is computed when read); on the emulated chip, the thread that
// handles the transfers' completions also runs the chip's emulation.
#include "bench/loopback_sink.h"
#include "ft2232h/emulated_bus.h"

#include "hardware/bridge_devices.h"
#include "hardware/d2xx/ftdi_library.h"
#include "sim/board.h"
#include "sim/sim_library.h"
#include "sim/ts_generator.h"
#include "stream/reader/stream_outputs.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace ondrel;
using benchmark::Counter;

constexpr int kBlock = hw::BridgeDevices::TsBlockSize;
enum Path { SimulatedPaced = 0, SimulatedAsItWas = 1, FtdiEventThread = 2, FtdiOnReader = 3 };

const char* labelOf(Path path)
{
    switch (path) {
    case SimulatedPaced: return "simulated board, paced like the chip";
    case SimulatedAsItWas: return "simulated board, as it was";
    case FtdiEventThread: return "emulated FT2232H, a thread of the bridge handles the transfers";
    case FtdiOnReader: return "emulated FT2232H, the reader handles the transfers (as it was)";
    }
    return "";
}

// Counts the batches and notes the thread that hands them over: the reader's.
class CountingGraph final : public stream::GraphFeed {
public:
    std::mutex& Lock() override { return mutex_; }
    stream::SourceCallResult SetBuffer(int32_t) override { return {true, false, false, {}}; }
    stream::SourceCallResult SendData(const uint8_t*, int32_t length) override
    {
        if (!known_.load()) {
            thread_ = pthread_self();
            tid_ = ::gettid();
            known_.store(true);
        }
        bytes_ += uint64_t(length);
        return {true, false, false, {}};
    }
    bool Known() const { return known_.load(); }
    // The reader's processor time so far, in seconds.
    double CpuSeconds() const
    {
        clockid_t id{};
        timespec t{};
        if (pthread_getcpuclockid(thread_, &id) != 0 || clock_gettime(id, &t) != 0)
            return 0;
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    // The reader's voluntary context switches so far: its wake-ups.
    uint64_t Wakeups() const
    {
        std::ifstream in("/proc/self/task/" + std::to_string(tid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                return std::stoull(line.substr(24));
        return 0;
    }

private:
    std::mutex mutex_;
    std::atomic<bool> known_{false};
    pthread_t thread_{};
    pid_t tid_ = 0;
    uint64_t bytes_ = 0;
};

class QuietWindow {
public:
    stream::StreamOutputsView View()
    {
        stream::StreamOutputsView v;
        v.memo = [](const std::string& line) {
            if (line.rfind("TS stream:", 0) == 0)
                std::fprintf(stderr, "%s\n", line.c_str());
        };
        return v;
    }
};

using ondrel::bench::LoopbackSink;

// Arguments: path, stream rate in bytes per second, UDP on (1) or off (0). Each iteration is three
// seconds of real time.
void BM_ReaderCpu(benchmark::State& state)
{
    const auto path = static_cast<Path>(state.range(0));
    const auto rate = static_cast<uint64_t>(state.range(1));
    const bool udp = state.range(2) != 0;

    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].carriers.clear();
    scenario.bridges[0].tsByteRate = rate;
    std::unique_ptr<d2xx::Library> library;
    if (path == SimulatedPaced || path == SimulatedAsItWas) {
        std::string error;
        auto simulated = sim::SimLibrary::create(scenario, error);
        if (!simulated) {
            state.SkipWithError(error.c_str());
            return;
        }
        sim::ChannelB& b = simulated->board().bridge(0).channelB();
        b.setSource(sim::generateTestStream(7 * 1024));
        b.setUsbPacing(path == SimulatedPaced);
        library = std::move(simulated);
    } else {
        auto chip = emu::EmulatedBus::instance().plugScenario(scenario).at(0);
        chip->bridge().channelB().setSource(sim::generateTestStream(7 * 1024));
        library = d2xx::createFtdiLibrary(path == FtdiEventThread ? d2xx::StreamReads::asynchronous
                                                                  : d2xx::StreamReads::asynchronousOnCaller);
    }
    {
        hw::BridgeDevices devices(*library, nullptr, nullptr);
        devices.ShowDeviceErrors = false;
        if (devices.OpenDeviceB(1) != d2xx::status::ok) {
            state.SkipWithError("channel B does not open");
            return;
        }
        devices.DeviceOpenB = true;
        devices.SetLatencyTimerB(2);
        receiver::ReceiverState shared;
        shared.FastReadMode = true;
        shared.SymbolRateKs = 24500;
        shared.DemodLockMode = 1;
        shared.GraphRunning = true;
        shared.Totalbuffers = 10;
        shared.UdpOutputOn = udp;
        stream::TsAnalysis analysis;
        CountingGraph graph;
        QuietWindow window;
        LoopbackSink sink;
        stream::StreamOutputsOptions options;
        options.settings.get = [&sink](const std::string& key) -> std::optional<std::string> {
            if (key == "TS_AddrUDP")
                return "127.0.0.1";
            if (key == "TS_Port")
                return std::to_string(sink.port);
            return std::nullopt;
        };
        options.graph = &graph;
        options.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        options.stackAddressCount = [] { return 1; };
        stream::StreamOutputs outputs(devices, shared, analysis, window.View(), options);
        outputs.InitTS_UDP();
        outputs.StartGetTSThread();
        outputs.FGetTSThread()->Resume();
        const auto serve = [&](std::chrono::steady_clock::duration d) {
            const auto end = std::chrono::steady_clock::now() + d;
            while (std::chrono::steady_clock::now() < end) {
                outputs.Mailbox().Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        serve(std::chrono::milliseconds(500)); // started and aligned
        if (!graph.Known()) {
            state.SkipWithError("no batch reached the graph");
            return;
        }
        double cpu = 0, wall = 0;
        uint64_t wakeups = 0, bytes = 0;
        for (auto _ : state) {
            const double cpu0 = graph.CpuSeconds();
            const uint64_t wake0 = graph.Wakeups();
            const uint32_t bytes0 = shared.TsBytesTotal;
            const auto t0 = std::chrono::steady_clock::now();
            serve(std::chrono::seconds(3));
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            cpu += graph.CpuSeconds() - cpu0;
            wakeups += graph.Wakeups() - wake0;
            bytes += uint32_t(uint32_t(shared.TsBytesTotal) - bytes0);
            wall += seconds;
            state.SetIterationTime(seconds);
        }
        stream::TGetTSThread* reader = outputs.FGetTSThread();
        reader->Terminate();
        reader->WaitFor();
        state.counters["cpu_percent"] = Counter(100.0 * cpu / wall);
        state.counters["wakeups_per_s"] = Counter(double(wakeups) / wall);
        state.counters["delivered_MBps"] = Counter(double(bytes) / wall / 1e6);
        state.counters["lost_bytes"] = Counter(double(reader->Reader().BytesLost() + reader->Reader().BytesDropped()));
        outputs.StopGetTSThread(false);
    }
    library.reset();
    emu::EmulatedBus::instance().clear();
    state.SetLabel(std::string(labelOf(path)) + (udp ? ", UDP on" : ", UDP off"));
}

BENCHMARK(BM_ReaderCpu)
    ->ArgNames({"path", "rate", "udp"})
    ->ArgsProduct({{SimulatedPaced, SimulatedAsItWas, FtdiEventThread, FtdiOnReader}, {8'000'000, 1'000'000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
