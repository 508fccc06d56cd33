/*
 * Hands out the generated tables and plays them to a chip through the caller's writer, one
 * transaction at a time or in runs. The run form first replays the sequence through the
 * single-write form into a list, so overrides are applied in one place, then cuts that list at the
 * registers that act when written. Both forms stop at the first failure. The Init functions use
 * the plain sequences; a variant is written by passing its overrides to WriteRegisterSequence.
 */
#include "hardware/regmaps/init_sequences.h"

#include "hardware/regmaps/generated/stv0903_tables.h"
#include "hardware/regmaps/register_effects.h"
#include "hardware/regmaps/register_maps.h"
#include "hardware/regmaps/generated/stv0910_tables.h"
#include "hardware/regmaps/generated/stv0913_tables.h"

#include <algorithm>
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
    // Calling an empty std::function throws, so a missing writer is turned into a plain failure
    // first.
    if (!write)
        return false;
    for (const RegisterWrite& w : sequence) {
        // The override lists are a handful of entries: a scan per write costs nothing next to the I2C.
        uint8_t value = w.value;
        bool written = true;
        // The scan does not stop at a match, so the later of two entries for one address wins. An
        // override for an address outside the sequence has no effect.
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
                           uint8_t address, std::span<const RegisterMapEntry> map,
                           std::span<const RegisterOverride> overrides)
{
    // Tested here because the collecting pass below uses a writer of its own and would not notice.
    if (!write)
        return false;
    // The writes as the sequence makes them...
    std::vector<RegisterWrite> writes;
    writes.reserve(sequence.size());
    (void)WriteRegisterSequence(
        sequence,
        [&writes](uint8_t, uint16_t reg, uint8_t value) {
            // Nothing reaches the chip yet, and this writer cannot fail, so the result is dropped.
            // Registers left out by an override are not recorded and cannot split a run.
            writes.push_back({reg, value});
            return true;
        },
        address, overrides);
    // ...handed over in runs: the registers that only store their values together, each one that acts on
    // the chip when written on its own, so that it takes effect after every write before it and before any
    // after it.
    const std::vector<uint16_t> acting = RegistersActingWhenWritten(map);
    const auto acts = [&](const RegisterWrite& w) { return std::binary_search(acting.begin(), acting.end(), w.address); };
    for (auto first = writes.begin(); first != writes.end();) {
        // With X acting, the writes a b X c go out as [a b], [X], [c]. A run is never empty: when
        // the first write does not act, find_if stops at the one after it or later, so the loop
        // moves on.
        const auto end = acts(*first) ? first + 1 : std::find_if(first, writes.end(), acts);
        const std::span<const RegisterWrite> run(first, end);
        // A short count means a write in the run failed, and the later runs are not sent.
        if (write(address, run) != run.size())
            return false;
        first = end;
    }
    return true;
}

bool InitStv0903Registers(const DemodRegisterRunWriter& write, uint8_t address)
{
    // The map must belong to the same chip as the sequence, because its addresses decide where
    // runs are cut.
    return WriteRegisterSequence(Stv0903InitSequence(), write, address, Stv0903RegisterMap());
}

bool InitStv0913Registers(const DemodRegisterRunWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0913InitSequence(), write, address, Stv0913RegisterMap());
}

bool InitStv0910Registers(const DemodRegisterRunWriter& write, uint8_t address)
{
    return WriteRegisterSequence(Stv0910InitSequence(), write, address, Stv0910RegisterMap());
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
