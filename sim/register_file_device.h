#pragma once
// A generic register-file I2C device: a write transaction sets the register pointer with its first one
// or two bytes (high byte first) and stores the bytes after them; a read transaction returns registers
// from the pointer on. The pointer advances after every byte and is kept across STOP, so a read may
// follow a pointer-only write in a separate transaction.
#include "i2c_device.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace ondrel::sim {

class RegisterFileDevice final : public I2cDevice {
public:
    // `pointerBytes` 1 (8-bit registers) or 2 (16-bit). Registers beyond `size` read as 0xFF and ignore
    // writes; size 0 means the whole pointer range.
    explicit RegisterFileDevice(int pointerBytes, uint32_t size = 0, uint8_t fill = 0x00);

    void start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;

    uint8_t reg(uint32_t address);
    void setReg(uint32_t address, uint8_t value);
    uint32_t pointer();
    // Every register write, in order: (register, value).
    std::vector<std::pair<uint32_t, uint8_t>> writes();
    void clearWrites();

private:
    const int pointerBytes_;
    const uint32_t pointerMask_;
    std::mutex mutex_;
    std::vector<uint8_t> regs_;
    uint32_t pointer_ = 0;
    int pointerBytesSeen_ = 0; // of the current write transaction
    std::vector<std::pair<uint32_t, uint8_t>> writes_;
};

} // namespace ondrel::sim
