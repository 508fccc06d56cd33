#include "hardware/regmaps/init_sequences.h"

#include "hardware/regmaps/generated/stv0903_tables.h"
#include "hardware/regmaps/generated/stv0910_tables.h"
#include "hardware/regmaps/generated/stv0913_tables.h"

#include <vector>

namespace ondrel::hw {

std::span<const RegisterWrite> Stv0903InitSequence() { return generated::kStv0903Init; }
std::span<const RegisterWrite> Stv0913InitSequence() { return generated::kStv0913Init; }
std::span<const RegisterWrite> Stv0910InitSequence() { return generated::kStv0910Init; }

std::span<const RegisterOverride> Stv0903BenchOverrides() { return generated::kStv0903BenchOverrides; }
std::span<const RegisterOverride> Stv0913BenchOverrides() { return generated::kStv0913BenchOverrides; }
std::span<const RegisterOverride> Stv0910BenchOverrides() { return generated::kStv0910BenchOverrides; }

std::span<const RegisterOverride> Stv0903CheckerOverrides() { return generated::kStv0903CheckerOverrides; }
std::span<const RegisterOverride> Stv0913CheckerOverrides() { return generated::kStv0913CheckerOverrides; }
std::span<const RegisterOverride> Stv0910CheckerOverrides() { return generated::kStv0910CheckerOverrides; }

bool WriteRegisterSequence(std::span<const RegisterWrite> sequence, const DemodRegisterWriter& write,
                           uint8_t address, std::span<const RegisterOverride> overrides)
{
    if (!write)
        return false;
    for (const RegisterWrite& w : sequence) {
        // The override lists are a handful of entries: a scan per write costs nothing next to the I2C.
        uint8_t value = w.value;
        bool written = true;
        for (const RegisterOverride& o : overrides)
            if (o.address == w.address) {
                value = o.value;
                written = o.written;
            }
        if (written && !write(address, w.address, value))
            return false;
    }
    return true;
}

bool WriteRegisterSequence(std::span<const RegisterWrite> sequence, const DemodRegisterRunWriter& write,
                           uint8_t address, std::span<const RegisterOverride> overrides)
{
    if (!write)
        return false;
    // The writes as the sequence makes them, then handed over whole.
    std::vector<RegisterWrite> writes;
    writes.reserve(sequence.size());
    (void)WriteRegisterSequence(
        sequence,
        [&writes](uint8_t, uint16_t reg, uint8_t value) {
            writes.push_back({reg, value});
            return true;
        },
        address, overrides);
    return write(address, writes) == writes.size();
}

bool InitStv0903Registers(const DemodRegisterRunWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0903InitSequence(), write, address);
}

bool InitStv0913Registers(const DemodRegisterRunWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0913InitSequence(), write, address);
}

bool InitStv0910Registers(const DemodRegisterRunWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0910InitSequence(), write, address);
}

bool InitStv0903Registers(const DemodRegisterWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0903InitSequence(), write, address);
}

bool InitStv0913Registers(const DemodRegisterWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0913InitSequence(), write, address);
}

bool InitStv0910Registers(const DemodRegisterWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0910InitSequence(), write, address);
}

} // namespace ondrel::hw
