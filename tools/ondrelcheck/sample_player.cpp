/*
 * Plays one transport-stream sample at a time and keeps the lamps and time texts in step with its
 * graph. A button's call picks a constant Sample, whose member pointers name the lamps to use;
 * LoadAndPlay then builds a pipeline for it and starts Timer1. While it plays, GetVideoPos takes
 * the graph's news, updates the window and loops the sample, or drops the graph on an error.
 * pipeline_ and playing_ are released together, and GetVideoPos does nothing unless both are set.
 */
#include "sample_player.h"

#include "widgets/image_led.h"
#include "widgets/video_panel_widget.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <system_error>

namespace ondrel::ondrelcheck {
namespace {

// A sample restarts once its position comes this close to its end.
constexpr int64_t LoopMarginMs = 50;

// These constants must outlive playback: playing_ keeps a pointer to the one being played.
const Sample Mpeg2Sample{"REFTEST.TS", &FrmMainControls::LedPlayMpeg2, &FrmMainControls::LedMpegAudio,
                         &FrmMainControls::LedMpegVideo, true};
const Sample H264Sample{"H264AAC.TS", &FrmMainControls::LedPlayH264, &FrmMainControls::LedAACaudio,
                        &FrmMainControls::LedH264video, false};
const Sample H265Sample{"H265AC3.TS", &FrmMainControls::LedPlayH265, &FrmMainControls::LedAC3audio,
                        &FrmMainControls::LedH265video, false};

} // namespace

void SamplePlayer::LoadAndPlayMpeg2() { LoadAndPlay(Mpeg2Sample); }
void SamplePlayer::LoadAndPlayH264() { LoadAndPlay(H264Sample); }
void SamplePlayer::LoadAndPlayH265() { LoadAndPlay(H265Sample); }

void SamplePlayer::Lamps(const Sample& sample, bool green)
{
    for (widgets::ImageLed* FrmMainControls::*lamp : {sample.play, sample.audio, sample.video})
        green ? Green(c_.*lamp) : Red(c_.*lamp);
}

void SamplePlayer::Release()
{
    pipeline_.reset();
    playing_ = nullptr;
}

void SamplePlayer::LoadAndPlay(const Sample& sample)
{
    // 1.
    for (QPushButton* b : {c_.PlayMpeg2Btn, c_.PlayH264Btn, c_.PlayH265Btn})
        b->setEnabled(false);
    Lamps(sample, false);
    io_.repaint();

    // 2.
    const std::filesystem::path file = folder_ / sample.file;
    // The error_code form does not throw: a path that cannot be examined counts as a missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        io_.message(std::string("File \"") + sample.file + "\" not found, we cannot test it");
        return;
    }

    // 3 to 5: a graph of its own for the file; the lamps wait for what the graph really does.
    c_.Timer1->stop();
    // The old graph is destroyed before the new one is made on the same panel; the assignment
    // below alone would construct the new one first.
    Release();
    if (c_.VideoWindow1)
        c_.VideoWindow1->PaintWhole(Qt::black);
    pipeline_ = std::make_unique<SamplePipeline>(c_.VideoWindow1);
    // Gains set while no graph existed are kept in left_ and right_, so the new graph starts with
    // them.
    pipeline_->SetGains(left_, right_);
    std::string problem;
    if (!pipeline_->Build(file.string(), problem) || !pipeline_->Play()) {
        io_.memo(std::string(sample.file) + ": the playback graph failed: " +
                 (problem.empty() ? std::string("it refuses to play") : problem));
        Release();
        return;
    }
    playing_ = &sample;
    if (sample.showsDuration)
        c_.durationTxt->setText("0");
    c_.positionVideotxt->setText("0");
    c_.Timer1->start();
    c_.StopTSbtn->setEnabled(true);
}

void SamplePlayer::GetVideoPos()
{
    if (!pipeline_ || !playing_)
        return;
    const Sample& sample = *playing_;
    // Poll reports only what is new since the last call, so its result is kept for the
    // end-of-stream test below.
    const SamplePipeline::News news = pipeline_->Poll();
    if (news.error) {
        io_.memo(std::string(sample.file) + ": GStreamer error from " + *news.error);
        Lamps(sample, false);
        c_.Timer1->stop();
        Release();
        return;
    }
    if (pipeline_->Playing())
        Green(c_.*sample.play);
    if (pipeline_->VideoFrames() > 0)
        Green(c_.*sample.video);
    if (pipeline_->AudioBuffers() > 0)
        Green(c_.*sample.audio);

    const std::optional<int64_t> position = pipeline_->PositionMs();
    const std::optional<int64_t> duration = pipeline_->DurationMs();
    if (position)
        c_.positionVideotxt->setText(QString::number(*position));
    if (duration && sample.showsDuration)
        c_.durationTxt->setText(QString::number(*duration));
    // The maximum goes in before the value, because a Qt slider clamps its value to its range.
    if (duration && *duration > 0 && c_.DSTrackBar1) {
        c_.DSTrackBar1->setMaximum(static_cast<int>(*duration));
        c_.DSTrackBar1->setValue(static_cast<int>(position.value_or(0)));
    }
    // With a duration of 10000 ms, position 9951 restarts the sample and 9950 does not yet; an end
    // of stream restarts it even when either time is unknown.
    if (news.endOfStream || (position && duration && *position > *duration - LoopMarginMs))
        pipeline_->Restart();
}

void SamplePlayer::StopGraph()
{
    c_.Timer1->stop();
    Release();
    if (state_.FiltersUsable)
        for (QPushButton* b : {c_.PlayMpeg2Btn, c_.PlayH264Btn, c_.PlayH265Btn})
            b->setEnabled(true);
}

void SamplePlayer::setAudioLevel()
{
    const auto level = static_cast<uint16_t>(c_.AudioLevelBar->value());
    volume_.SetLeftVolume(level);
    volume_.SetRightVolume(level);
    if (!volume_.SetData())
        io_.memo("audio level change error");
}

// The values are stored even without a graph, for the next LoadAndPlay.
void SamplePlayer::SetGains(double left, double right)
{
    left_ = left;
    right_ = right;
    if (pipeline_)
        pipeline_->SetGains(left, right);
}

} // namespace ondrel::ondrelcheck
