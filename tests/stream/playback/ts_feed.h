#pragma once
// Test helpers for the playback suites: the committed test streams, their programme lists, and a
// feeder that hands a stream to the playback graph at its own rate, the way the stream reader does.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing {

inline constexpr int kBlockSize = 1316;

struct ProgrammeStream {
    int pid = -1;
    std::string codec;  // ffprobe's codec name: mpeg2video, h264, hevc, mp2, aac, ac3
};

struct Programme {
    int number = 0;
    int pmtPid = -1;
    int pcrPid = -1;
    std::vector<ProgrammeStream> streams;
    int VideoPid() const;
    int AudioPid() const;
};

// Bytes of tests/data/<name>; empty when missing.
std::vector<uint8_t> ReadTestStream(const std::string& name);
// The programme list beside tests/data/<name>.ts (<name>.programs.txt).
std::vector<Programme> ReadProgrammes(const std::string& name);

// The pictures and sound frames of a test stream's first programme, as ffprobe -count_frames counts
// them. A live graph's demultiplexer and decoders keep the last few back until the stream has stopped
// for a while (the stream source then drains them); waits that do not last that long allow for them.
struct FrameCounts {
    uint64_t pictures = 0;
    uint64_t soundFrames = 0;
};
FrameCounts StreamFrameCounts(const std::string& name);
inline constexpr uint64_t kFramesHeldBack = 4;

// Bytes per second of a stream, from its first and last PCR.
double StreamByteRate(const std::vector<uint8_t>& stream);

// Moves the PTS (and DTS) of the n-th PES (from 0) of `pid` by `seconds`, as an undetected transmission
// error in its header would. False when there is no such PES header with a PTS.
bool ShiftPesTimestamps(std::vector<uint8_t>& stream, int pid, int nth, double seconds);

// Byte offset of the packet that starts the n-th PES (from 0) of `pid`, rounded down to the start of
// its 1316-byte block (where the stream reader would have begun); the stream's size when there is none.
size_t PesBlockOffset(const std::vector<uint8_t>& stream, int pid, int nth);

// Polls condition every 5 ms through the installed clock until it holds or timeoutMs have passed.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

// Feeds a stream to UniversalSourceSendData on its own thread, in batches of blocksPerBatch x 1316
// bytes, paced at the stream's rate (or as fast as possible with rate 0), taking GraphLock around each
// hand-over like the stream reader. The messages the wrappers return are kept.
class StreamFeeder {
public:
    StreamFeeder(std::vector<uint8_t> stream, int blocksPerBatch, double bytesPerSecond);
    ~StreamFeeder();

    void Start();
    void Stop();
    bool Finished() const { return finished_.load(); }
    size_t BytesSent() const { return sent_.load(); }
    std::vector<std::string> Messages() const;
    size_t StopAnswers() const { return stopAnswers_.load(); }
    // Hand-overs that took the graph out of use (left to FreeStoppedGraph).
    size_t Releases() const { return releases_.load(); }
    // Processor time the feeding thread used, once it has finished.
    double CpuSeconds() const { return cpuSeconds_.load(); }

    // Feeds again and again from the start until stopped.
    void SetLoop(bool loop) { loop_ = loop; }

private:
    void Run();

    std::vector<uint8_t> stream_;
    size_t batch_;
    double rate_;
    bool loop_ = false;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<size_t> sent_{0};
    std::atomic<size_t> stopAnswers_{0};
    std::atomic<size_t> releases_{0};
    std::atomic<double> cpuSeconds_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

} // namespace ondrel::testing
