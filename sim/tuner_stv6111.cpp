/*
 * Supplies the shared register model with this tuner's power-on bytes and calibration bits, and
 * works out the frequency from the registers and the reference given at construction.
 */
#include "tuner_stv6111.h"

#include "tuner_timing.h"

namespace ondrel::sim {

namespace {
TunerRegisterModel::Options stv6111Options()
{
    TunerRegisterModel::Options o;
    o.powerOn = {0x08, 0x41, 0x8F, 0x82, 0x39, 0x01, 0x00, 0x43, 0x02, 0xB1, 0x11};
    o.calibrations = {{9, 0x04, VcoCalibrationMicros}, {9, 0x08, LowPassCalibrationMicros}};
    return o;
}
} // namespace

Stv6111Model::Stv6111Model(Time& time, uint32_t referenceKhz)
    : TunerRegisterModel(time, stv6111Options())
    , referenceKhz_(referenceKhz)
{
}

double Stv6111Model::frequencyKhz(int)
{
    const std::vector<uint8_t> r = registers();
    // Registers 3 to 7 at 0x82, 0x39, 0x01, 0x00, 0x43 give P = 4, N = 313 and F = 98304 (0.375):
    // 1,253,500 kHz from a 16000 kHz reference.
    const double p = (r[3] & 0x80) ? 4 : 2;
    const double n = r[4] | ((r[5] & 1) << 8);
    const double f = (r[5] >> 1) | (r[6] << 7) | ((r[7] & 7) << 15);
    return referenceKhz_ * (n + f / 262144.0) / p;
}

} // namespace ondrel::sim
