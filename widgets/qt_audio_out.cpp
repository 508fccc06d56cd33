/*
 * Plays PCM samples from memory through a Qt audio sink that pulls them from a buffer. Each Play
 * builds a new sink for the format it is given, and Release takes the old one down first. The gain
 * is kept apart from the sink, so a volume set while nothing plays applies to the next sound.
 */
#include "widgets/qt_audio_out.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace ondrel::widgets {

QtAudioOut::QtAudioOut(const QAudioDevice& device) : device_(device) {}

QtAudioOut::~QtAudioOut()
{
    Release();
}

std::unique_ptr<QtAudioOut> QtAudioOut::ForDefaultDevice()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    return std::make_unique<QtAudioOut>(device);
}

void QtAudioOut::Release()
{
    if (sink_)
        sink_->stop();
    sink_.reset();
    buffer_.close();
}

bool QtAudioOut::Play(const PcmFormat& format, std::span<const uint8_t> samples)
{
    if (device_.isNull())
        return false;
    QAudioFormat qt;
    qt.setSampleRate(format.SampleRate);
    qt.setChannelCount(format.Channels);
    if (format.BitsPerSample == 8)
        qt.setSampleFormat(QAudioFormat::UInt8);
    else if (format.BitsPerSample == 16)
        qt.setSampleFormat(QAudioFormat::Int16);
    else
        return false;
    if (!device_.isFormatSupported(qt))
        return false;
    // The format checks come before this, so a refused format leaves the current sound playing.
    // The old sink must stop before its bytes are replaced, and QBuffer ignores setData while it
    // is open.
    Release();
    data_ = QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size()));
    buffer_.setData(data_);
    if (!buffer_.open(QIODevice::ReadOnly))
        return false;
    sink_ = std::make_unique<QAudioSink>(device_, qt);
    sink_->setVolume(gain_);
    sink_->start(&buffer_);
    return sink_->error() == QAudio::NoError;
}

bool QtAudioOut::ApplyGains(double left, double right)
{
    if (device_.isNull())
        return false;
    gain_ = MeanGain(left, right);
    if (sink_)
        sink_->setVolume(gain_);
    return true;
}

} // namespace ondrel::widgets
