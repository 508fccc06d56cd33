#pragma once
// The "Directshow" check: the sound output and the program's own volume, the stream elements playback
// needs (the stream source element, the demultiplexer, the file splitter source and a decoder for each
// codec of the samples), and the QSL picture the receiver sends.
#include "check_controls.h"
#include "check_graph.h"
#include "check_io.h"
#include "check_state.h"
#include "sound_outputs.h"

#include "widgets/wave_volume.h"

#include <filesystem>
#include <memory>

namespace ondrel::ondrelcheck {

// The file of the user's QSL picture, in the working folder.
inline constexpr const char* QslFileName = "ZorvelQSL.jpg";

class MediaCheck {
public:
    MediaCheck(CheckState& state, FrmMainControls& controls, const CheckIo& io, widgets::TzcWaveVolume& volume,
               SoundOutputList outputs, std::filesystem::path workingFolder)
        : state_(state), c_(controls), io_(io), volume_(volume), outputs_(std::move(outputs)),
          folder_(std::move(workingFolder))
    {
    }

    void TestDirectshowBtnClick();
    void detectSoundCard();
    void detectDirectshowfilters();
    // The user's QSL picture when it reads as a JPEG, else the built-in one.
    void ShowQsl();

private:
    // Steps 2 to 6; false when the search ends early.
    bool FindSourceAndDemultiplexer(CheckGraph& graph);
    void FindSplitterAndDecoders(CheckGraph& graph);
    void LavFailed();

    CheckState& state_;
    FrmMainControls& c_;
    const CheckIo& io_;
    widgets::TzcWaveVolume& volume_;
    SoundOutputList outputs_;
    std::filesystem::path folder_;
    std::unique_ptr<CheckGraph> graph_;
};

} // namespace ondrel::ondrelcheck
