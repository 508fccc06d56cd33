// The receiver's stream path stopped as a whole, as a busy machine's scheduler can stop it: a child
// process runs the stream reader with its recording, UDP and graph outputs on the simulated board at the
// stream rate of a DVB-S carrier at 27,500 kS/s, and this process stops it with SIGSTOP three times for
// 300 ms and once for longer than its ring holds, then lets it go on with SIGCONT. Whatever is lost must
// be counted and said, and no datagram, recorded packet or graph batch may hold a broken block.
//
// Deterministic whatever the machine's speed: the child runs on board time kept in memory it shares
// with this process. Its own threads move that time only by waiting (as in every virtual-time test);
// while it is stopped, this process moves it on by the stop's length, so each stop is exactly that much
// board time in which none of the child's threads ran. The stops come when the child has read given
// counts of blocks, never after a wall-clock time, and the checks hold for any interleaving: every block
// of every output is whole and after the one before, and the bytes missing from the recording are those
// the reader said it lost or dropped.
#include "stream/reader/reader_fixture.h"
#include "support/forwarding_library.h"

#include "sim/board.h"
#include "sim/carrier_setup.h"
#include "sim/sim_library.h"
#include "stream/reader/stream_outputs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// What the two processes share.
struct Shared {
    std::atomic<int64_t> now{1'000'000}; // board time, microseconds
    std::atomic<uint64_t> blocks{0};     // blocks the child's reader has sent out
    std::atomic<int> finish{0};          // the child ends its reader and reports
    std::atomic<int> stopWithinABlock{0}; // 1: the child stops itself within its next block's read; 2: done
};

// Board time in shared memory: moved by the waits of the process's threads, and by the other process.
class SharedClock final : public Clock {
public:
    explicit SharedClock(std::atomic<int64_t>& now) : now_(now) {}
    int64_t nowMicros() override { return now_.load(std::memory_order_acquire); }
    void sleepMicros(int64_t us) override
    {
        if (us > 0)
            now_.fetch_add(us, std::memory_order_acq_rel);
        std::this_thread::yield();
    }

private:
    std::atomic<int64_t>& now_;
};

// The graph's stream source as a witness of every batch.
class WitnessGraph final : public stream::GraphFeed {
public:
    std::mutex& Lock() override { return mutex_; }
    stream::SourceCallResult SetBuffer(int32_t) override { return {true, false, false, {}}; }
    stream::SourceCallResult SendData(const uint8_t* data, int32_t length) override
    {
        played.TakeAll(data, size_t(length));
        return {true, false, false, {}};
    }
    StreamWitness played;

private:
    std::mutex mutex_;
};

// The simulated board's driver, except that the child stops itself (the whole process, as SIGSTOP does)
// in the middle of a block's read when asked: the first read of the next block brings only its first
// BytesBeforeStop bytes, then the process stops. The ring then fills from that point on, so its last byte
// before the loss lands within a block the reader assembles, with more than two packets of it before
// the loss: only the reader's own checks keep that block from going out.
class StopWithinABlock final : public ForwardingLibrary {
public:
    static constexpr uint32_t BytesBeforeStop = 700;
    StopWithinABlock(d2xx::Library& inner, std::atomic<int>& ask) : ForwardingLibrary(inner), ask_(ask) {}

    d2xx::Status readStream(d2xx::Handle h, uint8_t* buffer, uint32_t n, uint32_t& got, d2xx::StreamGap& gap) override
    {
        if (n != uint32_t(kBlock) || ask_.load() != 1)
            return inner_.readStream(h, buffer, n, got, gap);
        const d2xx::Status st = inner_.readStream(h, buffer, BytesBeforeStop, got, gap);
        ask_ = 2;
        ::raise(SIGSTOP);
        return st;
    }
    d2xx::Status read(d2xx::Handle h, uint8_t* buffer, uint32_t n, uint32_t& got) override
    {
        d2xx::StreamGap gap;
        return readStream(h, buffer, n, got, gap);
    }
    d2xx::Status streamBytesArrived(d2xx::Handle h, uint64_t& b, bool& c) override
    {
        return inner_.streamBytesArrived(h, b, c);
    }

private:
    std::atomic<int>& ask_;
};

// The stream rate of a DVB-S QPSK 7/8 carrier at 27,500 kS/s.
uint64_t StreamRate()
{
    sim::CarrierSetup c;
    c.dvbs2 = false;
    c.dvbsRate = 5;
    c.symbolRate = 27'500'000;
    return uint64_t(c.usefulBitRate() / 8);
}

constexpr uint32_t kSourceBlocks = 30'000; // 39 MB: the run never goes round it

// The child: the stream reader with its outputs, until told to finish; then its report on `out`.
int RunReceiver(Shared& shared, uint16_t port, const std::string& folder, int out)
{
    SharedClock clock(shared.now);
    installClock(&clock);
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].carriers.clear();
    scenario.bridges[0].tsByteRate = StreamRate();
    std::string error;
    auto library = sim::SimLibrary::create(scenario, error);
    if (!library)
        return 2;
    library->board().bridge(0).channelB().setSource(NumberedStream(0, kSourceBlocks));
    StopWithinABlock driver(*library, shared.stopWithinABlock);
    hw::BridgeDevices devices(driver, nullptr, nullptr);
    devices.ShowDeviceErrors = false;
    if (devices.OpenDeviceB(1) != d2xx::status::ok || devices.SetLatencyTimerB(2) != d2xx::status::ok)
        return 3;
    devices.DeviceOpenB = true;

    receiver::ReceiverState state;
    state.FastReadMode = true;
    state.SymbolRateKs = 27500;
    state.DemodLockMode = 1; // DVB-S: forwarded at 27,500 kS/s
    state.GraphRunning = true;
    state.Totalbuffers = 10;
    state.UdpOutputOn = true;
    stream::TsAnalysis analysis;
    WitnessGraph graph;
    FakeWindow window;
    FakeSettings settings;
    settings.Set("TS_AddrUDP", "127.0.0.1");
    settings.Set("TS_Port", std::to_string(port));
    stream::StreamOutputsOptions options;
    options.settings = settings.Access();
    options.recording = {folder, [] { return std::string("NO-INI"); }, FixedTime, {}};
    options.graph = &graph;
    options.localAddresses = [] { return std::vector<std::string>{"192.0.2.7"}; };
    options.stackAddressCount = [] { return 1; };
    stream::StreamOutputs outputs(devices, state, analysis, window.View(), options);
    outputs.InitTS_UDP();
    if (!outputs.TsUdpClient().Connected())
        return 4;
    outputs.SetRecordSwitch(true);
    outputs.imgRecordClick();
    if (!outputs.StartGetTSThread())
        return 5;
    outputs.FGetTSThread()->Resume();
    while (!shared.finish.load()) {
        outputs.Mailbox().Drain();
        shared.blocks.store(uint32_t(state.TsBytesTotal) / kBlock);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stream::TGetTSThread* reader = outputs.FGetTSThread();
    reader->Terminate();
    reader->WaitFor();
    std::ostringstream report;
    report << "lost " << reader->Reader().BytesLost() << "\n";
    report << "dropped " << reader->Reader().BytesDropped() << "\n";
    {
        std::lock_guard lock(graph.Lock());
        report << "played " << graph.played.blocks << " " << graph.played.broken << " " << graph.played.backwards << "\n";
    }
    if (!outputs.StopGetTSThread(false))
        return 6;
    outputs.RecordOnOffBtnDblClick(); // off: the file is closed
    for (const std::string& line : window.memo)
        if (line.rfind("TS stream:", 0) == 0)
            report << "said " << line << "\n";
    const std::string text = report.str();
    return ::write(out, text.data(), text.size()) == ssize_t(text.size()) ? 0 : 7;
}

// The datagrams that reach a port of 127.0.0.1, taken as they come by a thread of their own (started
// after the fork: the child comes from a process with one thread).
class Datagrams {
public:
    void Start()
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                std::vector<std::vector<uint8_t>> taken = receiver_.Take();
                if (taken.empty()) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                std::lock_guard lock(mutex_);
                for (const auto& d : taken)
                    witness_.TakeAll(d.data(), d.size());
            }
        });
    }
    ~Datagrams()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    uint16_t Port() const { return receiver_.Port(); }
    StreamWitness Witness()
    {
        std::lock_guard lock(mutex_);
        return witness_;
    }

private:
    LoopbackReceiver receiver_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    StreamWitness witness_;
    std::thread thread_;
};

uint64_t NumberIn(const std::string& text, const std::string& pattern)
{
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? std::stoull(m[1]) : 0;
}

} // namespace

TEST(StoppedProcess, WhatIsLostIsCountedAndSaidAndNoBrokenBlockGoesOut)
{
    auto* shared = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    new (shared) Shared;
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    Datagrams datagrams;
    const pid_t child = ::fork(); // before this process has any thread of its own
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The kernel sends a stopped process SIGHUP (then SIGCONT) when its process group is left without
        // a parent outside it, which other processes of a test run's group can cause while this child is
        // stopped; the test stops and continues the child itself, so the hang-up is not for it.
        ::signal(SIGHUP, SIG_IGN);
        ::_exit(RunReceiver(*shared, datagrams.Port(), dir.Path(), pipeFds[1]));
    }
    ::close(pipeFds[1]);
    datagrams.Start();

    const uint64_t blocksPerSecond = StreamRate() / kBlock;
    const auto waitForBlocks = [&](uint64_t blocks) {
        while (shared->blocks.load() < blocks) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the child ended early, status " << status;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // Three stops of 300 ms, then one of 1.2 s (more than the ring holds at this rate), each half a
    // second of stream after the one before. The long one comes within a block's read (the child stops
    // itself there), so that the loss it brings falls within a block.
    uint64_t after = 0;
    for (const int64_t stop : {300'000, 300'000, 300'000, 1'200'000}) {
        after += blocksPerSecond / 2;
        waitForBlocks(after);
        int status = 0;
        if (stop < 1'000'000) {
            ASSERT_EQ(::kill(child, SIGSTOP), 0);
            ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        } else {
            shared->stopWithinABlock = 1;
            const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            pid_t seen = 0;
            while ((seen = ::waitpid(child, &status, WUNTRACED | WNOHANG)) == 0 && std::chrono::steady_clock::now() < guard)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(seen, child) << "the child hung: it never read the next block";
            ASSERT_EQ(shared->stopWithinABlock.load(), 2);
        }
        ASSERT_TRUE(WIFSTOPPED(status));
        shared->now.fetch_add(stop); // the board goes on while none of the child's threads runs
        std::this_thread::sleep_for(std::chrono::microseconds(stop));
        ASSERT_EQ(::kill(child, SIGCONT), 0);
    }
    // The ring's backlog read, then half a second of stream past the loss.
    waitForBlocks(after + d2xx::streamRingBytes / kBlock + blocksPerSecond / 2);
    shared->finish = 1;
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(n));
    ::close(pipeFds[0]);

    const uint64_t lost = NumberIn(report, "lost ([0-9]+)");
    const uint64_t dropped = NumberIn(report, "dropped ([0-9]+)");
    uint64_t saidLost = 0, saidDropped = 0, lines = 0;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("said ", 0) != 0)
            continue;
        ++lines;
        saidLost += NumberIn(line, "([0-9]+) bytes lost");
        saidDropped += NumberIn(line, "([0-9]+) bytes of broken blocks dropped");
    }
    // The 300 ms stops fit in the ring; the long one does not, and is said once.
    EXPECT_GT(lost, 0u) << report;
    EXPECT_EQ(lines, 1u) << report;
    EXPECT_EQ(saidLost, lost);
    EXPECT_EQ(saidDropped, dropped);

    StreamWitness recorded;
    const std::vector<uint8_t> file = dir.Read(kFirstName);
    recorded.TakeAll(file.data(), file.size());
    EXPECT_TRUE(recorded.Whole()) << recorded.broken << " broken, " << recorded.backwards << " backwards";
    EXPECT_EQ(recorded.missing, lost + dropped);
    EXPECT_GT(recorded.blocks, 2 * blocksPerSecond);
    // The graph's batches (checked in the child) and the datagrams: every block whole, in order.
    EXPECT_GT(NumberIn(report, "played ([0-9]+)"), 0u);
    EXPECT_EQ(NumberIn(report, "played [0-9]+ ([0-9]+)"), 0u) << "broken blocks in the graph's batches";
    EXPECT_EQ(NumberIn(report, "played [0-9]+ [0-9]+ ([0-9]+)"), 0u) << "graph batches out of order";
    const StreamWitness sent = datagrams.Witness();
    EXPECT_TRUE(sent.Whole()) << sent.broken << " broken, " << sent.backwards << " backwards";
    EXPECT_GT(sent.blocks, 0u);
    ::munmap(shared, sizeof(Shared));
}
