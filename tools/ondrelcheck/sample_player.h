#pragma once
// Playback of the three sample files of the working folder: each through its own graph, its three lamps
// lit by what really happens (the graph playing, the first picture, the first sound), the position
// shown every 100 ms and the sample looped near its end; the stop, and the program's sound volume.
#include "check_controls.h"
#include "check_io.h"
#include "check_state.h"
#include "sample_pipeline.h"

#include "widgets/wave_volume.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ondrel::ondrelcheck {

struct Sample {
    const char* file;
    widgets::ImageLed* FrmMainControls::*play;
    widgets::ImageLed* FrmMainControls::*audio;
    widgets::ImageLed* FrmMainControls::*video;
    bool showsDuration;
};

class SamplePlayer {
public:
    SamplePlayer(CheckState& state, FrmMainControls& controls, const CheckIo& io, widgets::TzcWaveVolume& volume,
                 std::filesystem::path workingFolder)
        : state_(state), c_(controls), io_(io), volume_(volume), folder_(std::move(workingFolder))
    {
    }

    void LoadAndPlayMpeg2();
    void LoadAndPlayH264();
    void LoadAndPlayH265();
    void GetVideoPos();
    void StopGraph();
    void setAudioLevel();
    // The program's volume reached the sound (the output's follower).
    void SetGains(double left, double right);

    // The graph playing now (nullptr when none).
    SamplePipeline* pipeline() { return pipeline_.get(); }

private:
    void LoadAndPlay(const Sample& sample);
    void Lamps(const Sample& sample, bool green);
    void Release();

    CheckState& state_;
    FrmMainControls& c_;
    const CheckIo& io_;
    widgets::TzcWaveVolume& volume_;
    std::filesystem::path folder_;
    std::unique_ptr<SamplePipeline> pipeline_;
    const Sample* playing_ = nullptr;
    double left_ = 1.0;
    double right_ = 1.0;
};

} // namespace ondrel::ondrelcheck
