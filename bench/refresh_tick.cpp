// The refresh tick and the whole receiver on the default simulated board, each beside what it is measured
// against, in one run:
// - one steady tick (carrier and stream locked, the reader running) through the whole window in virtual
//   time: its USB transfers on channel A and the board time they take at 125 us per transfer (a USB 2.0
//   microframe), beside the 100 ms period the tick has (the "period_share" counter), and the same tick
//   with free transfers as the baseline of the program's own time; without and with the front-panel
//   displays (an OLED and a Digole display showing the RF level and the MER each tick);
// - start to lock in virtual time at 125 us per transfer, each transaction sent whole and byte by byte:
//   the board time and the USB transfers' share of it;
// - the locked window in real time at 125 us per transfer, each transaction sent whole and byte by byte,
//   beside free transfers: ticks a second and a 5 ms timer's lateness;
// - start to first picture: the window from its creation (bring-up, configuration, presets, search, lock,
//   the reader resumed, the programme list, the graph rebuilt for the clip's codecs) until the video panel
//   shows the clip's first picture, in real time, on the default carrier and on a slow one (66 kS/s, about
//   64 kbit/s: a block every third tick), with free USB transfers and at 125 us each (counters: start
//   to lock, lock to first picture, each step between them on the graph that shows the picture, and how
//   much of it the stream's own wait for its next decodable picture is), beside
//   "filesrc ! tsdemux ! decodebin ! fakesink" on the same clip:
//   in this process from its start to its first decoded buffer, and gst-launch-1.0 playing the whole clip.
//
// The program lives beside the board's configuration (DVB mode automatic, UDP to 127.0.0.1), as the
// receiver does in scripts/demo.
#include "graph_marks.h"
#include "locked_window.h"

#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "stream/playback/playback_graph.h"
#include "widgets/video_panel_widget.h"

#include "hardware/i2c_master.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <gst/gst.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace ondrel;

void BM_SteadyTick(benchmark::State& state)
{
    const bool board = state.range(0) > 0;
    bench::LockedWindow w(state.range(2) != 0);
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    testing::SimBoardWindow& r = w.r;
    VirtualClock& clock = w.clock;
    frontend::RefreshTick& tick = *w.window().areas().refreshTick;
    w.window().areas().i2cMaster->engine.setBatched(state.range(1) != 0);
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
    state.counters["displays"] = double(state.range(2));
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
        r.window->areas().i2cMaster->engine.setBatched(state.range(1) != 0);
        r.channelA().setRoundTripMicros(state.range(0));
        r.channelA().resetUsbCounters();
        const int64_t start = clock.nowMicros();
        if (!r.window->FormCreate()) {
            state.SkipWithError("start-up failed");
            return;
        }
        r.window->show();
        bench::IdleReader reader;
        r.window->areas().refreshView.reader = &reader;
        for (int i = 0; i < 100 && r.window->areas().refreshControls->LedLockDefinitif->Tag() != 1; ++i) {
            clock.advance(100'000);
            r.window->areas().refreshTick->AfficheMesures();
        }
        if (r.window->areas().refreshControls->LedLockDefinitif->Tag() != 1) {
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

// The board for start to first picture: the default one (symbol rate 0), or its carrier at another symbol
// rate in DVB-S2 QPSK 1/2, with a configuration beside the program whose first symbol-rate preset is that
// rate (written once, left for the next run).
struct PictureBoard {
    sim::Scenario scenario = sim::defaultScenario();
    std::vector<std::string> arguments;

    explicit PictureBoard(int64_t symbolRateKs)
    {
        if (symbolRateKs == 0)
            return;
        scenario.bridges[0].carriers[0].symbolRate = uint32_t(symbolRateKs * 1000);
        scenario.bridges[0].carriers[0].modcod = 4;
        const std::string name = "ondrelConfigBench" + std::to_string(symbolRateKs) + ".ini";
        std::ofstream((QCoreApplication::applicationDirPath() + "/").toStdString() + name)
            << "[modulation]\nDVBmode=AUTO\n[SRPresetButtons]\nSR1Value=" << symbolRateKs << "\n";
        arguments = {name};
    }
};

void BM_StartToFirstPicture(benchmark::State& state)
{
    const PictureBoard board(state.range(1));
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        const int64_t origin = g_get_monotonic_time();
        const auto now = [&] { return double(g_get_monotonic_time() - origin) / 1000.0; };
        std::vector<std::unique_ptr<bench::GraphMarks>> marks; // outlive the graphs they watch
        testing::SimBoardWindow r(board.scenario, board.arguments);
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
        auto* memo2 = r.window->findChild<QPlainTextEdit*>("Memo2");
        double lockedMs = -1;
        double bytesMs = -1; // the reader's first bytes
        double listMs = -1;  // the programme list shown
        int buildsAfterBytes = 0;
        while (elapsed.elapsed() < 60'000 && !video->HasPicture()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Each graph is marked: a new one may take the place of the one before at the same address.
            if (stream::PlaybackGraph && !g_object_get_data(G_OBJECT(stream::PlaybackGraph->FGraphBuilder), "marks")) {
                g_object_set_data(G_OBJECT(stream::PlaybackGraph->FGraphBuilder), "marks", stream::PlaybackGraph.get());
                marks.push_back(std::make_unique<bench::GraphMarks>());
                marks.back()->Attach(*stream::PlaybackGraph);
                if (bytesMs >= 0)
                    ++buildsAfterBytes;
            }
            if (lockedMs < 0 && r.window->areas().refreshControls->LedLockDefinitif->Tag() == 1)
                lockedMs = now();
            if (bytesMs < 0 && r.window->state().TsBytesTotal > 0)
                bytesMs = now();
            // The programme count line, in whichever language [Language] chose.
            if (listMs < 0 && memo2 &&
                (memo2->toPlainText().contains(QStringLiteral("programs found")) ||
                 memo2->toPlainText().contains(QStringLiteral("nombre de programmes"))))
                listMs = now();
        }
        if (!video->HasPicture() || marks.empty()) {
            state.SkipWithError("no picture within a minute");
            return;
        }
        const double pictureMs = now();
        const bench::GraphMarks& m = *marks.back();
        const auto at = [&](const std::atomic<int64_t>& mark) {
            return mark.load() ? double(mark.load() - origin) / 1000.0 : -1.0;
        };
        // The channel's byte rate, from what the reader took in until the picture.
        const double rate = double(r.window->state().TsBytesTotal) / std::max(1.0, pictureMs - bytesMs) * 1000.0;
        state.SetIterationTime(double(elapsed.nsecsElapsed()) * 1e-9);
        state.counters["lock_ms"] = lockedMs;
        state.counters["lock_to_picture_ms"] = pictureMs - lockedMs;
        state.counters["graph_builds_after_bytes"] = buildsAfterBytes;
        // From lock to picture, step by step, on the graph that showed it (-1: a step's end was not seen).
        const auto step = [](double from, double to) { return from < 0 || to < 0 ? -1.0 : to - from; };
        state.counters["a_lock_to_bytes_ms"] = step(lockedMs, bytesMs);         // the reader's first bytes
        state.counters["b_bytes_to_list_ms"] = step(bytesMs, listMs);           // the programme list
        state.counters["c_list_to_push_ms"] = step(listMs, at(m.sourceFirst));  // rebuilt, run, a batch gathered
        state.counters["d_push_to_key_ms"] = step(at(m.sourceFirst), at(m.demuxKey)); // the decodable picture
                                                                                      // out of the demultiplexer
        state.counters["e_key_to_decoded_ms"] = step(at(m.demuxKey), at(m.decodedFirst));
        state.counters["f_decoded_to_shown_ms"] = step(at(m.decodedFirst), pictureMs); // seen by the main thread
        // The share of d that is the stream's own wait for its next decodable picture: the bytes before it
        // in what the graph took, at the channel's rate (-1: its start was not seen in the packets).
        state.counters["key_wait_in_stream_ms"] =
            m.keyStart.load() ? double(m.keyStartOffset.load()) / rate * 1000.0 : -1.0;
        // First data to first picture in the graph.
        state.counters["push_to_picture_ms"] = step(at(m.sourceFirst), pictureMs);
    }
}

// The window locked on the default board in real time, its timers run by Qt's event loop, the stream reader
// and the picture running, every USB transfer of channel A costing the first argument (slept, as is the
// bus's line time): ticks a second and how late a 5 ms timer made after the window's fires (median and worst:
// what a click waits for), over ten seconds from three seconds after the lock, which is reached with free
// transfers.
void BM_LockedWindowRealTime(benchmark::State& state)
{
    constexpr int64_t measuredMs = 10'000;
    constexpr int64_t probeMicros = 5'000;
    for (auto _ : state) {
        testing::SimBoardWindow r;
        if (!r.window || !r.window->FormCreate()) {
            state.SkipWithError("start-up failed");
            return;
        }
        r.window->areas().i2cMaster->engine.setBatched(state.range(1) != 0);
        r.window->show();
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 60'000 && !r.window->state().TsThreadRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!r.window->state().TsThreadRunning) {
            state.SkipWithError("no stream lock within a minute");
            return;
        }
        r.channelA().setRoundTripMicros(state.range(0));
        // The first picture and the programme list come in the first seconds after the lock: measured after.
        const int64_t settled = elapsed.elapsed() + 3'000;
        while (elapsed.elapsed() < settled)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        int ticks = 0;
        const auto counted = QObject::connect(&r.window->areas().refreshTick->tmrUpdate, &QTimer::timeout, [&] { ++ticks; });
        std::vector<int64_t> lateness;
        int64_t due = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(int(probeMicros / 1000));
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const int64_t now = elapsed.nsecsElapsed() / 1000;
            lateness.push_back(std::max<int64_t>(0, now - due));
            // As Qt goes on: an interval after it was due, or after now when that has passed.
            due = due + probeMicros < now ? now + probeMicros : due + probeMicros;
        });
        QEventLoop loop;
        QTimer::singleShot(int(measuredMs), &loop, &QEventLoop::quit);
        const int64_t from = elapsed.nsecsElapsed() / 1000;
        due = from + probeMicros;
        probe.start();
        loop.exec();
        probe.stop();
        QObject::disconnect(counted);
        const double seconds = double(elapsed.nsecsElapsed() / 1000 - from) * 1e-6;
        state.SetIterationTime(seconds);
        state.counters["ticks_per_s"] = double(ticks) / seconds;
        state.counters["batched"] = double(state.range(1));
        if (!lateness.empty()) {
            std::sort(lateness.begin(), lateness.end());
            state.counters["timer5ms_late_median_ms"] = double(lateness[lateness.size() / 2]) / 1000.0;
            state.counters["timer5ms_late_max_ms"] = double(lateness.back()) / 1000.0;
        }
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
BENCHMARK(BM_SteadyTick)->ArgsProduct({{125}, {1, 0}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyTick)->ArgsProduct({{0}, {1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);
// Arguments: microseconds per USB transfer; 1 each I2C transaction sent whole, 0 byte by byte.
BENCHMARK(BM_StartToLock)->Args({125, 1})->Args({125, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Arguments: microseconds per USB transfer on channel A; 1 each I2C transaction sent whole, 0 byte by byte.
BENCHMARK(BM_LockedWindowRealTime)->Args({125, 1})->Args({125, 0})->Args({0, 1})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Arguments: microseconds per USB transfer on channel A; the carrier's symbol rate in kS/s (0: the default
// board's, 250 kS/s QPSK 3/4).
BENCHMARK(BM_StartToFirstPicture)
    ->Args({0, 0})
    ->Args({125, 0})
    ->Args({0, 66})
    ->Args({125, 66})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GstPipelineFirstBuffer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GstLaunchWholeClip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return ondrel::bench::RunWindowBenchmarks(argc, argv, ONDREL_BENCH_REGISTRY); }
