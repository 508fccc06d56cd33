/*
 * Plays the register side of an I2C chip: start() prepares a transaction, write() takes the
 * pointer and then data, and read() returns registers from the pointer on. Calibrations have no
 * timer; updateLocked() ends the expired ones whenever registers are read or a writable one is
 * about to be stored. One mutex guards the state shared by the bus methods and the accessors.
 */
#include "tuner_register_model.h"

#include <algorithm>

namespace ondrel::sim {

namespace {
// The write log keeps the most recent writes only, so a long run does not grow without bound.
constexpr size_t writeLogLimit = 1 << 14;
} // namespace

// registerCount_ must stay declared before options_, because it reads the image that the next
// initialiser moves away. `time` is kept by reference and must outlive the chip.
TunerRegisterModel::TunerRegisterModel(Time& time, Options options)
    : time_(time)
    , registerCount_(options.powerOn.size())
    , options_(std::move(options))
    , regs_(options_.powerOn)
{
}

void TunerRegisterModel::updateLocked()
{
    const int64_t now = time_.nowMicros();
    std::erase_if(running_, [&](const Running& r) {
        // A negative end marks a stuck calibration, which stays even after the fault is switched
        // off.
        if (r.endsAt < 0 || now < r.endsAt)
            return false;
        regs_[r.reg] &= static_cast<uint8_t>(~r.mask);
        return true;
    });
    settleLocked(now);
}

void TunerRegisterModel::start(bool read)
{
    std::lock_guard lock(mutex_);
    if (read) {
        if (options_.readsFromZero)
            pointer_ = 0;
    } else {
        // The pointer itself is kept, so a write of just one byte selects where the next read
        // begins.
        pointerSet_ = false;
    }
}

bool TunerRegisterModel::write(uint8_t byte)
{
    std::function<void()> listener;
    const bool ack = writeLocked(byte, listener);
    // Called after writeLocked() has released the mutex, so the listener may call back into the
    // chip, for example frequencyKhz(); under the lock that would deadlock.
    if (listener)
        listener();
    return ack;
}

bool TunerRegisterModel::writeLocked(uint8_t byte, std::function<void()>& listener)
{
    std::lock_guard lock(mutex_);
    if (!pointerSet_) {
        pointer_ = byte;
        pointerSet_ = true;
        return true;
    }
    const uint8_t reg = pointer_++;
    if (reg >= registerCount_)
        return true;
    // At 16384 entries the oldest 8192 go at once, which spares shifting the log on each write.
    if (writes_.size() >= writeLogLimit)
        writes_.erase(writes_.begin(), writes_.begin() + writeLogLimit / 2);
    // Logged before the read-only check, so refused writes show up here too, though they neither
    // change the register nor reach the listener.
    writes_.emplace_back(reg, byte);
    if (std::find(options_.readOnly.begin(), options_.readOnly.end(), reg) != options_.readOnly.end())
        return true;
    updateLocked();
    regs_[reg] = byte;
    const int64_t now = time_.nowMicros();
    for (const CalibrationBit& c : options_.calibrations) {
        if (c.reg != reg || !(byte & c.mask))
            continue;
        // Writing the bit again during a calibration does not restart it; the first end time
        // stands.
        const bool runs = std::any_of(
            running_.begin(), running_.end(), [&](const Running& r) { return r.reg == reg && r.mask == c.mask; });
        if (!runs)
            running_.push_back({reg, c.mask, stuck_ ? -1 : now + c.micros});
    }
    // A running calibration reads 1 whatever was written over it.
    for (const Running& r : running_)
        if (r.reg == reg)
            regs_[reg] |= r.mask;
    writtenLocked(reg, byte, now);
    listener = listener_;
    return true;
}

uint8_t TunerRegisterModel::read()
{
    std::lock_guard lock(mutex_);
    updateLocked();
    const uint8_t reg = pointer_++;
    return reg < registerCount_ ? regs_[reg] : 0xFF;
}

uint8_t TunerRegisterModel::reg(uint8_t address)
{
    std::lock_guard lock(mutex_);
    updateLocked();
    return address < registerCount_ ? regs_[address] : 0xFF;
}

// Bypasses the log, read-only list, calibrations and listener.
void TunerRegisterModel::setReg(uint8_t address, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (address < registerCount_)
        regs_[address] = value;
}

std::vector<uint8_t> TunerRegisterModel::registers()
{
    std::lock_guard lock(mutex_);
    updateLocked();
    return regs_;
}

std::vector<std::pair<uint8_t, uint8_t>> TunerRegisterModel::writes()
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void TunerRegisterModel::clearWrites()
{
    std::lock_guard lock(mutex_);
    writes_.clear();
}

void TunerRegisterModel::setCalibrationStuck(bool stuck)
{
    std::lock_guard lock(mutex_);
    stuck_ = stuck;
}

void TunerRegisterModel::setWriteListener(std::function<void()> listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

double TunerRegisterModel::frequencyKhz(int) { return 0.0; }

} // namespace ondrel::sim
