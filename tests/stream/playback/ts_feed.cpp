/*
 * Supplies the playback tests with transport stream bytes, facts about them, and a thread that
 * plays them out. A stream is loaded whole into a byte vector, which the packet walkers measure,
 * search or edit in place in steps of 188 bytes. StreamFeeder owns the vector it is given, so
 * edits have to come before it is built. Its thread hands batches to the graph under GraphLock,
 * while results reach the test through atomics and a mutex-guarded message list.
 */
#include "stream/playback/ts_feed.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <time.h>

#include "hardware/clock.h"
#include "stream/playback/playback_graph.h"

namespace ondrel::testing {
namespace {

std::string DataPath(const std::string& file)
{
    const char* dir = std::getenv("ONDREL_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + file;
}

bool IsVideo(const std::string& codec) { return codec == "mpeg2video" || codec == "h264" || codec == "hevc"; }

} // namespace

int Programme::VideoPid() const
{
    for (const ProgrammeStream& s : streams)
        if (IsVideo(s.codec))
            return s.pid;
    return -1;
}

// Takes the first stream whose codec isn't one of the three video names, so a stream listed
// without a codec counts as sound too.
int Programme::AudioPid() const
{
    for (const ProgrammeStream& s : streams)
        if (!IsVideo(s.codec))
            return s.pid;
    return -1;
}

std::vector<uint8_t> ReadTestStream(const std::string& name)
{
    std::ifstream in(DataPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Programme> ReadProgrammes(const std::string& name)
{
    std::ifstream in(DataPath(name + ".programs.txt"));
    std::vector<Programme> programmes;
    std::string line;
    bool inStream = false;
    while (std::getline(in, line)) {
        // A section line such as [STREAM] has no '=', so the whole line becomes the key and the
        // value stays empty.
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
        if (line == "[PROGRAM]") {
            programmes.emplace_back();
        } else if (line == "[STREAM]" && !programmes.empty()) {
            programmes.back().streams.emplace_back();
            inStream = true;
        } else if (line == "[/STREAM]") {
            inStream = false;
        } else if (programmes.empty()) {
            continue;
        } else if (inStream && key == "id") {
            // Base 0 lets the prefix decide: "0x100" is read as 256 and "256" gives the same.
            programmes.back().streams.back().pid = static_cast<int>(std::stol(value, nullptr, 0));
        } else if (inStream && key == "codec_name") {
            programmes.back().streams.back().codec = value;
        } else if (key == "program_num") {
            programmes.back().number = std::stoi(value);
        } else if (key == "pmt_pid") {
            programmes.back().pmtPid = std::stoi(value);
        } else if (key == "pcr_pid") {
            programmes.back().pcrPid = std::stoi(value);
        }
    }
    return programmes;
}

FrameCounts StreamFrameCounts(const std::string& name)
{
    // Every stream of scripts/make-testdata is 3 s of pictures at 25 a second.
    if (name == "mpeg2_mpa")
        return {75, 125};
    if (name == "h264_aac")
        return {75, 142};
    if (name == "h265_ac3")
        return {75, 94};
    // An unknown name gives zero counts, not an error.
    return {};
}

// Returns 0 when there are fewer than two PCRs or the last isn't later than the first; a feeder
// given that rate doesn't pace at all.
double StreamByteRate(const std::vector<uint8_t>& stream)
{
    double firstPcr = -1;
    double lastPcr = -1;
    size_t firstAt = 0;
    size_t lastAt = 0;
    int pcrPid = -1;
    for (size_t at = 0; at + 188 <= stream.size(); at += 188) {
        const uint8_t* p = stream.data() + at;
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        const bool adaptation = (p[3] & 0x20) != 0;
        // A PCR needs an adaptation field of at least 7 bytes (one of flags, six of PCR) with flag
        // 0x10 set. The first PID found with one is kept, as clocks of different programmes can't
        // be compared.
        if (!adaptation || p[4] < 7 || (p[5] & 0x10) == 0 || (pcrPid >= 0 && pid != pcrPid))
            continue;
        pcrPid = pid;
        // Only the 33-bit base, counted at 90 kHz, is used; the finer extension is left out.
        const uint64_t base = (uint64_t(p[6]) << 25) | (uint64_t(p[7]) << 17) | (uint64_t(p[8]) << 9) |
                              (uint64_t(p[9]) << 1) | (p[10] >> 7);
        const double seconds = double(base) / 90000.0;
        if (firstPcr < 0) {
            firstPcr = seconds;
            firstAt = at;
        }
        lastPcr = seconds;
        lastAt = at;
    }
    if (lastPcr <= firstPcr)
        return 0;
    // Measured between the two PCR packets, not over the whole vector: 188000 bytes in 0.5 s give
    // 376000 bytes per second.
    return double(lastAt - firstAt) / (lastPcr - firstPcr);
}

namespace {

// The 33 bits lie in five bytes as groups of 3, 15 and 15, each followed by a marker bit that the
// shifts drop.
uint64_t ReadTimestamp(const uint8_t* at)
{
    return (uint64_t(at[0] >> 1) & 7) << 30 | uint64_t(at[1]) << 22 | uint64_t(at[2] >> 1) << 15 |
           uint64_t(at[3]) << 7 | uint64_t(at[4] >> 1);
}

void WriteTimestamp(uint8_t* at, uint64_t value)
{
    // Keeps the upper four bits, which tell a PTS from a DTS, and sets the marker bit again.
    at[0] = uint8_t((at[0] & 0xF0) | ((value >> 29) & 0x0E) | 1);
    at[1] = uint8_t(value >> 22);
    at[2] = uint8_t(((value >> 14) & 0xFE) | 1);
    at[3] = uint8_t(value >> 7);
    at[4] = uint8_t(((value << 1) & 0xFE) | 1);
}

} // namespace

bool ShiftPesTimestamps(std::vector<uint8_t>& stream, int pid, int nth, double seconds)
{
    const int64_t ticks = int64_t(seconds * 90000);
    int seen = 0;
    for (size_t at = 0; at + 188 <= stream.size(); at += 188) {
        uint8_t* p = stream.data() + at;
        if (p[0] != 0x47 || (p[1] & 0x40) == 0 || (((p[1] & 0x1F) << 8) | p[2]) != pid)
            continue;
        size_t payload = 4;
        if (p[3] & 0x20)
            payload += 1 + p[4];
        // Up to the end of a DTS a PES header takes 9 + 5 + 5 = 19 bytes, which must lie within
        // this packet. Packets failing this test aren't counted towards nth.
        if (payload + 19 > 188 || p[payload] != 0 || p[payload + 1] != 0 || p[payload + 2] != 1)
            continue;
        if (seen++ != nth)
            continue;
        const uint8_t flags = p[payload + 7];
        if ((flags & 0x80) == 0)
            return false;
        for (int field = 0; field < ((flags & 0x40) ? 2 : 1); ++field) {
            uint8_t* stamp = p + payload + 9 + 5 * field;
            // The mask wraps at 33 bits: a stamp of 0 moved by -90000 ticks becomes 8589844592.
            WriteTimestamp(stamp, uint64_t(int64_t(ReadTimestamp(stamp)) + ticks) & ((uint64_t(1) << 33) - 1));
        }
        return true;
    }
    return false;
}

size_t PesBlockOffset(const std::vector<uint8_t>& stream, int pid, int nth)
{
    int seen = 0;
    for (size_t at = 0; at + 188 <= stream.size(); at += 188) {
        const uint8_t* p = stream.data() + at;
        if (p[0] != 0x47 || (p[1] & 0x40) == 0 || (((p[1] & 0x1F) << 8) | p[2]) != pid)
            continue;
        // A block holds 7 packets, so a packet at 1504 gives 1316.
        if (seen++ == nth)
            return at / kBlockSize * kBlockSize;
    }
    return stream.size();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    Clock& clock = currentClock();
    const int64_t end = clock.nowMicros() + int64_t(timeoutMs) * 1000;
    while (!condition()) {
        // Asks once more after the deadline, since the condition may have come true during the
        // last sleep.
        if (clock.nowMicros() >= end)
            return condition();
        clock.sleepMicros(5000);
    }
    return true;
}

StreamFeeder::StreamFeeder(std::vector<uint8_t> stream, int blocksPerBatch, double bytesPerSecond)
    : stream_(std::move(stream)), batch_(size_t(blocksPerBatch) * kBlockSize), rate_(bytesPerSecond)
{
}

StreamFeeder::~StreamFeeder() { Stop(); }

// The previous run must have been joined through Stop, because assigning to a joinable std::thread
// terminates the program. The counters and messages carry on from earlier runs.
void StreamFeeder::Start()
{
    stop_ = false;
    finished_ = false;
    thread_ = std::thread([this] { Run(); });
}

// The flag is read between batches, so this waits for a hand-over or pacing sleep under way.
// Calling it again does no harm, and the destructor relies on that.
void StreamFeeder::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::vector<std::string> StreamFeeder::Messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

void StreamFeeder::Run()
{
    Clock& clock = currentClock();
    do {
        const int64_t start = clock.nowMicros();
        for (size_t at = 0; at < stream_.size() && !stop_; at += batch_) {
            const size_t length = std::min(batch_, stream_.size() - at);
            stream::SourceCallResult result;
            {
                // The inner block releases GraphLock before the pacing sleep, leaving the graph
                // free for other threads.
                std::lock_guard lock(stream::GraphLock);
                result = stream::UniversalSourceSendData(stream_.data() + at, int32_t(length));
            }
            if (result.ok)
                sent_ += length;
            if (result.stopFeeding)
                ++stopAnswers_;
            if (result.released)
                ++releases_;
            if (!result.message.empty()) {
                std::lock_guard lock(mutex_);
                messages_.push_back(result.message);
            }
            if (rate_ > 0) {
                // Due times count from the start of the pass, so delays don't add up: at 1316000
                // bytes per second, 13160 bytes are due after 10 ms. A late batch is followed by
                // the next without a wait.
                const int64_t due = start + int64_t(double(at + length) / rate_ * 1e6);
                const int64_t wait = due - clock.nowMicros();
                if (wait > 0)
                    clock.sleepMicros(wait);
            }
        }
    } while (loop_ && !stop_);
    timespec used{};
    // This clock covers the calling thread only, so it has to be read here, before the thread
    // ends.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    cpuSeconds_ = double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
    // Set last, so whoever sees Finished() return true also reads the final CpuSeconds().
    finished_ = true;
}

} // namespace ondrel::testing
