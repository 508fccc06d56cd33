#include "hardware/regmaps/init_sequences.h"

#include "hardware/regmaps/generated/stv0903_tables.h"
#include "hardware/regmaps/generated/stv0910_tables.h"
#include "hardware/regmaps/generated/stv0913_tables.h"

namespace ondrel::hw {

std::span<const RegisterWrite> Stv0903InitSequence() { return generated::kStv0903Init; }
std::span<const RegisterWrite> Stv0913InitSequence() { return generated::kStv0913Init; }
std::span<const RegisterWrite> Stv0910InitSequence() { return generated::kStv0910Init; }

bool WriteRegisterSequence(std::span<const RegisterWrite> sequence, const DemodRegisterWriter& write,
                           uint8_t address)
{
    if (!write)
        return false;
    for (const RegisterWrite& w : sequence)
        if (!write(address, w.address, w.value))
            return false;
    return true;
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
