/*
 * Reads the whole picture into memory, then sends it in short slices from a zero-interval timer,
 * so the event loop runs between them. Both public writers refuse to start while a stream exists
 * and end in Start, which creates the stream, disables the other controls and starts the timer. A
 * completed stream, a refused byte and Stop all lead to Finish, which undoes those three things.
 * The existence of stream_ is the only busy mark.
 */
#include "picture_writer.h"

#include "digole_screens.h"

#include "hardware/clock.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>

#include <string>

namespace ondrel::rendaxtest {

namespace {
constexpr char sendFailed[] = "Digole PB sending picture: ";
} // namespace

PictureWriter::PictureWriter(hw::D2xx4I2C& i2c, DisplayTests& displays, Form1Controls& controls, const BenchIo& io,
                             std::filesystem::path folder)
    : i2c_(i2c), displays_(displays), c_(controls), io_(io), folder_(std::move(folder))
{
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { SendSlice(); });
}

std::optional<std::vector<uint8_t>> PictureWriter::ReadPicture()
{
    const std::string name = PictureFileName;
    io_.memo("on ouvre le fichier: " + name);
    PictureFile file = ReadPictureFile(folder_ / name);
    if (!file.opened) {
        io_.memo("Error opening reading " + name);
        io_.memo(sendFailed);
        return std::nullopt;
    }
    io_.memo("On va lire " + name);
    io_.memo("de longueur: " + std::to_string(file.size) + "octets");
    if (file.readFailed)
        io_.memo("Error reading " + name);
    // ReadPictureFile never returns more than PictureBytes, so a difference here means too few
    // bytes: a file of 1000 bytes logs 1000 and sends nothing.
    if (file.bytes.size() != PictureBytes) {
        io_.memo("lecture de data insuffisante : " + std::to_string(file.bytes.size()));
        io_.memo(sendFailed);
        return std::nullopt;
    }
    // The move is written out because a member of a local object is not moved implicitly on
    // return; without it the whole picture would be copied.
    return std::move(file.bytes);
}

void PictureWriter::DigoleMaster_WritePicture24File()
{
    if (busy())
        return;
    std::optional<std::vector<uint8_t>> bytes = ReadPicture();
    if (bytes)
        Start(std::move(*bytes));
}

void PictureWriter::DigoleMaster_WritePicture26File()
{
    if (busy())
        return;
    std::optional<std::vector<uint8_t>> bytes = ReadPicture();
    if (!bytes)
        return;
    auto send = [this](DigoleBytes b) { return displays_.DigoleMaster_WriteCmd(DigoleString(b)); };
    // The file was read before the first command, so a missing or short picture leaves the display
    // untouched. Of the five commands only Backlight may fail without ending the set-up.
    if (!send(DigoleBytes::Clear))
        return;
    (void)send(DigoleBytes::Backlight);
    if (!send(DigoleBytes::CursorOff) || !send(DigoleBytes::DrawMode))
        return;
    if (!send(DigoleBytes::Direction1)) {
        // The display did not take the screen direction: the picture is not sent.
        io_.memo(sendFailed);
        return;
    }
    Start(std::move(*bytes));
}

void PictureWriter::Start(std::vector<uint8_t> bytes)
{
    io_.memo("on \u00e9crit les octets dans le Digole");
    stream_ = std::make_unique<PictureStream>(std::move(bytes), DigolePictureSender(i2c_.master.i2c));
    // The other controls are off until the picture is sent; Quit can end it.
    switchedOff_.clear();
    auto switchOff = [this](QWidget* w) {
        // Only controls that are visible and enabled now are recorded, so Finish does not enable
        // one that was already off before the picture.
        if (w != c_.BtnQuit && !w->isHidden() && w->isEnabled()) {
            w->setEnabled(false);
            switchedOff_.push_back(w);
        }
    };
    for (QPushButton* b : c_.Panel1->findChildren<QPushButton*>())
        switchOff(b);
    for (QCheckBox* b : c_.Panel1->findChildren<QCheckBox*>())
        switchOff(b);
    for (widgets::RadioGroup* g : c_.Panel1->findChildren<widgets::RadioGroup*>())
        switchOff(g);
    timer_.start();
}

void PictureWriter::SendSlice()
{
    if (!stream_)
        return;
    // The deadline is taken afresh on each timer turn. While bytes remain the timer keeps running
    // and calls this again.
    switch (stream_->SendSlice(currentClock().nowMicros() + SliceMicros)) {
    case PictureStream::Progress::Sending:
        return;
    case PictureStream::Progress::Refused:
        io_.memo(sendFailed);
        break;
    case PictureStream::Progress::Done:
        break;
    }
    Finish();
}

void PictureWriter::Stop()
{
    if (busy())
        Finish();
}

// SendSlice calls this only after the stream's own SendSlice has returned, so the stream is not
// destroyed while it is running.
void PictureWriter::Finish()
{
    timer_.stop();
    stream_.reset();
    for (QWidget* w : switchedOff_)
        w->setEnabled(true);
    switchedOff_.clear();
}

} // namespace ondrel::rendaxtest
