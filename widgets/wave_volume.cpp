/*
 * Keeps a local copy of both channel volumes, which setters change silently until SetData packs
 * them into one word for the output.
 */
#include "widgets/wave_volume.h"

namespace ondrel::widgets {

TzcWaveVolume::TzcWaveVolume(QObject* parent, AudioOut* output)
    : QObject(parent), output_(output ? *output : ProgramAudioOut())
{
    // Virtual dispatch stops at this class during construction, so a subclass's GetData override
    // isn't run here.
    GetData();
}

bool TzcWaveVolume::IsSupported()
{
    return output_.TakesVolume();
}

void TzcWaveVolume::GetData()
{
    if (!IsSupported()) {
        fSetLeft = 0;
        fSetRight = 0;
        return;
    }
    const uint32_t word = output_.VolumeWord();
    // Left is the low half: 0x8000FFFF gives left 65535, right 32768.
    fSetLeft = uint16_t(word & 0xFFFFu);
    fSetRight = uint16_t(word >> 16);
}

bool TzcWaveVolume::SetData()
{
    if (!IsSupported())
        return false;
    return output_.SetVolumeWord(uint32_t(fSetLeft) | (uint32_t(fSetRight) << 16));
}

} // namespace ondrel::widgets
