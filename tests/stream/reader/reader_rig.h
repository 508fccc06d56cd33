#pragma once
// Test helpers for the stream reader suites: numbered transport-stream blocks, a driver whose answers
// the test scripts read by read, stand-ins for the window's controls and the playback graph, a loopback
// UDP receiver and a temporary folder.
#include "hardware/bridge_devices.h"
#include "hardware/d2xx/library.h"
#include "stream/reader/graph_feed.h"
#include "stream/reader/stream_outputs.h"
#include "stream/reader/ts_reader.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace ondrel::testing {

inline constexpr int kBlock = 1316;
inline constexpr int kPacket = 188;

// A block of seven packets (sync byte first) whose payloads carry `index` (below 2^24) and the packet
// number; no payload byte is a sync byte.
std::vector<uint8_t> NumberedBlock(uint32_t index);
// `count` numbered blocks in a row, from `first` on.
std::vector<uint8_t> NumberedStream(uint32_t first, uint32_t count);
// The index a numbered block carries.
uint32_t BlockIndex(const uint8_t* block);
// The indices of the numbered blocks in `bytes` (whole blocks only).
std::vector<uint32_t> BlockIndices(const uint8_t* bytes, size_t length);

// Where a numbered packet sits in its numbered stream (bytes from the stream's start).
uint64_t PacketOffset(const uint8_t* packet);

// The blocks one output took from a numbered stream, in the order it took them: each must be whole (seven
// packets, each with its sync byte, one after the other in the stream) and come after the one before;
// the bytes of the stream passed over between blocks are counted.
struct StreamWitness {
    uint64_t blocks = 0;
    uint64_t broken = 0;   // blocks that are not seven packets in a row
    uint64_t backwards = 0; // blocks that do not come after the one before
    uint64_t missing = 0;  // bytes of the stream between blocks
    uint64_t gaps = 0;     // places where bytes were missing
    int64_t next = -1;     // where the next block should begin

    void Take(const uint8_t* block);
    void TakeAll(const uint8_t* bytes, size_t length);
    bool Whole() const { return broken == 0 && backwards == 0; }
};

// Driver answers chosen by the test. Each read takes the next scripted answer (cut to the count asked,
// the rest staying for the next read); with none left a read delivers nothing.
class ScriptedLibrary final : public d2xx::Library {
public:
    void Script(std::vector<uint8_t> answer) { ScriptAfterLoss(std::move(answer), {}); }
    // An answer that comes after bytes the driver lost: the read that begins it says so.
    void ScriptAfterLoss(std::vector<uint8_t> answer, d2xx::StreamGap gap)
    {
        reads.push_back(std::move(answer));
        lossBefore[reads.size() - 1 + taken] = gap;
    }

    std::deque<std::vector<uint8_t>> reads;
    std::map<size_t, d2xx::StreamGap> lossBefore; // by the answer's number, counted from the first scripted
    size_t taken = 0;                             // answers used up
    uint32_t queued = 1 << 20;              // what queue-status polls report...
    bool queueFollowsScript = false;        // ...or the scripted bytes not yet read
    int64_t readMicros = 0;                 // time each read takes (on the installed clock)
    std::function<void(int call)> onRead;   // before read number `call` (from 1)
    std::function<void()> onCall;           // before every channel call
    d2xx::Status queueAnswer = d2xx::status::ok;
    d2xx::Status purgeStatus = d2xx::status::ok;
    d2xx::Status restartStatus = d2xx::status::ok;
    d2xx::Status timeoutStatus = d2xx::status::ok;
    int readCalls = 0;
    int queueCalls = 0;
    int purgeCalls = 0;

    d2xx::Status deviceCount(uint32_t& count) override;
    d2xx::Status serialNumber(uint32_t, std::string&) override { return d2xx::status::ok; }
    d2xx::Status description(uint32_t, std::string&) override { return d2xx::status::ok; }
    d2xx::Status createDeviceInfoList(uint32_t& count) override { return deviceCount(count); }
    d2xx::Status deviceInfoDetail(uint32_t, d2xx::DeviceDetail&) override { return d2xx::status::ok; }
    d2xx::Status open(uint32_t, d2xx::Handle& handle) override;
    d2xx::Status close(d2xx::Handle) override { return d2xx::status::ok; }
    d2xx::Status read(d2xx::Handle, uint8_t* buffer, uint32_t n, uint32_t& got) override;
    d2xx::Status readStream(d2xx::Handle h, uint8_t* buffer, uint32_t n, uint32_t& got, d2xx::StreamGap& gap) override;
    d2xx::Status write(d2xx::Handle, const uint8_t*, uint32_t n, uint32_t& written) override;
    d2xx::Status resetDevice(d2xx::Handle) override { return d2xx::status::ok; }
    d2xx::Status purge(d2xx::Handle, uint32_t) override;
    d2xx::Status setTimeouts(d2xx::Handle, uint32_t, uint32_t) override { return timeoutStatus; }
    d2xx::Status queueStatus(d2xx::Handle, uint32_t& bytes) override;
    d2xx::Status stopInTask(d2xx::Handle) override { return d2xx::status::ok; }
    d2xx::Status restartInTask(d2xx::Handle) override { return restartStatus; }
    d2xx::Status setLatencyTimer(d2xx::Handle, uint8_t) override { return d2xx::status::ok; }
    d2xx::Status setBitMode(d2xx::Handle, uint8_t, uint8_t) override { return d2xx::status::ok; }
    d2xx::Status setUsbParameters(d2xx::Handle, uint32_t, uint32_t) override { return d2xx::status::ok; }
    d2xx::Status driverVersion(d2xx::Handle, uint32_t& version) override;
    d2xx::Status libraryVersion(uint32_t& version) override;
    d2xx::Status eepromUserAreaSize(d2xx::Handle, uint32_t& size) override;
    d2xx::Status eepromUserAreaRead(d2xx::Handle, uint8_t*, uint32_t, uint32_t& got) override;
};

// A switch or lamp of the window.
struct FakeTag final : stream::TagControl {
    int tag = 0;
    int Tag() const override { return tag; }
    void SetTag(int t) override { tag = t; }
};

// The playback graph's stream source: keeps the block indices of every hand-over.
class FakeGraph final : public stream::GraphFeed {
public:
    std::mutex& Lock() override { return mutex_; }
    stream::SourceCallResult SetBuffer(int32_t size) override;
    stream::SourceCallResult SendData(const uint8_t* data, int32_t length) override;
    void FreeReleased() override;

    // Calls of FreeReleased, and whether Lock() was free during each.
    std::vector<bool> freedWithLockFree;

    // Under Lock().
    std::vector<int32_t> bufferSizes;
    std::vector<std::vector<uint32_t>> batches;
    bool keep = true;        // false: count only (no allocation per hand-over)
    uint64_t handOvers = 0;
    uint64_t bytes = 0;
    stream::SourceCallResult answer{true, false, false, {}};

    size_t BatchCount();
    std::vector<std::vector<uint32_t>> Batches();

private:
    std::mutex mutex_;
};

// The main-thread operations the reader asks for, as a list of events.
class FakeMainSide final : public stream::ReaderMainSide {
public:
    explicit FakeMainSide(std::atomic<uint8_t>& request) : request_(request) {}
    void EnableAnalysisTimerSync() override;
    void ShowStreamDeviceLost() override { events.push_back("lost"); }
    void ShowReaderMessage(const std::string& text) override { events.push_back("message:" + text); }
    void RecordingEnded(const std::string& line) override { events.push_back("recording:" + line); }
    void UdpRefused(const std::string& line) override { events.push_back("udp refused:" + line); }
    void UdpResumed() override { events.push_back("udp resumed"); }
    void StreamLoss(const std::string& line) override { events.push_back("loss:" + line); }
    std::vector<std::string> events;

private:
    std::atomic<uint8_t>& request_;
};

// The window's side for StreamOutputs.
struct FakeWindow {
    FakeTag udpSwitch, recordSwitch, ledUdp, ledRecord;
    std::vector<std::string> memo;
    std::vector<std::string> messages;
    std::vector<bool> timer;
    int lost = 0;
    stream::StreamOutputsView View();
};

// A settings table, safe from any thread.
class FakeSettings {
public:
    void Set(const std::string& key, const std::string& value);
    std::optional<std::string> Get(const std::string& key) const;
    void Clear();
    stream::StreamSettings Access();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

// A UDP socket on 127.0.0.1 with a large receive buffer.
class LoopbackReceiver {
public:
    LoopbackReceiver();
    ~LoopbackReceiver();
    uint16_t Port() const { return port_; }
    // Every datagram waiting now.
    std::vector<std::vector<uint8_t>> Take();

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A fresh folder, removed with its content.
// 14 December 2026, 23:18:38, as a local time.
inline std::tm FixedTime()
{
    std::tm t{};
    t.tm_mday = 14;
    t.tm_mon = 11;
    t.tm_year = 2026 - 1900;
    t.tm_hour = 23;
    t.tm_min = 18;
    t.tm_sec = 38;
    return t;
}

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::vector<std::string> Files() const; // names, sorted
    std::vector<uint8_t> Read(const std::string& name) const;

private:
    std::string path_;
};

// A tmpfs of a given size on a fresh folder, mounted in a mount namespace of the calling thread's own
// (so nobody else sees it) when this run may mount: root, in a system or container that allows it.
class SmallTmpfs {
public:
    explicit SmallTmpfs(size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// Drains the mailbox until `done` holds; false when it does not within a minute of real time.
bool ServeUntil(stream::MainThreadMailbox& mailbox, const std::function<bool()>& done);

} // namespace ondrel::testing
