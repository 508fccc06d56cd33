#pragma once
// The common part of the simulated tuner and LNA chips: a small file of 8-bit registers behind one
// I2C address, starting from the chip's power-on image. A write transaction sets the register pointer
// with its first byte and stores the bytes after it; a read returns registers from the pointer on (or
// always from register 0, on chips that read that way). The pointer advances after every byte and is
// kept across STOP. Registers beyond the chip's count read 0xFF and ignore writes.
//
// Calibration bits: writing one of them as 1 starts a calibration that ends, and clears the bit, a
// fixed board time later. The stuck-calibration fault keeps them set for good.
#include "i2c_device.h"
#include "sim_time.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ondrel::sim {

class TunerRegisterModel : public I2cDevice {
public:
    struct CalibrationBit {
        uint8_t reg;
        uint8_t mask;
        int64_t micros; // how long the calibration runs
    };
    // What makes a chip: its power-on image (one byte per register), its calibration bits, its read-only
    // registers and how it reads.
    struct Options {
        std::vector<uint8_t> powerOn;
        std::vector<CalibrationBit> calibrations;
        std::vector<uint8_t> readOnly; // registers the master cannot change
        bool readsFromZero = false; // a read transaction always starts at register 0
    };

    void start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;

    size_t registerCount() const { return registerCount_; }
    // A register as the chip holds it now (0xFF beyond the count).
    uint8_t reg(uint8_t address);
    void setReg(uint8_t address, uint8_t value);
    // All registers as the chip holds them now.
    std::vector<uint8_t> registers();
    // Every register the master wrote, in order: (register, value).
    std::vector<std::pair<uint8_t, uint8_t>> writes();
    void clearWrites();

    // Fault: calibrations started from now on never end.
    void setCalibrationStuck(bool stuck);

    // Called after every register the master wrote, outside the chip's lock (the simulated carrier
    // looks at the tuning again).
    void setWriteListener(std::function<void()> listener);

    // The frequency in kHz the chip's synthesiser is set to (tuner 0 or 1 of a dual chip); 0 for a chip
    // without one.
    virtual double frequencyKhz(int tuner = 0);

protected:
    TunerRegisterModel(Time& time, Options options);

    // Hooks for the chips, called with the lock held: after a register was written; before registers
    // are looked at, with the board time.
    virtual void writtenLocked(uint8_t, uint8_t, int64_t) {}
    virtual void settleLocked(int64_t) {}

    std::vector<uint8_t>& regsLocked() { return regs_; }

private:
    void updateLocked();
    bool writeLocked(uint8_t byte, std::function<void()>& listener);

    struct Running {
        uint8_t reg;
        uint8_t mask;
        int64_t endsAt; // -1: never
    };

    Time& time_;
    const size_t registerCount_;
    const Options options_;
    std::mutex mutex_;
    std::vector<uint8_t> regs_;
    std::vector<Running> running_;
    std::vector<std::pair<uint8_t, uint8_t>> writes_;
    uint8_t pointer_ = 0;
    bool pointerSet_ = false; // of the current write transaction
    bool stuck_ = false;
    std::function<void()> listener_;
};

} // namespace ondrel::sim
