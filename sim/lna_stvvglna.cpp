/*
 * Models the delayed gain report on top of the register model: writtenLocked() sets a due time and
 * settleLocked() fills in the code once it has passed.
 */
#include "lna_stvvglna.h"

#include "tuner_timing.h"

namespace ondrel::sim {

namespace {
constexpr uint8_t reportGain = 0x20;

TunerRegisterModel::Options stvvglnaOptions()
{
    TunerRegisterModel::Options o;
    o.powerOn = {0x20, 0x0F, 0x50, 0x20};
    return o;
}
} // namespace

StvvglnaModel::StvvglnaModel(Time& time, uint8_t gainCode)
    : TunerRegisterModel(time, stvvglnaOptions())
    , gainCode_(gainCode & 0x1F)
{
}

void StvvglnaModel::setGainCode(uint8_t code) { gainCode_.store(code & 0x1F, std::memory_order_relaxed); }

uint8_t StvvglnaModel::gainCode() { return gainCode_.load(std::memory_order_relaxed); }

void StvvglnaModel::writtenLocked(uint8_t reg, uint8_t value, int64_t now)
{
    // Another request before the report is due restarts the wait.
    if (reg == 1 && (value & reportGain))
        reportAt_ = now + LnaGainReportMicros;
}

void StvvglnaModel::settleLocked(int64_t now)
{
    if (reportAt_ < 0 || now < reportAt_)
        return;
    std::vector<uint8_t>& r = regsLocked();
    // The code is read now, not at the request: 0x20 with code 20 becomes 0x34.
    r[1] = static_cast<uint8_t>((r[1] & 0xE0) | gainCode());
    reportAt_ = -1;
}

} // namespace ondrel::sim
