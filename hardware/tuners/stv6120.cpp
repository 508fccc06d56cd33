/*
 * Drives the first half of a dual tuner and can read back the frequency of either half. Tuning
 * writes the output divider, then N, F and the charge pump, then the VCO band, and starts the
 * calibration last, when all the values it depends on are in place. Registers 1 and 6 are shared
 * between functions: gain and switches in one, bandwidth and output divider in the other. Each
 * writer therefore reads the register and replaces only its own bits.
 */
#include "stv6120.h"

#include "hardware/tuners/stv6120_tuning.h"
#include "hardware/tuners/tuner_arithmetic.h"
#include "hardware/tuners/tuner_tables.h"

namespace ondrel::hw {

namespace {
constexpr uint8_t demodAtD2 = 0xD2;
constexpr uint8_t calibrationRegister = 8; // tuner 2: 18
constexpr uint8_t vcoCalibration = 0x04;
constexpr uint8_t lowPassCalibration = 0x02;
constexpr uint32_t frequencyUnread = 99999;

bool Read(const TunerBus& bus, uint8_t address, uint8_t reg, uint8_t& value)
{
    return ReadTuner(bus, TunerRead::ViaD2, address, reg, value);
}

// Read, change, write back through the demodulator found at start.
template <typename Change>
bool Update(const TunerBus& bus, uint8_t address, uint8_t reg, Change&& change)
{
    uint8_t value = 0;
    return Read(bus, address, reg, value) && WriteTuner(bus, address, reg, change(value));
}

// Works for both tuners because their register blocks have the same layout: starting at 2 or 12,
// the five bytes end at 6 or 16 and the calibration register follows at 8 or 18.
bool ReadFrequency(const TunerBus& bus, uint8_t address, uint8_t firstRegister, uint32_t& khz)
{
    khz = frequencyUnread;
    std::array<uint8_t, 5> regs{};
    for (uint8_t i = 0; i < regs.size(); ++i)
        if (!Read(bus, address, static_cast<uint8_t>(firstRegister + i), regs[i]))
            return false;
    khz = Stv6120FrequencyKhz(regs);
    uint8_t calibration = 0;
    // `khz` is already decoded here, so a failure of this last read returns false with a real
    // frequency in `khz`, not 99999.
    return Read(bus, address, static_cast<uint8_t>(firstRegister + 6), calibration);
}
} // namespace

bool InitStv6120(const TunerBus& bus, uint8_t address)
{
    for (uint8_t reg = 0; reg < Stv6120Defaults.size(); ++reg)
        if (!WriteTuner(bus, address, reg, Stv6120Defaults[reg]) || !WaitMs(1))
            return false;
    return WaitMs(10);
}

bool ReadStv6120Registers(const TunerBus& bus, std::array<uint8_t, 25>& registers)
{
    if (!WaitMs(10))
        return false;
    bool ok = true;
    // A failed read only latches `ok`; the loop goes on waiting, so a complete run takes 26 waits
    // of 10 ms. A failed wait ends it at once.
    for (uint8_t reg = 0; reg < registers.size(); ++reg) {
        ok = ok && Read(bus, Stv6120Address, reg, registers[reg]);
        if (!WaitMs(10))
            return false;
    }
    return ok;
}

// `setKhz` is assigned only after the calibration has finished, so on failure the caller's value
// stays.
bool TuneStv6120(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz)
{
    const Stv6120Tuning t = PlanStv6120(frequencyKhz);
    // The dividers go to the tuner at 0xC0 through the demodulator at 0xD2.
    auto writeDivider = [&](uint8_t reg, uint8_t value) {
        return WriteTuner(bus, demodAtD2, Stv6120Address, reg, value) && WaitMs(1);
    };
    uint8_t reg6 = 0;
    // Register 6 also holds the bandwidth code, so it is read and only the output divider bits are
    // replaced.
    if (!Read(bus, Stv6120Address, 6, reg6) || !WaitMs(1) || !writeDivider(6, Stv6120Reg6(reg6, t)))
        return false;

    // Register 5 shares its byte with bits 3 and 7, which DividerRegisters must carry over;
    // registers 2 to 4 are replaced whole and need no read.
    uint8_t reg5 = 0;
    if (!Read(bus, Stv6120Address, 5, reg5) || !WaitMs(1))
        return false;
    const std::array<uint8_t, 4> dividers = Stv6120DividerRegisters(t, reg5);
    // Entry i goes to register 2 + i, so the low byte of N is written first and the charge pump
    // last.
    for (uint8_t i = 0; i < dividers.size(); ++i)
        if (!writeDivider(static_cast<uint8_t>(2 + i), dividers[i]))
            return false;

    uint8_t reg7 = 0;
    if (!Read(bus, Stv6120Address, 7, reg7) || !WaitMs(1) || !WriteTuner(bus, address, 7, Stv6120Reg7(reg7, t)))
        return false;

    uint8_t reg8 = 0;
    // The other bits of register 8, among them the low-pass calibration bit, are written back as
    // read.
    if (!Read(bus, Stv6120Address, calibrationRegister, reg8)
        || !WriteTuner(bus, demodAtD2, Stv6120Address, calibrationRegister, reg8 | vcoCalibration)
        || !PollUntilClear(bus, TunerRead::ViaD2, Stv6120Address, calibrationRegister, vcoCalibration, 10, 1)
        || !WaitMs(10))
        return false;
    setKhz = t.setKhz;
    return true;
}

bool ReadStv6120Tuner1Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz)
{
    return ReadFrequency(bus, address, 2, khz);
}

bool ReadStv6120Tuner2Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz)
{
    return ReadFrequency(bus, address, 12, khz);
}

bool ReadStv6120Bandwidth(const TunerBus& bus, uint8_t address, int& mhz)
{
    uint8_t reg6 = 0;
    if (!Read(bus, address, 6, reg6))
        return false;
    mhz = LowPassMhz(reg6 & 0x1F);
    return true;
}

bool WriteStv6120Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz)
{
    const uint8_t code = LowPassCode(mhz);
    // The mask 0xE0 keeps the output divider code in bits 5 and 6; losing it would change the
    // tuned frequency. Bit 7 is set only after the filter calibration has finished, and `setMhz`
    // changes only if every step succeeded.
    const bool ok = Update(bus, address, 6, [&](uint8_t v) { return static_cast<uint8_t>((v & 0xE0) | code); })
        && Update(
            bus, address, calibrationRegister, [](uint8_t v) { return static_cast<uint8_t>(v | lowPassCalibration); })
        && PollUntilClear(bus, TunerRead::ViaD2, address, calibrationRegister, lowPassCalibration, 10, 1) && WaitMs(10)
        && Update(bus, address, 6, [](uint8_t v) { return static_cast<uint8_t>(v | 0x80); });
    if (ok)
        setMhz = LowPassMhz(code);
    return ok;
}

bool ReadStv6120BasebandGain(const TunerBus& bus, uint8_t address, int& db)
{
    uint8_t reg1 = 0;
    if (!Read(bus, address, 1, reg1))
        return false;
    db = (reg1 & 0x0F) * 2;
    return true;
}

bool WriteStv6120BasebandGain(const TunerBus& bus, uint8_t address, int db, int& setDb)
{
    const uint8_t code = BasebandGainCode(db);
    // The upper four bits are kept because bits 5 and 6 hold the switches that
    // WriteStv6120LnaAndPath sets.
    if (!Update(bus, address, 1, [&](uint8_t v) { return static_cast<uint8_t>((v & 0xF0) | code); }))
        return false;
    setDb = code * 2;
    return true;
}

bool WriteStv6120LnaAndPath(const TunerBus& bus, uint8_t address, bool a, bool b, bool c, bool d)
{
    uint8_t reg1 = 0;
    // The mask 0x9F clears just bits 5 and 6, so the gain code in bits 0 to 3 survives. Register 1
    // stays changed if the steps for register 11 then fail.
    if (!Read(bus, Stv6120Address, 1, reg1)
        || !WriteTuner(bus, address, 1, static_cast<uint8_t>((reg1 & 0x9F) | (a ? 0x20 : 0) | (b ? 0x40 : 0))))
        return false;
    uint8_t reg11 = 0;
    // The bit order is the reverse of register 1: the first flag, c, takes bit 6 and d takes bit
    // 5. With c set and d clear, 0xFF becomes 0xDF.
    return Read(bus, Stv6120Address, 11, reg11)
        && WriteTuner(bus, address, 11, static_cast<uint8_t>((reg11 & 0x9F) | (c ? 0x40 : 0) | (d ? 0x20 : 0)));
}

} // namespace ondrel::hw
