/*
 * Converts Qt's audio output list into plain names and channel counts.
 */
#include "sound_outputs.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <cstdlib>
#include <cstring>

namespace ondrel::ondrelcheck {

std::vector<SoundOutput> SystemSoundOutputs()
{
    // Only the exact text "none" matches; an unset variable or another value goes on to the
    // system's devices.
    if (const char* audio = std::getenv("ONDREL_AUDIO"); audio && std::strcmp(audio, "none") == 0)
        return {{"null output (ONDREL_AUDIO=none)", 2}};
    std::vector<SoundOutput> outputs;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        outputs.push_back({device.description().toStdString(), device.maximumChannelCount()});
    return outputs;
}

} // namespace ondrel::ondrelcheck
