// The picture report's step on the main thread, beside what it is measured against, in one run:
// - one picture step (ChoixImage "Video", reporting on) on a 1920 x 1080 frame: the frame scaled to the
//   240 x 192 picture, its JPEG at quality 80, the preview, the document with its base64 and its text; the
//   post itself runs on its own thread and is left out (no server is set, so nothing is posted);
// - the libjpeg-turbo compression of the same 1920 x 1080 frame at quality 80 through the IJG API, alone.
// The step must stay far below the 100 ms of the refresh tick that shares the main thread.
#include "app/image_switch.h"
#include "jpeg/jpeg_codec.h"
#include "app/reports/picture_reports.h"
#include "app/reports/picture_rules.h"
#include "widgets/radio_group.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

using namespace ondrel;

stream::VideoFrame FullHdFrame()
{
    stream::VideoFrame f;
    f.width = 1920;
    f.height = 1080;
    f.stride = f.width * 4;
    f.pixels.resize(static_cast<size_t>(f.stride) * f.height);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            uint8_t* p = f.pixels.data() + static_cast<size_t>(y) * f.stride + 4 * x;
            p[0] = static_cast<uint8_t>(x + y);
            p[1] = static_cast<uint8_t>((x * y) >> 6);
            p[2] = static_cast<uint8_t>(255 - y / 5);
            p[3] = 0xFF;
        }
    return f;
}

void BM_PictureStep(benchmark::State& state)
{
    receiver::ReceiverState s;
    s.ConfigSettings.set("ReportServer", "");
    s.AudioCodecName = "MPA";
    QWidget panel;
    auto* largeurTxt = new QLabel("1920", &panel);
    auto* hauteurTxt = new QLabel("1080", &panel);
    auto* RgFormat = new widgets::RadioGroup(&panel);
    RgFormat->SetItems({"4/3", "16/9", "1/1", "auto"});
    RgFormat->SetItemIndex(3);
    auto* WebOnOffBtn = new app::ImageSwitch(&panel, "WebOnOffBtn");
    WebOnOffBtn->SetTag(1);
    app::PictureSources sources;
    sources.largeurTxt = largeurTxt;
    sources.hauteurTxt = hauteurTxt;
    sources.RgFormat = RgFormat;
    sources.WebOnOffBtn = WebOnOffBtn;
    const stream::VideoFrame frame = FullHdFrame();
    app::PictureReportsOptions options;
    options.snapshot = [&frame]() -> std::optional<stream::VideoFrame> { return frame; };
    app::PictureReports pictures(s, &panel, &panel, sources, [](const std::string&) {}, options);
    pictures.ChoixImage->SetItemIndex(app::ChoixVideo);
    pictures.TimerPhoto->stop();
    for (auto _ : state)
        pictures.btnSnapshotClick();
    state.counters["picture_bytes"] = pictures.SizeString->text().toDouble();
}
BENCHMARK(BM_PictureStep)->Unit(benchmark::kMillisecond);

void BM_BareJpegQuality80(benchmark::State& state)
{
    const stream::VideoFrame frame = FullHdFrame();
    size_t bytes = 0;
    for (auto _ : state) {
        const jpeg::EncodeResult r = jpeg::Encode(frame.pixels.data(), frame.width, frame.height,
                                                  static_cast<size_t>(frame.stride), jpeg::PixelLayout::Bgrx, 80);
        bytes = r.bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BareJpegQuality80)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
