#pragma once
// The left and right volume of the program's sound output, read and written as a pair: the volume the
// program's own sounds (the tone and the programme sound) play at, never the system's mixer.
#include "widgets/audio_out.h"

#include <QObject>

#include <cstdint>

namespace ondrel::widgets {

class TzcWaveVolume : public QObject {
    Q_OBJECT
public:
    // Works on output, the program's output when none is given; starts with the volume in force.
    explicit TzcWaveVolume(QObject* parent = nullptr, AudioOut* output = nullptr);

    // 0 silent … 65535 full.
    uint16_t LeftVolume() const { return fSetLeft; }
    void SetLeftVolume(uint16_t volume) { fSetLeft = volume; }
    uint16_t RightVolume() const { return fSetRight; }
    void SetRightVolume(uint16_t volume) { fSetRight = volume; }

    // Whether the output takes a volume.
    virtual bool IsSupported();
    // Reads the volume in force; 0 and 0 when the output takes none.
    virtual void GetData();
    // Applies LeftVolume and RightVolume; false when the output takes no volume or refuses it.
    virtual bool SetData();

private:
    AudioOut& output_;
    uint16_t fSetLeft = 0;
    uint16_t fSetRight = 0;
};

} // namespace ondrel::widgets
