/*
 * Describes the STB6100 as a register image and computes its frequency from the current registers,
 * so tuning needs no state of its own.
 */
#include "tuner_stb6100.h"

namespace ondrel::sim {

namespace {
TunerRegisterModel::Options stb6100Options()
{
    TunerRegisterModel::Options o;
    o.powerOn = {0x01, 0xE1, 0x5E, 0x26, 0x38, 0x3E, 0xC0, 0xDC, 0x8F, 0x0D, 0xEB, 0xDE};
    o.readOnly = {0};
    o.readsFromZero = true;
    return o;
}
} // namespace

Stb6100Model::Stb6100Model(Time& time)
    : TunerRegisterModel(time, stb6100Options())
{
}

double Stb6100Model::frequencyKhz(int)
{
    const std::vector<uint8_t> r = registers();
    const double n = r[2];
    const double f = ((r[4] & 3) << 8) | r[3];
    const int prescaler = (r[4] >> 2) & 1;
    const int outputDivider = (r[1] >> 4) & 1;
    // The power-on image gives n = 94, f = 38 and both divider bits 0: 27000 * (94 + 38/512) / 2,
    // about 1270002 kHz.
    return 27000.0 * (n + f / 512.0) * (1 << prescaler) / (2 << outputDivider);
}

} // namespace ondrel::sim
