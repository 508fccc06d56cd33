/*
 * Programs the tuner and reads its settings back. The read routines fetch the whole register block
 * and decode the field they need; tuning and the gain write fetch it first because they reuse
 * parts of it, while the bandwidth write builds its register outright. The arithmetic comes from
 * the tuning and tuner helper headers, and the code here adds the write order and the waits.
 * Values handed back after a write are computed from the codes sent, not read from the chip.
 */
#include "stb6100.h"

#include "hardware/tuners/stb6100_tuning.h"
#include "hardware/tuners/tuner_arithmetic.h"
#include "hardware/tuners/tuner_tables.h"

#include <initializer_list>
#include <utility>

namespace ondrel::hw {

namespace {
constexpr uint8_t demodAtD4 = 0xD4;
constexpr uint32_t frequencyUnread = 99999;

bool Write(const TunerBus& bus, uint8_t address, uint8_t reg, uint8_t value)
{
    return WriteTuner(bus, demodAtD4, address, reg, value);
}

bool WriteAll(const TunerBus& bus, uint8_t address, std::initializer_list<std::pair<uint8_t, uint8_t>> writes)
{
    // The list order is the order of the writes, and a register may appear twice. Writes made
    // before a failure are not undone.
    for (const auto& [reg, value] : writes)
        if (!Write(bus, address, reg, value))
            return false;
    return true;
}
} // namespace

bool InitStb6100(const TunerBus& bus, uint8_t address)
{
    // Register 0 is not written, so register 1 takes entry 0 of the table.
    for (uint8_t reg = 1; reg <= Stb6100Defaults.size(); ++reg)
        if (!Write(bus, address, reg, Stb6100Defaults[reg - 1]))
            return false;
    return true;
}

bool ReadStb6100Registers(const TunerBus& bus, uint8_t address, std::array<uint8_t, 12>& registers)
{
    return bus.i2c.ReadStb6100Block(address, registers);
}

bool TuneStb6100(const TunerBus& bus, uint8_t address, uint32_t frequencyKhz, uint32_t& setKhz)
{
    const Stb6100Tuning t = PlanStb6100(frequencyKhz);
    std::array<uint8_t, 12> block{};
    if (!ReadStb6100Registers(bus, address, block))
        return false;
    const uint8_t reg1 = Stb6100Reg1(block[1], t);
    const uint8_t reg2 = static_cast<uint8_t>(t.n);
    const uint8_t reg3 = static_cast<uint8_t>(t.fraction & 0xFF);
    const uint8_t reg4 = Stb6100Reg4(block[4], t);
    // The dividers are loaded with the VCO held, then again once it runs in its band.
    const bool ok = WriteAll(bus, address,
                        {{10, 0xEB}, {7, 0xDC}, {1, static_cast<uint8_t>(reg1 | 0xE0)}, {9, 0x4D}, {2, reg2}, {3, reg3},
                            {4, reg4}, {5, block[5]}, {6, block[6]}, {8, 0x8F}, {11, 0xDE}, {10, 0xFB},
                            {1, static_cast<uint8_t>((reg1 | 0xE0) & 0x9F)}})
        && WaitMs(10)
        && WriteAll(bus, address,
            {{1, static_cast<uint8_t>((reg1 & 0x1F) | 0x60)}, {2, reg2}, {3, reg3}, {4, reg4}, {5, block[5]},
                {6, block[6]}, {8, 0x8F}, {11, 0xDE}, {9, 0x0D}})
        && WaitMs(10);
    if (ok)
        setKhz = t.setKhz;
    return ok;
}

bool ReadStb6100Frequency(const TunerBus& bus, uint8_t address, uint32_t& khz)
{
    khz = frequencyUnread;
    std::array<uint8_t, 12> block{};
    if (!ReadStb6100Registers(bus, address, block))
        return false;
    khz = Stb6100FrequencyKhz(block);
    return true;
}

bool ReadStb6100Bandwidth(const TunerBus& bus, uint8_t address, int& mhz)
{
    std::array<uint8_t, 12> block{};
    if (!ReadStb6100Registers(bus, address, block))
        return false;
    // The mask drops the 0xC0 that WriteStb6100Bandwidth sets in this register.
    mhz = LowPassMhz(block[6] & 0x1F);
    return true;
}

bool WriteStb6100Bandwidth(const TunerBus& bus, uint8_t address, int mhz, int& setMhz)
{
    const uint8_t code = LowPassCode(mhz);
    // The chain keeps the order: register 9 is at 0x4D while the code changes and gets 0x0D only
    // after the wait.
    const bool ok = Write(bus, address, 9, 0x4D) && Write(bus, address, 6, static_cast<uint8_t>(code | 0xC0))
        && WaitMs(10) && Write(bus, address, 9, 0x0D);
    if (ok)
        setMhz = LowPassMhz(code);
    return ok;
}

bool ReadStb6100BasebandGain(const TunerBus& bus, uint8_t address, int& db, bool& highBitsSet)
{
    std::array<uint8_t, 12> block{};
    if (!ReadStb6100Registers(bus, address, block))
        return false;
    db = Stb6100BasebandGainDb(block[5] & 0x0F);
    // A value of 0x2A is 42, so the flag is set while the gain comes from code 0x0A.
    highBitsSet = block[5] >= 32;
    return true;
}

bool WriteStb6100BasebandGain(const TunerBus& bus, uint8_t address, int db, int& setDb)
{
    const uint8_t code = Stb6100BasebandGainCode(db);
    std::array<uint8_t, 12> block{};
    // Bits 4 and 5 are kept and bits 6 and 7 cleared: 0x6A with code 3 is written as 0x23.
    if (!ReadStb6100Registers(bus, address, block)
        || !Write(bus, address, 5, static_cast<uint8_t>((block[5] & 0x30) | code)))
        return false;
    setDb = Stb6100BasebandGainDb(code);
    return true;
}

} // namespace ondrel::hw
