/*
 * Drives one tuner over a register bus: loads defaults, tunes it, and reads or sets its low-pass
 * bandwidth and baseband gain. Tuning plans the dividers first, writes them and only then starts
 * the VCO calibration, so that the calibration runs on the new dividers. A bandwidth change
 * follows the same write-then-calibrate order with another bit of register 5. The functions keep
 * nothing between calls, so a change to part of a register starts with a read of it.
 */
#include "stv6110.h"

#include "hardware/tuners/stv6110_tuning.h"
#include "hardware/tuners/tuner_arithmetic.h"
#include "hardware/tuners/tuner_tables.h"

namespace ondrel::hw {

namespace {
constexpr uint8_t calibrationRegister = 5;
constexpr uint8_t vcoCalibration = 0x04;
constexpr uint8_t lowPassCalibration = 0x02;
constexpr size_t writtenDefaults = 5;
constexpr uint32_t frequencyUnread = 99999;

bool Read(const TunerBus& bus, uint8_t address, uint8_t reg, uint8_t& value)
{
    return ReadTuner(bus, TunerRead::OpenAtD0, address, reg, value);
}

// A failed read skips the write, so a register is not overwritten from a value that never arrived.
template <typename Change>
bool Update(const TunerBus& bus, uint8_t address, uint8_t reg, Change&& change)
{
    uint8_t value = 0;
    return Read(bus, address, reg, value) && WriteTuner(bus, address, reg, change(value));
}
} // namespace

bool InitStv6110(const TunerBus& bus, uint8_t address)
{
    // Ends before register 5, whose bits start the calibrations.
    for (uint8_t reg = 0; reg < writtenDefaults; ++reg)
        if (!WriteTuner(bus, address, reg, Stv6110Defaults[reg]) || !WaitMs(1))
            return false;
    return WaitMs(10);
}

bool ReadStv6110Registers(const TunerBus& bus, uint8_t address, std::array<uint8_t, 8>& registers)
{
    for (uint8_t reg = 0; reg < registers.size(); ++reg)
        if (!Read(bus, address, reg, registers[reg]))
            return false;
    return true;
}

bool TuneStv6110(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz)
{
    setKhz = 0;
    const Stv6110Tuning t = PlanStv6110(frequencyKhz);
    // Clearing bits 6 and 7 of register 1 leaves the gain code in its bits 0 to 3 untouched.
    if (!WriteTuner(bus, address, 0, 0x07)
        || !Update(bus, address, 1, [](uint8_t v) { return static_cast<uint8_t>(v & 0x3F); }))
        return false;
    uint8_t value = 0;
    // The value read from register 3 is not merged into the write: Stv6110Reg3 supplies all eight
    // bits.
    if (!Read(bus, address, 3, value) || !WriteTuner(bus, address, 3, Stv6110Reg3(t))
        || !WriteTuner(bus, address, 2, Stv6110Reg2(t)))
        return false;
    if (!Update(bus, address, calibrationRegister, [](uint8_t v) { return static_cast<uint8_t>(v | vcoCalibration); })
        || !PollUntilClear(bus, TunerRead::OpenAtD0, address, calibrationRegister, vcoCalibration, 10, 2)
        || !WaitMs(10))
        return false;
    // The dividers are read once more, as a check that the tuner still answers.
    if (!Read(bus, address, 2, value) || !Read(bus, address, 3, value))
        return false;
    setKhz = t.setKhz;
    return true;
}

bool ReadStv6110Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz)
{
    khz = frequencyUnread;
    uint8_t reg2 = 0;
    uint8_t reg3 = 0;
    if (!Read(bus, address, 2, reg2) || !Read(bus, address, 3, reg3))
        return false;
    khz = Stv6110FrequencyKhz(reg2, reg3);
    return true;
}

// On failure `mhz` keeps the caller's value; there is no marker such as the 99999 of the
// frequency.
bool ReadStv6110Bandwidth(const TunerBus& bus, uint8_t address, int& mhz)
{
    uint8_t reg4 = 0;
    if (!Read(bus, address, 4, reg4))
        return false;
    mhz = LowPassMhz(reg4 & 0x1F);
    return true;
}

bool WriteStv6110Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz)
{
    const uint8_t code = LowPassCode(mhz);
    // The mask 0xA0 clears bit 6 together with the code in bits 0 to 4. Bit 6 is set again only
    // once the calibration has finished, and `setMhz` changes only if that last write succeeds
    // too.
    const bool ok = Update(bus, address, 4, [&](uint8_t v) { return static_cast<uint8_t>((v & 0xA0) | code); })
        && Update(
            bus, address, calibrationRegister, [](uint8_t v) { return static_cast<uint8_t>(v | lowPassCalibration); })
        && PollUntilClear(bus, TunerRead::OpenAtD0, address, calibrationRegister, lowPassCalibration, 10, 1)
        && WaitMs(10) && Update(bus, address, 4, [](uint8_t v) { return static_cast<uint8_t>(v | 0x40); });
    if (ok)
        setMhz = LowPassMhz(code);
    return ok;
}

bool ReadStv6110BasebandGain(const TunerBus& bus, uint8_t address, int& db)
{
    uint8_t reg1 = 0;
    if (!Read(bus, address, 1, reg1))
        return false;
    db = (reg1 & 0x0F) * 2;
    return true;
}

bool WriteStv6110BasebandGain(const TunerBus& bus, uint8_t address, int db, int& setDb)
{
    const uint8_t code = BasebandGainCode(db);
    // Bits 4 to 7 pass through. The gain reported is that of the code written, not the request:
    // code 5 gives 10 dB.
    if (!Update(bus, address, 1, [&](uint8_t v) { return static_cast<uint8_t>((v & 0xF0) | code); }))
        return false;
    setDb = code * 2;
    return true;
}

} // namespace ondrel::hw
