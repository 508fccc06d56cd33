#pragma once
// The sound outputs the checker can play on: their names and channel counts.
#include <functional>
#include <string>
#include <vector>

namespace ondrel::ondrelcheck {

struct SoundOutput {
    std::string name;
    int channels = 0;
};
using SoundOutputList = std::function<std::vector<SoundOutput>()>;

// The system's outputs; with ONDREL_AUDIO=none the program's null output alone (tests and the demo run
// without a sound device).
std::vector<SoundOutput> SystemSoundOutputs();

} // namespace ondrel::ondrelcheck
