/*
 * Drives a tuner whose PLL reference depends on the module it sits in. Both public tuning
 * functions run the same sequence in Tune and differ in the read form, the reference and an extra
 * write to register 0. That sequence plans the settings, writes registers 3 to 7, calibrates the
 * VCO and then decides from register 3 whether bit 7 of register 2 stays set. Bandwidth changes
 * use a different calibration bit of the same register 9.
 */
#include "stv6111.h"

#include "hardware/tuners/stv6111_tuning.h"
#include "hardware/tuners/tuner_arithmetic.h"
#include "hardware/tuners/tuner_tables.h"

namespace ondrel::hw {

namespace {
constexpr uint8_t calibrationRegister = 9;
constexpr uint8_t vcoCalibration = 0x04;
constexpr uint8_t lowPassCalibration = 0x08;
constexpr uint8_t dualModuleDemod = 0xD6;
constexpr uint32_t frequencyUnread = 99999;

// `setKhz` is assigned only at the end, so after a failure it still holds the caller's value,
// while some registers may already have changed.
bool Tune(const TunerBus& bus, TunerRead form, uint32_t referenceKhz, bool dual, uint8_t address, uint32_t frequencyKhz,
    uint32_t& setKhz)
{
    auto read = [&](uint8_t reg, uint8_t& value) { return ReadTuner(bus, form, address, reg, value); };
    auto write = [&](uint8_t reg, uint8_t value) { return WriteTuner(bus, address, reg, value); };
    const Stv6111Tuning t = PlanStv6111(frequencyKhz, referenceKhz);

    uint8_t value = 0;
    // Bits 0 and 1 survive, bit 2 is forced on, bits 3 to 6 become 15 and bit 7 is cleared: 0x81
    // becomes 0x7D.
    if (dual && !(read(0, value) && write(0, static_cast<uint8_t>((value & 0x07) | 0x04 | (15 << 3)))))
        return false;
    // Registers 3 and 7 are read first because they carry bits outside the tuning fields;
    // registers 4 to 6 are replaced whole.
    if (!read(3, value) || !write(3, Stv6111Reg3(value, t)))
        return false;
    if (!write(4, Stv6111Reg4(t)) || !write(5, Stv6111Reg5(t)) || !write(6, Stv6111Reg6(t)))
        return false;
    if (!read(7, value) || !write(7, Stv6111Reg7(value, t)))
        return false;

    // Kept apart from `value`, which the next reads overwrite, because register 2 may have to be
    // written again after the calibration.
    uint8_t reg2 = 0;
    if (!read(2, reg2) || !write(2, static_cast<uint8_t>(reg2 | 0x80)))
        return false;
    if (!read(calibrationRegister, value) || !write(calibrationRegister, static_cast<uint8_t>(value | vcoCalibration))
        || !PollUntilClear(bus, form, address, calibrationRegister, vcoCalibration, 10, 1) || !WaitMs(10))
        return false;
    if (!read(3, value))
        return false;
    // Register 3 is read afresh after the calibration. If its bit 4 is set, bit 7 of register 2 is
    // cleared again; otherwise it stays set.
    if ((value & 0x10) && !write(2, static_cast<uint8_t>(reg2 & 0x7F)))
        return false;
    if (!WaitMs(10))
        return false;
    setKhz = t.setKhz;
    return true;
}
} // namespace

bool InitStv6111(const TunerBus& bus, uint8_t address)
{
    for (uint8_t reg = 0; reg < Stv6111Defaults.size(); ++reg)
        if (!WriteTuner(bus, address, reg, Stv6111Defaults[reg]) || !WaitMs(1))
            return false;
    return WaitMs(10);
}

bool ReadStv6111Registers(const TunerBus& bus, uint8_t address, std::array<uint8_t, 11>& registers)
{
    for (uint8_t reg = 0; reg < registers.size(); ++reg)
        if (!ReadTuner(bus, TunerRead::ViaDemod, address, reg, registers[reg]))
            return false;
    return true;
}

bool TuneStv6111(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz)
{
    return Tune(bus, TunerRead::OpenAtD0, Stv6111ReferenceKhz, false, address, frequencyKhz, setKhz);
}

bool TuneDualStv6111(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz)
{
    return Tune(bus, TunerRead::ViaDemod, Stv6111DualReferenceKhz, true, address, frequencyKhz, setKhz);
}

bool ReadStv6111Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz)
{
    khz = frequencyUnread;
    std::array<uint8_t, 5> regs{};
    for (uint8_t i = 0; i < regs.size(); ++i)
        if (!ReadTuner(bus, TunerRead::ViaDemod, address, static_cast<uint8_t>(3 + i), regs[i]))
            return false;
    // The registers hold only a ratio to the reference, so this choice must match the one used for
    // tuning: N = 200 with P = 2 means 1500000 kHz at 15 MHz but 1600000 kHz at 16 MHz.
    const uint32_t reference = bus.demodAddress == dualModuleDemod ? Stv6111DualReferenceKhz : Stv6111ReferenceKhz;
    khz = Stv6111FrequencyKhz(regs, reference);
    return true;
}

bool ReadStv6111Bandwidth(const TunerBus& bus, uint8_t address, int& mhz)
{
    uint8_t reg8 = 0;
    if (!ReadTuner(bus, TunerRead::ViaDemod, address, 8, reg8))
        return false;
    // The division drops bits 0 and 1, which are not part of the code: 0x2B gives code 10, hence
    // 32 MHz.
    mhz = (reg8 / 4) * 2 + 12;
    return true;
}

bool WriteStv6111Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz)
{
    const uint8_t code = Stv6111LowPassCode(mhz);
    uint8_t value = 0;
    // The && chain fixes the order: the code must be in register 8 before the calibration starts,
    // and a failed step skips the rest. `value` is reused, so each write has to follow its own
    // read.
    const bool ok = ReadTuner(bus, TunerRead::ViaDemod, address, 8, value)
        && WriteTuner(bus, address, 8, static_cast<uint8_t>((value & 0x03) | (code << 2)))
        && ReadTuner(bus, TunerRead::ViaDemod, address, calibrationRegister, value)
        && WriteTuner(bus, address, calibrationRegister, static_cast<uint8_t>(value | lowPassCalibration))
        && PollUntilClear(bus, TunerRead::ViaDemod, address, calibrationRegister, lowPassCalibration, 10, 1)
        && WaitMs(10);
    if (ok)
        setMhz = Stv6111LowPassMhz(code);
    return ok;
}

} // namespace ondrel::hw
