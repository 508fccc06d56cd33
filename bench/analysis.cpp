// One analysis pass over a full capture buffer (9362 blocks of 1316 bytes, the committed two-programme
// stream repeated), side by side with ffprobe -show_programs reading the same bytes from a file.
#include "stream/analysis/ts_analysis.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using ondrel::stream::TsAnalysis;
using ondrel::stream::TsAnalysisBuffer;

std::string DataDir()
{
    const char* dir = std::getenv("ONDREL_TEST_DATA");
    return dir ? dir : ONDREL_TEST_DATA_DIR;
}

// The capture buffer's worth of bytes: the test stream repeated to 9362 blocks.
const std::vector<uint8_t>& FullCapture()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(DataDir() + "/two_programmes.ts", std::ios::binary);
        const std::vector<uint8_t> stream{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<uint8_t> all;
        const size_t total = size_t(TsAnalysisBuffer::SlotCount) * TsAnalysisBuffer::BlockSize;
        all.reserve(total);
        while (!stream.empty() && all.size() < total)
            all.insert(all.end(), stream.begin(), stream.begin() + long(std::min(stream.size(), total - all.size())));
        return all;
    }();
    return bytes;
}

std::unique_ptr<TsAnalysis> FilledAnalysis(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FullCapture();
    if (bytes.empty()) {
        state.SkipWithError("test stream two_programmes.ts not found");
        return nullptr;
    }
    auto analysis = std::make_unique<TsAnalysis>();
    analysis->InitAnalyseTS();
    for (size_t at = 0; at < bytes.size(); at += TsAnalysisBuffer::BlockSize)
        analysis->Buffer.AppendBlock(bytes.data() + at, 65535);
    return analysis;
}

// The first pass of a new analysis: the tables are built, then every further packet is dispatched.
void BM_AnalyseTsFirstPass(benchmark::State& state)
{
    auto analysis = FilledAnalysis(state);
    if (!analysis)
        return;
    for (auto _ : state) {
        analysis->ResetDvbTables();
        analysis->Tables.PatComplete = 0;
        analysis->Tables.SdtComplete = 0;
        analysis->Tables.SdtWanted = 1;
        analysis->AnalyseTS();
        benchmark::DoNotOptimize(analysis->Tables.ProgramCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FullCapture().size()));
    state.counters["programmes"] = analysis->Tables.ProgramCount();
}
BENCHMARK(BM_AnalyseTsFirstPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// A later timer pass over the same packets: the tables are done, only headers are decoded.
void BM_AnalyseTsRepeatPass(benchmark::State& state)
{
    auto analysis = FilledAnalysis(state);
    if (!analysis)
        return;
    analysis->AnalyseTS();
    for (auto _ : state) {
        analysis->AnalyseTS();
        benchmark::DoNotOptimize(analysis->Tables.ProgramCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FullCapture().size()));
}
BENCHMARK(BM_AnalyseTsRepeatPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: ffprobe -show_programs on the same bytes written to a file (a new process each time).
void BM_FfprobeShowPrograms(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FullCapture();
    char path[] = "/tmp/ondrel-bench-analysis-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || bytes.empty()) {
        state.SkipWithError("no temporary file or no test stream");
        return;
    }
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    if (!written) {
        unlink(path);
        state.SkipWithError("temporary file not written");
        return;
    }
    char program[] = "ffprobe", quiet[] = "-v", level[] = "error", show[] = "-show_programs";
    char* argv[] = {program, quiet, level, show, path, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        if (posix_spawnp(&child, program, &actions, nullptr, argv, environ) != 0
            || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffprobe not found or failed (apt-get install ffmpeg)");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_FfprobeShowPrograms)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
