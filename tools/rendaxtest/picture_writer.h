#pragma once
// The bench window's two picture writers for the master channel's Digole display (2.4" and 2.6"). The
// picture file is read whole and closed; its 230,410 bytes then go out in slices from the event loop,
// in order, while the window's other controls are off (Quit stays on), so the window keeps repainting
// through the minutes a board takes.
#include "bench_controls.h"
#include "bench_io.h"
#include "display_tests.h"
#include "picture_stream.h"

#include "hardware/bench/d2xx_4_i2c.h"

#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace ondrel::rendaxtest {

class PictureWriter {
public:
    // The slice of the picture sent in one turn of the event loop, in program-clock time.
    static constexpr int64_t SliceMicros = 20'000;

    // `folder` holds the picture file (the working folder).
    PictureWriter(hw::D2xx4I2C& i2c, DisplayTests& displays, Form1Controls& controls, const BenchIo& io,
                  std::filesystem::path folder);

    void DigoleMaster_WritePicture24File();
    // The display set up for the 2.6" screen first; the picture follows only when it took the set-up.
    void DigoleMaster_WritePicture26File();

    // A picture is on its way.
    bool busy() const { return stream_ != nullptr; }
    // Ends a picture on its way (the window's exit); the controls come back.
    void Stop();

private:
    // The picture's bytes, read and logged; nothing (failure logged) without a whole picture.
    std::optional<std::vector<uint8_t>> ReadPicture();
    void Start(std::vector<uint8_t> bytes);
    void SendSlice();
    void Finish();

    hw::D2xx4I2C& i2c_;
    DisplayTests& displays_;
    Form1Controls& c_;
    const BenchIo& io_;
    std::filesystem::path folder_;
    QTimer timer_;
    std::unique_ptr<PictureStream> stream_;
    std::vector<QWidget*> switchedOff_;
};

} // namespace ondrel::rendaxtest
