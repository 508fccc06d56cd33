/*
 * Decodes an I2C bus from the line levels a master drives and plays the addressed device's side.
 * drive() turns level changes into START, STOP and clock edges; rising edges sample bits, while
 * falling edges advance the state machine and set the device's SDA. Written bytes alternate
 * between Write and WriteAck, read bytes between Read and ReadAck. Injected faults and the device
 * together decide whether a byte is acknowledged.
 */
#include "i2c_bus.h"

namespace ondrel::sim {

namespace {
// The log keeps the most recent events only, so a long run does not grow without bound.
constexpr size_t logLimit = 1 << 18;
} // namespace

void I2cBus::attach(uint8_t address, std::shared_ptr<I2cDevice> device, std::function<bool()> reachable)
{
    // Dropping the read/write bit lets one entry serve both directions, so 0xD0 and 0xD1 are the
    // same key. Attaching again at an address replaces the earlier device.
    devices_[address & 0xFE] = {std::move(device), std::move(reachable)};
}

void I2cBus::setFaults(std::vector<NackFault> faults)
{
    faults_.clear();
    for (const NackFault& f : faults)
        faults_.push_back({f, f.times});
}

void I2cBus::drive(bool scl, bool sda, int64_t atNanos)
{
    nowNanos_ = atNanos;
    if (recordLines_) {
        lines_.push_back({scl, sda});
        lineTimes_.push_back(atNanos);
    }
    // When both lines move in one call, SDA changes while the clock is low: before a rise, after a
    // fall. The other order would look like a START or STOP.
    if (scl && !masterScl_) {
        setSda(sda);
        setScl(true);
    } else if (!scl && masterScl_) {
        setScl(false);
        setSda(sda);
    } else {
        setSda(sda);
    }
}

void I2cBus::setSda(bool released)
{
    const bool before = sda();
    masterSda_ = released;
    const bool after = sda();
    // With the clock low a change of SDA is only data; with it high, a rise is a STOP and a fall a
    // START.
    if (before == after || !scl())
        return;
    if (after)
        onStop();
    else
        onStart();
}

void I2cBus::setScl(bool released)
{
    if (masterScl_ == released)
        return;
    masterScl_ = released;
    if (released)
        onRisingClock();
    else
        onFallingClock();
}

void I2cBus::record(I2cEvent event)
{
    if (log_.size() >= logLimit)
        log_.erase(log_.begin(), log_.begin() + logLimit / 2);
    log_.push_back(event);
}

void I2cBus::onStart()
{
    // A START in the middle of a transfer drops the selected device without calling its stop(), so
    // that device may see start() twice in a row.
    record({I2cEvent::Kind::Start});
    state_ = State::Address;
    bits_ = 0;
    shift_ = 0;
    selected_ = nullptr;
    acknowledged_ = 0;
    deviceSdaLow_ = false;
}

void I2cBus::onStop()
{
    record({I2cEvent::Kind::Stop});
    if (selected_)
        selected_->stop();
    selected_ = nullptr;
    state_ = State::Idle;
    deviceSdaLow_ = false;
}

void I2cBus::countTransaction(uint8_t address)
{
    for (Fault& f : faults_) {
        if (f.fault.address != (address & 0xFE))
            continue;
        // `seen` does not yet include this transaction: counting from 0, a `from` of 2 lets two
        // pass and arms the fault at the third.
        f.now = f.seen >= f.fault.from;
        ++f.seen;
    }
}

bool I2cBus::refuses(uint8_t address, int acknowledged)
{
    for (Fault& f : faults_) {
        // `acknowledged` includes the address byte, so `after` 0 refuses the address and 1 the
        // first data byte. A positive `left` counts down to 0, which is spent; a negative one
        // never runs out.
        if (f.fault.address != (address & 0xFE) || !f.now || f.fault.after != acknowledged || f.left == 0)
            continue;
        if (f.left > 0)
            --f.left;
        return true;
    }
    return false;
}

void I2cBus::loadReadByte()
{
    readByte_ = selected_->read();
    bits_ = 0;
    state_ = State::Read;
    // The top bit goes out at once, while the clock is low, ready for the master's next rising
    // edge.
    deviceSdaLow_ = !(readByte_ & 0x80);
}

void I2cBus::onRisingClock()
{
    switch (state_) {
    case State::Address:
    case State::Write:
        if (bits_ == 0)
            firstBitNanos_ = nowNanos_;
        shift_ = static_cast<uint8_t>((shift_ << 1) | (sda() ? 1 : 0));
        ++bits_;
        break;
    case State::Read:
        ++bits_;
        break;
    case State::ReadAck:
        masterAck_ = !sda();
        record({I2cEvent::Kind::Byte, readByte_, masterAck_, true});
        break;
    default:
        break;
    }
}

void I2cBus::onFallingClock()
{
    switch (state_) {
    case State::Address: {
        // Falling edges before the eighth bit, including the one that follows START, have nothing
        // to decide.
        if (bits_ < 8)
            break;
        address_ = shift_;
        countTransaction(address_);
        auto it = devices_.find(address_ & 0xFE);
        const bool present = it != devices_.end() && (!it->second.reachable || it->second.reachable());
        // The order matters: an absent or unreachable device uses up no fault, and a refused
        // address is not passed to answers().
        const bool ack = present && !refuses(address_, 0) && it->second.device->answers(address_ & 1);
        record({I2cEvent::Kind::Byte, address_, ack, false});
        // With the read bit cleared, AddressAck goes on to Write. Otherwise loadReadByte would use
        // the null `selected_`.
        if (!ack) {
            // Nobody answers: the bytes the master clocks on until START or STOP are refused.
            address_ &= 0xFE;
            state_ = State::AddressAck;
            break;
        }
        selected_ = it->second.device.get();
        selected_->start(address_ & 1);
        acknowledged_ = 1;
        deviceSdaLow_ = true;
        state_ = State::AddressAck;
        break;
    }
    case State::AddressAck:
        deviceSdaLow_ = false;
        ackEndedNanos_ = nowNanos_;
        if (address_ & 1) {
            loadReadByte();
        } else {
            state_ = State::Write;
            bits_ = 0;
            shift_ = 0;
        }
        break;
    case State::Write: {
        if (bits_ < 8)
            break;
        // Passes on the pause before this byte, ahead of write(): an acknowledge ended at 10000 ns
        // and a first bit at 15000 ns give 5000.
        if (selected_)
            selected_->heldBefore(firstBitNanos_ - ackEndedNanos_);
        const bool ack = selected_ && !refuses(address_, acknowledged_) && selected_->write(shift_);
        record({I2cEvent::Kind::Byte, shift_, ack, false});
        // A refused byte does not move the count, so the next byte is tested against the same
        // `after`.
        if (ack)
            ++acknowledged_;
        deviceSdaLow_ = ack;
        state_ = State::WriteAck;
        break;
    }
    case State::WriteAck:
        deviceSdaLow_ = false;
        ackEndedNanos_ = nowNanos_;
        state_ = State::Write;
        bits_ = 0;
        shift_ = 0;
        break;
    case State::Read:
        if (bits_ >= 8) {
            deviceSdaLow_ = false; // the master's acknowledge clock
            state_ = State::ReadAck;
        } else {
            // After n clocks, bit 7 - n is put on the line, so bit 6 follows the first clock; a 0
            // bit pulls SDA low.
            deviceSdaLow_ = !((readByte_ >> (7 - bits_)) & 1);
        }
        break;
    case State::ReadAck:
        // On a refusal `selected_` stays set, so the STOP that follows still reaches the device.
        if (masterAck_)
            loadReadByte();
        else
            state_ = State::Idle; // not acknowledged: the device stops sending
        break;
    case State::Idle:
        break;
    }
}

} // namespace ondrel::sim
