#pragma once
// The demodulators' initial register sequences: a complete register image written after the front end
// has been detected, so that the chip starts from a known state whatever it held before. Each routine
// sends one write transaction per entry, in order, and stops at the first failed write (every register
// before it written, none after it); nothing is read back and nothing is waited for between writes.
#include "hardware/regmaps/register_tables.h"

#include <cstdint>
#include <functional>
#include <span>

namespace ondrel::hw {

// One register write transaction to the demodulator at `i2cAddress`; true when it succeeded.
using DemodRegisterWriter = std::function<bool(uint8_t i2cAddress, uint16_t reg, uint8_t value)>;
// A run of write transactions to the demodulator at `i2cAddress`, in order, stopping at the first that
// fails; returns how many succeeded. Its writes may share USB writes (see MpsseI2c::WriteDemodRegisters):
// a run holds registers that only store their values, or one register alone.
using DemodRegisterRunWriter = std::function<size_t(uint8_t i2cAddress, std::span<const RegisterWrite> writes)>;

// `address` is the demodulator's I2C address. False after the first failed write (or without a writer).
bool InitStv0903Registers(const DemodRegisterWriter& write, uint8_t address);
bool InitStv0913Registers(const DemodRegisterWriter& write, uint8_t address);
bool InitStv0910Registers(const DemodRegisterWriter& write, uint8_t address);
// The same, the sequence handed over in runs: each register that acts on the chip when written alone, the
// ones between them together (register_effects.h).
bool InitStv0903Registers(const DemodRegisterRunWriter& write, uint8_t address);
bool InitStv0913Registers(const DemodRegisterRunWriter& write, uint8_t address);
bool InitStv0910Registers(const DemodRegisterRunWriter& write, uint8_t address);

// The sequences themselves: 274, 273 and 643 writes.
std::span<const RegisterWrite> Stv0903InitSequence();
std::span<const RegisterWrite> Stv0913InitSequence();
std::span<const RegisterWrite> Stv0910InitSequence();

// The hardware test bench's variants of the three sequences (data/<chip>.bench.overrides).
std::span<const RegisterOverride> Stv0903BenchOverrides();
std::span<const RegisterOverride> Stv0913BenchOverrides();
std::span<const RegisterOverride> Stv0910BenchOverrides();

// The checker's variants (data/<chip>.checker.overrides): the timing-lock rise threshold 0x18.
std::span<const RegisterOverride> Stv0903CheckerOverrides();
std::span<const RegisterOverride> Stv0913CheckerOverrides();
std::span<const RegisterOverride> Stv0910CheckerOverrides();

// Writes `sequence` in order while every write succeeds. A register named in `overrides` is written with
// the override's value in its place in the sequence, or left out.
bool WriteRegisterSequence(std::span<const RegisterWrite> sequence, const DemodRegisterWriter& write,
                           uint8_t address, std::span<const RegisterOverride> overrides = {});
// The run form splits the sequence at the registers of `map` that act when written.
bool WriteRegisterSequence(std::span<const RegisterWrite> sequence, const DemodRegisterRunWriter& write,
                           uint8_t address, std::span<const RegisterMapEntry> map,
                           std::span<const RegisterOverride> overrides = {});

} // namespace ondrel::hw
