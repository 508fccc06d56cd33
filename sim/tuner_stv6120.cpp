/*
 * Supplies the shared register model with the power-on bytes and calibration bits of both tuners,
 * and works out the frequency of either one.
 */
#include "tuner_stv6120.h"

#include "tuner_timing.h"

namespace ondrel::sim {

namespace {
TunerRegisterModel::Options stv6120Options()
{
    TunerRegisterModel::Options o;
    o.powerOn = {0x75, 0x50, 0xCE, 0x54, 0x55, 0x0D, 0x32, 0x44, 0x08, 0xF4, 0x1A, 0x33, 0xCE, 0x54, 0x55, 0x0D, 0x32,
        0x44, 0x08, 0x00, 0x00, 0x8C, 0x00, 0x00, 0x8C};
    for (uint8_t reg : {uint8_t{8}, uint8_t{18}}) {
        o.calibrations.push_back({reg, 0x04, VcoCalibrationMicros});
        o.calibrations.push_back({reg, 0x02, LowPassCalibrationMicros});
    }
    return o;
}
} // namespace

Stv6120Model::Stv6120Model(Time& time)
    : TunerRegisterModel(time, stv6120Options())
{
}

double Stv6120Model::frequencyKhz(int tuner)
{
    const std::vector<uint8_t> r = registers();
    // Tuner 2's registers lie ten above tuner 1's; an index other than 1 reads tuner 1.
    const size_t base = tuner == 1 ? 10 : 0;
    const double n = r[base + 2] | ((r[base + 3] & 1) << 8);
    const double f = (r[base + 3] >> 1) | (r[base + 4] << 7) | ((r[base + 5] & 7) << 15);
    // Register 6 at 0x32 has 1 in bits 5-6, so P = 4; with N = 206 and F = 174762 that is about
    // 775,000 kHz.
    const double p = 2 << ((r[base + 6] >> 5) & 3);
    return 15000.0 * (n + f / 262144.0) / p;
}

} // namespace ondrel::sim
