// The refresh tick and the whole receiver on the default simulated board, each beside what it is measured
// against, in one run:
// - one steady tick (carrier and stream locked, the reader running) through the whole window in virtual
//   time: its USB transfers on channel A and the board time they take at 125 us per transfer (a USB 2.0
//   microframe), beside the 100 ms period the tick has (the "period_share" counter), and the same tick
//   with free transfers as the baseline of the program's own time;
// - start to lock in virtual time at 125 us per transfer, each transaction sent whole and byte by byte:
//   the board time and the USB transfers' share of it;
// - start to first picture: the window from its creation (bring-up, configuration, presets, search, lock,
//   the reader resumed, the programme list, the graph rebuilt for the clip's codecs) until the video panel
//   shows the clip's first picture, in real time, with free USB transfers and at 125 us each (counters: start
//   to lock, lock to first picture), beside "filesrc ! tsdemux ! decodebin ! fakesink" on the same clip:
//   in this process from its start to its first decoded buffer, and gst-launch-1.0 playing the whole clip.
//
// The program lives beside the board's configuration (DVB mode automatic, UDP to 127.0.0.1), as the
// receiver does in scripts/demo.
#include "locked_window.h"

#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "stream/playback/playback_graph.h"
#include "widgets/video_panel_widget.h"

#include "hardware/i2c_master.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <gst/gst.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace ondrel;

void BM_SteadyTick(benchmark::State& state)
{
    const bool board = state.range(0) > 0;
    bench::LockedWindow w;
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    testing::SimBoardWindow& r = w.r;
    VirtualClock& clock = w.clock;
    frontend::RefreshTick& tick = w.window().refreshTick();
    w.window().i2cMaster().engine.setBatched(state.range(1) != 0);
    r.channelA().setRoundTripMicros(board ? state.range(0) : 0);
    r.channelA().resetUsbCounters();
    int64_t boardMicros = 0;
    for (auto _ : state) {
        clock.advance(100'000);
        const int64_t start = clock.nowMicros();
        tick.AfficheMesures();
        const int64_t took = clock.nowMicros() - start;
        boardMicros += took;
        if (board)
            state.SetIterationTime(double(took) * 1e-6);
    }
    const auto c = r.channelA().usbCounters();
    using benchmark::Counter;
    state.counters["round_trips"] = Counter(double(c.total()), Counter::kAvgIterations);
    state.counters["reads"] = Counter(double(c.reads), Counter::kAvgIterations);
    state.counters["status_polls"] = Counter(double(c.statusPolls), Counter::kAvgIterations);
    state.counters["writes"] = Counter(double(c.writes), Counter::kAvgIterations);
    state.counters["batched"] = double(state.range(1));
    state.counters["board_us"] = Counter(double(boardMicros), Counter::kAvgIterations);
    // The tick's board time as a share of its 100 ms period.
    state.counters["period_share"] =
        Counter(double(boardMicros) / (double(frontend::RefreshTick::IntervalMs) * 1000.0), Counter::kAvgIterations);
    if (!r.messages.empty())
        state.SkipWithError(r.messages.front().c_str());
}

// Start to lock in virtual time with every USB transfer of channel A costing the first argument: the
// window created, shown (the presets tune the carrier) and ticked every 100 ms until the definitive lock.
// "usb_ms" is the board time of the USB transfers alone (the rest: the line time and the start-up's own
// waits).
void BM_StartToLock(benchmark::State& state)
{
    for (auto _ : state) {
        VirtualClock clock;
        ScopedClock scoped{clock};
        testing::SimBoardWindow r;
        if (!r.window) {
            state.SkipWithError("no window");
            return;
        }
        r.window->i2cMaster().engine.setBatched(state.range(1) != 0);
        r.channelA().setRoundTripMicros(state.range(0));
        r.channelA().resetUsbCounters();
        const int64_t start = clock.nowMicros();
        if (!r.window->FormCreate()) {
            state.SkipWithError("start-up failed");
            return;
        }
        r.window->show();
        bench::IdleReader reader;
        r.window->refreshView().reader = &reader;
        for (int i = 0; i < 100 && r.window->refreshControls().LedLockDefinitif->Tag() != 1; ++i) {
            clock.advance(100'000);
            r.window->refreshTick().AfficheMesures();
        }
        if (r.window->refreshControls().LedLockDefinitif->Tag() != 1) {
            state.SkipWithError("no lock");
            return;
        }
        const auto c = r.channelA().usbCounters();
        state.SetIterationTime(double(clock.nowMicros() - start) * 1e-6);
        state.counters["round_trips"] = double(c.total());
        state.counters["usb_ms"] = double(c.total()) * double(state.range(0)) / 1000.0;
        state.counters["batched"] = double(state.range(1));
    }
}

void BM_StartToFirstPicture(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        testing::SimBoardWindow r;
        if (!r.window) {
            state.SkipWithError("start-up failed");
            return;
        }
        r.channelA().setRoundTripMicros(state.range(0));
        if (!r.window->FormCreate()) {
            state.SkipWithError("start-up failed");
            return;
        }
        r.window->show();
        auto* video = r.window->findChild<widgets::VideoPanelWidget*>("pnlVideo");
        int64_t lockedMs = -1;
        int64_t streamMs = -1;
        int64_t bytesMs = -1;
        int64_t graphStartMs = -1; // the last time the graph was set running
        int64_t firstSendMs = -1;  // the graph now running took its first bytes
        bool graphRunning = false;
        while (elapsed.elapsed() < 60'000 && !video->HasPicture()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (lockedMs < 0 && r.window->refreshControls().LedLockDefinitif->Tag() == 1)
                lockedMs = elapsed.elapsed();
            if (streamMs < 0 && r.window->state().TsThreadRunning)
                streamMs = elapsed.elapsed();
            if (bytesMs < 0 && r.window->state().TsBytesTotal > 0)
                bytesMs = elapsed.elapsed();
            const bool running = r.window->state().GraphRunning;
            if (running && !graphRunning) {
                graphStartMs = elapsed.elapsed();
                firstSendMs = -1;
            }
            if (firstSendMs < 0 && stream::GetPlaybackCounters().source.bytesQueued > 0)
                firstSendMs = elapsed.elapsed();
            graphRunning = running;
        }
        if (!video->HasPicture()) {
            state.SkipWithError("no picture within a minute");
            return;
        }
        const int64_t pictureMs = elapsed.elapsed();
        state.SetIterationTime(double(elapsed.nsecsElapsed()) * 1e-9);
        state.counters["lock_ms"] = double(lockedMs);
        state.counters["lock_to_picture_ms"] = double(pictureMs - lockedMs);
        state.counters["reader_ms"] = double(streamMs);
        state.counters["first_bytes_ms"] = double(bytesMs);
        state.counters["graph_run_ms"] = double(graphStartMs);
        state.counters["send_to_picture_ms"] = double(pictureMs - firstSendMs);
        state.counters["bytes_read"] = double(r.window->state().TsBytesTotal);
    }
}

GstPadProbeReturn NoteFirstBuffer(GstPad*, GstPadProbeInfo*, gpointer at)
{
    auto* first = static_cast<std::atomic<int64_t>*>(at);
    int64_t none = 0;
    first->compare_exchange_strong(none, g_get_monotonic_time());
    return GST_PAD_PROBE_OK;
}

// The baseline of start to first picture: "filesrc ! tsdemux ! decodebin ! fakesink" as gst-launch-1.0
// runs it, in this process, from its start to the first decoded buffer at the sink.
void BM_GstPipelineFirstBuffer(benchmark::State& state)
{
    gst_init(nullptr, nullptr);
    const std::string description = "filesrc location=" ONDREL_DEFAULT_CLIP " ! tsdemux ! decodebin ! fakesink name=sink";
    for (auto _ : state) {
        const int64_t start = g_get_monotonic_time();
        GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
        if (!pipeline) {
            state.SkipWithError("the pipeline cannot be made");
            return;
        }
        std::atomic<int64_t> first{0};
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, NoteFirstBuffer, &first, nullptr);
        gst_object_unref(pad);
        gst_object_unref(sink);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        while (first.load() == 0 && g_get_monotonic_time() - start < 10'000'000)
            g_usleep(1000);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        if (first.load() == 0) {
            state.SkipWithError("no buffer within 10 s");
            return;
        }
        state.SetIterationTime(double(first.load() - start) * 1e-6);
    }
}

void BM_GstLaunchWholeClip(benchmark::State& state)
{
    const std::string location = "location=" ONDREL_DEFAULT_CLIP;
    for (auto _ : state) {
        std::vector<const char*> argv = {"gst-launch-1.0", "-q", "filesrc", location.c_str(), "!", "tsdemux",
                                         "!", "decodebin", "!", "fakesink", nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) {
            state.SkipWithError("gst-launch-1.0 not found");
            return;
        }
        int status = 0;
        waitpid(child, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["clip_s"] = 6.0;
    }
}

// Arguments: microseconds per USB transfer (0: the program's own time, real); 1 each I2C transaction sent
// whole, 0 byte by byte.
BENCHMARK(BM_SteadyTick)->Args({125, 1})->Args({125, 0})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyTick)->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);
// Arguments: microseconds per USB transfer; 1 each I2C transaction sent whole, 0 byte by byte.
BENCHMARK(BM_StartToLock)->Args({125, 1})->Args({125, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Argument: microseconds per USB transfer on channel A.
BENCHMARK(BM_StartToFirstPicture)->Arg(0)->Arg(125)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GstPipelineFirstBuffer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GstLaunchWholeClip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return ondrel::bench::RunWindowBenchmarks(argc, argv, ONDREL_BENCH_REGISTRY); }
