#pragma once
// The demodulator as the register routines see it: its I2C address, the offset that turns a path-1
// register address into the register of the path in use, the clock bookkeeping of both chip families,
// and the register access every routine goes through (one complete, retried I2C transaction each).
//
// The STV0903 and STV0913 have one demodulation path whose registers sit at the path-1 addresses. The
// STV0910 has two; the receiver works on path 2, whose registers sit 0x200 below those of path 1, so
// with DemodPathOffset 0x200 a path-relative routine reaches the STV0910's path-2 register.
//
// Main thread only.
#include "hardware/gpio.h"
#include "hardware/mpsse_i2c.h"
#include "hardware/regmaps/init_sequences.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ondrel::hw {

// The offset of the STV0910's path 2.
inline constexpr uint16_t Stv0910Path2Offset = 0x200;

class Demod {
public:
    Demod(MpsseI2c& i2c, Gpio& gpio) : i2c_(i2c), gpio_(gpio) {}
    Demod(const Demod&) = delete;
    Demod& operator=(const Demod&) = delete;

    // Set by the front-end detection.
    uint8_t DemodI2cAddress = 0;  // I2C write address: 0xD0, 0xD2, 0xD4 or 0xD6
    uint16_t DemodPathOffset = 0; // 0 (STV0903, STV0913) or 0x200 (STV0910, path 2)
    // Clocks in Hz. The low-symbol-rate clock plans rewrite the master clocks.
    uint32_t DemodMasterClock = 60'000'000; // STV0903 / STV0913
    uint32_t DemodCrystal = 16'000'000;     // 27 MHz on the STB6100 module
    uint32_t Stv0910MasterClock = 135'000'000;
    uint32_t Stv0910Crystal = 30'000'000;

    // Any demodulator, any register. On a failed read the value is 0.
    bool ReadDemodRegister(uint8_t address, uint16_t reg, uint8_t& value) { return i2c_.ReadDemodRegister(address, reg, value); }
    bool WriteDemodRegister(uint8_t address, uint16_t reg, uint8_t value) { return i2c_.WriteDemodRegister(address, reg, value); }
    // Holds the front end in reset for 10 ms.
    bool PulseFrontEndReset() { return gpio_.PulseFrontEndReset(); }

    // The demodulator at DemodI2cAddress: an absolute register...
    bool Read(uint16_t reg, uint8_t& value) { return ReadDemodRegister(DemodI2cAddress, reg, value); }
    bool Write(uint16_t reg, uint8_t value) { return WriteDemodRegister(DemodI2cAddress, reg, value); }
    // ...or the register of the path in use, named by its path-1 address.
    uint16_t PathRegister(uint16_t path1Reg) const { return static_cast<uint16_t>(path1Reg - DemodPathOffset); }
    bool ReadPath(uint16_t path1Reg, uint8_t& value) { return Read(PathRegister(path1Reg), value); }
    bool WritePath(uint16_t path1Reg, uint8_t value) { return Write(PathRegister(path1Reg), value); }

    // The register writer the initial register sequences take.
    DemodRegisterWriter Writer()
    {
        return [this](uint8_t address, uint16_t reg, uint8_t value) { return WriteDemodRegister(address, reg, value); };
    }
    // The same for whole runs of writes (see MpsseI2c::WriteDemodRegisters).
    DemodRegisterRunWriter RunWriter()
    {
        return [this](uint8_t address, std::span<const RegisterWrite> writes) {
            return i2c_.WriteDemodRegisters(address, writes);
        };
    }
    // Runs of reads or writes of the demodulator at DemodI2cAddress (see MpsseI2c::ReadDemodRegisters; the
    // writes of a run go to registers that only store their values).
    size_t ReadRun(std::span<const uint16_t> regs, uint8_t* values)
    {
        return i2c_.ReadDemodRegisters(DemodI2cAddress, regs, values);
    }
    size_t WriteRun(std::span<const RegisterWrite> writes) { return i2c_.WriteDemodRegisters(DemodI2cAddress, writes); }
    // The same for registers of the path in use named by their path-1 addresses, read or written in order
    // as one run; how many succeeded from the first on.
    size_t ReadPathRun(std::span<const uint16_t> path1Regs, uint8_t* values)
    {
        std::vector<uint16_t> regs(path1Regs.begin(), path1Regs.end());
        for (uint16_t& reg : regs)
            reg = PathRegister(reg);
        return ReadRun(regs, values);
    }
    size_t WritePathRun(std::span<const RegisterWrite> path1Writes)
    {
        std::vector<RegisterWrite> writes(path1Writes.begin(), path1Writes.end());
        for (RegisterWrite& w : writes)
            w.address = PathRegister(w.address);
        return WriteRun(writes);
    }

    MpsseI2c& i2c() { return i2c_; }

private:
    MpsseI2c& i2c_;
    Gpio& gpio_;
};

} // namespace ondrel::hw
