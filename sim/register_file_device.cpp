/*
 * Serves register reads and writes through one auto-advancing pointer shared by both directions.
 * start() rearms the pointer phase for a write only, write() fills the pointer before storing
 * data, and read() continues from wherever the pointer stands. The mutex guards registers, pointer
 * and write log alike.
 */
#include "register_file_device.h"

namespace ondrel::sim {

// Any pointerBytes other than 2 counts as 1. The mask must be initialised before regs_, whose size
// it limits: 300 registers with a one-byte pointer become 256.
RegisterFileDevice::RegisterFileDevice(int pointerBytes, uint32_t size, uint8_t fill)
    : pointerBytes_(pointerBytes == 2 ? 2 : 1), pointerMask_(pointerBytes == 2 ? 0xFFFF : 0xFF),
      regs_(size == 0 || size > pointerMask_ + 1 ? pointerMask_ + 1 : size, fill)
{
}

void RegisterFileDevice::start(bool read)
{
    std::lock_guard lock(mutex_);
    if (!read)
        pointerBytesSeen_ = 0;
}

bool RegisterFileDevice::write(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    if (pointerBytesSeen_ < pointerBytes_) {
        // The first byte replaces the old pointer, the second shifts it up: 0x12, 0x34 gives
        // 0x1234.
        pointer_ = (pointerBytesSeen_ == 0 ? byte : (pointer_ << 8) | byte) & pointerMask_;
        ++pointerBytesSeen_;
        return true;
    }
    // A write beyond the registers is acknowledged and moves the pointer, but is not logged.
    if (pointer_ < regs_.size()) {
        regs_[pointer_] = byte;
        writes_.emplace_back(pointer_, byte);
    }
    pointer_ = (pointer_ + 1) & pointerMask_;
    return true;
}

uint8_t RegisterFileDevice::read()
{
    std::lock_guard lock(mutex_);
    const uint8_t value = pointer_ < regs_.size() ? regs_[pointer_] : 0xFF;
    pointer_ = (pointer_ + 1) & pointerMask_;
    return value;
}

uint8_t RegisterFileDevice::reg(uint32_t address)
{
    std::lock_guard lock(mutex_);
    return address < regs_.size() ? regs_[address] : 0xFF;
}

void RegisterFileDevice::setReg(uint32_t address, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (address < regs_.size())
        regs_[address] = value;
}

uint32_t RegisterFileDevice::pointer()
{
    std::lock_guard lock(mutex_);
    return pointer_;
}

std::vector<std::pair<uint32_t, uint8_t>> RegisterFileDevice::writes()
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void RegisterFileDevice::clearWrites()
{
    std::lock_guard lock(mutex_);
    writes_.clear();
}

} // namespace ondrel::sim
