/*
 * Supplies the shared register model with this tuner's power-on bytes and calibration bits, and
 * works out the tuned frequency from the current registers.
 */
#include "tuner_stv6110.h"

#include "tuner_timing.h"

namespace ondrel::sim {

namespace {
TunerRegisterModel::Options stv6110Options()
{
    TunerRegisterModel::Options o;
    o.powerOn = {0x5F, 0x18, 0xE7, 0x7F, 0x00, 0x01, 0x84, 0x1F};
    o.calibrations = {{5, 0x04, VcoCalibrationMicros}, {5, 0x02, LowPassCalibrationMicros}};
    return o;
}
} // namespace

Stv6110Model::Stv6110Model(Time& time)
    : TunerRegisterModel(time, stv6110Options())
{
}

double Stv6110Model::frequencyKhz(int)
{
    const std::vector<uint8_t> r = registers();
    // Registers 2 and 3 at 0xE7 and 0x7F give N = 4071 and both shifts 2: 16000 x 4071 / 4 / 4 =
    // 4,071,000 kHz.
    const double n = ((r[3] & 0x0F) << 8) | r[2];
    const int referenceShift = (r[3] >> 6) + 1;
    const int outputShift = ((r[3] >> 4) & 1) + 1;
    return 16000.0 * n / (1 << referenceShift) / (1 << outputShift);
}

} // namespace ondrel::sim
