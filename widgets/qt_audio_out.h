#pragma once
// The program's sound output on the system's default sound device (Qt Multimedia). Its volume is the
// sink's own stream volume.
#include "widgets/audio_out.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QByteArray>

#include <memory>

class QAudioSink;

namespace ondrel::widgets {

class QtAudioOut final : public AudioOut {
public:
    explicit QtAudioOut(const QAudioDevice& device);
    ~QtAudioOut() override;

    // The output on the default device, or none when the system has no sound output.
    static std::unique_ptr<QtAudioOut> ForDefaultDevice();

    bool TakesVolume() const override { return !device_.isNull(); }
    // A new sound stops the one playing.
    bool Play(const PcmFormat& format, std::span<const uint8_t> samples) override;
    // Stops the sound and lets the sink go (before the application object goes).
    void Release();

protected:
    bool ApplyGains(double left, double right) override;

private:
    QAudioDevice device_;
    std::unique_ptr<QAudioSink> sink_;
    QByteArray data_;
    QBuffer buffer_;
    double gain_ = 1.0;
};

} // namespace ondrel::widgets
