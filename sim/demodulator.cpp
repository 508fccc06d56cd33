/*
 * Keeps a register file behind a 16-bit pointer that bus transactions set and advance. start and
 * write run the transaction, and reads ask the attached behaviour before the file. Bus calls and
 * the model's own accessors share one non-recursive mutex, so code that already holds it must use
 * the Locked helpers, not reg or repeaterOpen.
 */
#include "demodulator.h"

namespace ondrel::sim {

namespace {
// The per-path register blocks of path 1 on the STV0910; path 2's lie 0x200 below.
constexpr uint16_t path1First = 0xF400;
constexpr uint16_t path1Last = 0xF5FF;
constexpr uint16_t pathOffset = 0x200;
// The write log keeps the most recent writes only, so a long run does not grow without bound.
constexpr size_t writeLogLimit = 1 << 16;
// The repeater registers of path 1 and (on the STV0910) path 2: bit 7 connects the tuner bus.
constexpr std::array<uint16_t, 2> repeaters = {Demodulator::I2CRPT, Demodulator::P2_I2CRPT};
} // namespace

// The STV0913 and STV0910 share one value, so this byte alone cannot tell them apart.
uint8_t Demodulator::defaultIdentity(DemodChip chip)
{
    switch (chip) {
    case DemodChip::Stv0903: return 0x20;
    case DemodChip::Stv0913: return 0x51;
    case DemodChip::Stv0910: return 0x51;
    }
    return 0;
}

Demodulator::Demodulator(DemodChip chip) : chip_(chip)
{
    owned_[MID - FirstRegister] = true;
    regs_[MID - FirstRegister] = defaultIdentity(chip);
    // DID is owned but keeps the file's initial 0 until setReg changes it; on the STV0903 it
    // echoes writes like an ordinary register.
    if (chip != DemodChip::Stv0903)
        owned_[DID - FirstRegister] = true;
}

void Demodulator::start(bool read)
{
    std::lock_guard lock(mutex_);
    // A read start keeps the pointer, which lets a two-byte write followed by a read fetch the
    // register just addressed.
    if (!read)
        pointerBytesSeen_ = 0;
}

bool Demodulator::write(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    if (pointerBytesSeen_ < 2) {
        // The first byte replaces the old pointer whole: 0xF1 then 0x2A gives 0x00F1, then 0xF12A.
        pointer_ = static_cast<uint16_t>(pointerBytesSeen_ == 0 ? byte : (pointer_ << 8) | byte);
        ++pointerBytesSeen_;
        return true;
    }
    // A refused byte leaves no trace: it is not logged, the behaviour does not hear it, and the
    // pointer stays.
    if (refused_.count(pointer_))
        return false;
    if (inFile(pointer_)) {
        // Dropping half at once means the costly shift of the vector happens once per 32,768
        // writes, not on each one.
        if (writes_.size() >= writeLogLimit)
            writes_.erase(writes_.begin(), writes_.begin() + writeLogLimit / 2);
        writes_.emplace_back(pointer_, byte);
        if (!owned_[pointer_ - FirstRegister])
            regs_[pointer_ - FirstRegister] = byte;
        if (behaviour_)
            behaviour_->written(pointer_, byte);
    }
    ++pointer_;
    return true;
}

uint8_t Demodulator::readLocked(uint16_t address)
{
    // An answer hides the file's value, so setReg on such a register has no visible effect while
    // the behaviour answers for it.
    if (behaviour_ && inFile(address))
        if (const auto v = behaviour_->answer(address))
            return *v;
    return regLocked(address);
}

uint8_t Demodulator::read()
{
    std::lock_guard lock(mutex_);
    return readLocked(pointer_++);
}

uint8_t Demodulator::reg(uint16_t address)
{
    std::lock_guard lock(mutex_);
    return readLocked(address);
}

// The behaviour is not told of this change, unlike a bus write.
void Demodulator::setReg(uint16_t address, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (inFile(address))
        regs_[address - FirstRegister] = value;
}

void Demodulator::own(uint16_t address)
{
    std::lock_guard lock(mutex_);
    if (inFile(address))
        owned_[address - FirstRegister] = true;
}

uint16_t Demodulator::pathAddress(int path, uint16_t path1Address) const
{
    if (!dual() || path != 2)
        return path1Address;
    // The repeater is the exception to the offset rule and must be tested apart: path 2's lies one
    // above path 1's. An ordinary one such as 0xF412 becomes 0xF212.
    if (path1Address == I2CRPT)
        return P2_I2CRPT;
    if (path1Address >= path1First && path1Address <= path1Last)
        return static_cast<uint16_t>(path1Address - pathOffset);
    return path1Address; // a global register
}

bool Demodulator::repeaterOpen(int path) { return (reg(repeaters[dual() && path == 2 ? 1 : 0]) & 0x80) != 0; }

std::vector<uint16_t> Demodulator::registersActingWhenWritten(DemodChip chip)
{
    // The sorted order promised to callers comes from the order of the repeaters table.
    return {repeaters.begin(), repeaters.begin() + (chip == DemodChip::Stv0910 ? 2 : 1)};
}

bool Demodulator::anyRepeaterOpen() { return repeaterOpen(1) || (dual() && repeaterOpen(2)); }

void Demodulator::refuseWrites(uint16_t address)
{
    std::lock_guard lock(mutex_);
    refused_.insert(address);
}

void Demodulator::refuseReads(uint16_t address)
{
    std::lock_guard lock(mutex_);
    unreadable_.insert(address);
}

bool Demodulator::answers(bool read)
{
    std::lock_guard lock(mutex_);
    // Refused writes do not show here, since they fail at the value byte in write; reg ignores
    // read refusals altogether.
    return !read || !unreadable_.count(pointer_);
}

void Demodulator::clearRefusals()
{
    std::lock_guard lock(mutex_);
    refused_.clear();
    unreadable_.clear();
}

std::vector<std::pair<uint16_t, uint8_t>> Demodulator::writes()
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void Demodulator::clearWrites()
{
    std::lock_guard lock(mutex_);
    writes_.clear();
}

void Demodulator::setBehaviour(std::shared_ptr<DemodulatorBehaviour> behaviour)
{
    std::lock_guard lock(mutex_);
    behaviour_ = std::move(behaviour);
}

} // namespace ondrel::sim
