/*
 * Moves the four registers of an STVVGLNA to and from the chip and turns its reported gain code
 * into decibels. Reads go through the demodulator at 0xD2, writes through the one found at start,
 * and each sequence stops at its first failed step.
 */
#include "stvvglna.h"

#include "hardware/tuners/tuner_tables.h"

namespace ondrel::hw {

namespace {
constexpr uint8_t reportGain = 0x20; // register 1: put the gain code into bits 0 to 4
constexpr uint32_t reportWaitMs = 5;

bool Read(const TunerBus& bus, uint8_t address, uint8_t reg, uint8_t& value)
{
    return ReadTuner(bus, TunerRead::ViaD2, address, reg, value);
}
} // namespace

bool ReadStvvglnaRegisters(const TunerBus& bus, uint8_t address, std::array<uint8_t, 4>& registers)
{
    // A failed request or wait is a failure too: the register 1 read before it predates the request.
    return Read(bus, address, 0, registers[0]) && Read(bus, address, 1, registers[1])
        && WriteTuner(bus, address, 1, static_cast<uint8_t>(registers[1] | reportGain)) && WaitMs(reportWaitMs)
        && Read(bus, address, 1, registers[1]) && Read(bus, address, 2, registers[2])
        && Read(bus, address, 3, registers[3]);
}

bool ReadStvvglnaGain(const TunerBus& bus, uint8_t address, double& db)
{
    uint8_t reg1 = 0;
    uint8_t reg3 = 0;
    // The request keeps register 1 except for bit 6, which 0xBF clears; the gain code is read
    // last, after the wait.
    if (!Read(bus, address, 1, reg1) || !WriteTuner(bus, address, 1, static_cast<uint8_t>((reg1 & 0xBF) | reportGain))
        || !WaitMs(reportWaitMs) || !Read(bus, address, 3, reg3) || !Read(bus, address, 1, reg1))
        return false;
    // The masks keep both indexes inside the 32 by 4 table: reg1 0x25 and reg3 0x0E pick row 5,
    // column 2, where an entry of 1250 would give 12.5 dB.
    db = StvvglnaGainTable[reg1 & 0x1F][reg3 & 0x03] / 100.0;
    return true;
}

bool WriteStvvglnaRegisters(const TunerBus& bus, uint8_t address, const std::array<uint8_t, 4>& registers)
{
    const uint32_t pauseMs = bus.i2c.engine().profile().lnaWritePauseMs;
    for (uint8_t reg = 0; reg < registers.size(); ++reg)
        if (!WriteTuner(bus, address, reg, registers[reg]) || !WaitMs(pauseMs))
            return false;
    return WaitMs(10);
}

} // namespace ondrel::hw
