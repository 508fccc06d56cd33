/*
 * Tells whether a chip answers behind a module's repeater by looking for a register that reads as
 * something other than 0xFF. The module kind picks the read form, and the value found is handed
 * back unchanged.
 */
#include "tuner_probe.h"

#include <array>

namespace ondrel::hw {

namespace {
constexpr uint8_t nothing = 0xFF;
constexpr uint8_t probedRegisters = 4;

uint8_t ProbeRegisters(const TunerBus& bus, TunerRead form, uint8_t address)
{
    for (uint8_t reg = 0; reg < probedRegisters; ++reg) {
        uint8_t value = nothing;
        // A failed read does not end the probe: it counts like 0xFF and the next register is
        // tried.
        if (ReadTuner(bus, form, address, reg, value) && value != nothing)
            return value;
    }
    return nothing;
}
} // namespace

uint8_t ProbeTuner(const TunerBus& bus, uint8_t nimKind, uint8_t address)
{
    switch (nimKind) {
    case 0:
    case 1:
    case 2:
    case 4:
        return ProbeRegisters(bus, TunerRead::OpenAtD0, address);
    case 5:
    case 6:
        return ProbeRegisters(bus, TunerRead::ViaD2, address);
    case 7:
        return ProbeRegisters(bus, TunerRead::ViaDemod, address);
    case 3: {
        std::array<uint8_t, 12> block{};
        // One block transfer replaces the register loop, so a failure here ends the probe at once.
        if (!bus.i2c.ReadStb6100Block(address, block))
            return nothing;
        for (uint8_t reg = 0; reg < probedRegisters; ++reg)
            if (block[reg] != nothing)
                return block[reg];
        return nothing;
    }
    default:
        return nothing;
    }
}

uint8_t ProbeLna(const TunerBus& bus, uint8_t nimKind, uint8_t address)
{
    if (nimKind != 5 && nimKind != 6)
        return nothing;
    return ProbeRegisters(bus, TunerRead::ViaD2, address);
}

} // namespace ondrel::hw
