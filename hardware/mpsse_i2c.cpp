#include "mpsse_i2c.h"

#include "hardware/clock.h"
#include "hardware/i2c_batch.h"
#include "hardware/mpsse_commands.h"
#include "hardware/regmaps/register_effects.h"

#include <algorithm>

namespace ondrel::hw {

namespace {
constexpr uint8_t lowBit4 = 0x10;

// Retry counts of the transfers.
constexpr int demodReadTransactions = 26;
constexpr int demodReadTries = 26;
constexpr int demodWriteTransactions = 13;
constexpr int demodWriteTries = 11;
constexpr int repeaterTransactions = 11;
constexpr int repeaterTries = 11;
constexpr int displayTransactions = 13;
constexpr int displayTries = 11;

constexpr uint32_t repeaterCloseWaitMicros = 100;
// The single-byte display write (the Digole display's) waits this long between the device's address and
// its byte.
constexpr uint8_t singleByteAddressWaitMicros = 10;

using Op = I2cOp::Kind;

I2cOp W(uint8_t byte) { return {Op::Write, byte}; }

I2cOps DemodReadOps(uint8_t address, uint16_t reg)
{
    return {{Op::Start}, W(address), W(static_cast<uint8_t>(reg >> 8)), W(static_cast<uint8_t>(reg & 0xFF)),
            {Op::Start}, W(address | 0x01), {Op::Read}, {Op::Stop}};
}

I2cOps DemodWriteOps(uint8_t address, uint16_t reg, uint8_t value)
{
    return {{Op::Start}, W(address), W(static_cast<uint8_t>(reg >> 8)), W(static_cast<uint8_t>(reg & 0xFF)),
            W(value), {Op::Stop}};
}

// START, the bytes, STOP: a tuner register write, the display writes.
I2cOps WriteOps(std::initializer_list<uint8_t> bytes)
{
    I2cOps ops{{Op::Start}};
    for (uint8_t b : bytes)
        ops.push_back(W(b));
    ops.push_back({Op::Stop});
    return ops;
}

I2cOps RepeaterReadOps(uint8_t device, uint8_t reg)
{
    return {{Op::Start}, W(device), W(reg), {Op::Stop}, {Op::Start}, W(device | 0x01), {Op::Read}, {Op::Stop}};
}

I2cOps Stb6100BlockOps(uint8_t device)
{
    I2cOps ops{{Op::Start}, W(device | 0x01)};
    for (int i = 0; i < 12; ++i) {
        ops.push_back({Op::Read});
        ops.push_back({Op::AckBit});
    }
    ops.push_back({Op::Stop});
    return ops;
}
} // namespace

bool MpsseI2c::Batched(const I2cOps& ops, uint8_t* data)
{
    if (!engine_.batched() || !engine_.port().IsOpen())
        return false;
    I2cBatch batch(engine_);
    if (!batch.Add(ops) || !batch.Send() || !batch.Acknowledged(0)) {
        engine_.ClearMpsseQueue();
        return false;
    }
    if (data)
        batch.ReadBytes(0, data);
    return true;
}

template <typename Step>
bool MpsseI2c::Retry(int tries, Step&& step)
{
    // An engine that stopped answering is not retried: each try would only wait out its time-out again.
    // Nor is a step whose answer was discarded: the device may have taken the byte, so sending it again
    // would shift what it receives; the transaction ends and the next one starts over.
    for (int i = 0; i < tries && !engine_.answerLost() && !engine_.answerDiscarded(); ++i)
        if (step())
            return true;
    return false;
}

bool MpsseI2c::I2cStart()
{
    engine_.ClearMpsseQueue();
    if (!engine_.port().IsOpen())
        return false;
    QueueStartCondition(engine_);
    WaitMicroseconds(5);
    return true;
}

bool MpsseI2c::I2cStop()
{
    engine_.ClearMpsseQueue();
    if (!engine_.port().IsOpen())
        return false;
    QueueStopCondition(engine_);
    WaitMicroseconds(5);
    return true;
}

bool MpsseI2c::I2cWriteByteAck(uint8_t byte)
{
    MpsseEngine& e = engine_;
    const MpsseProfile& p = e.profile();
    // Both queuing steps fail only while the device is closed. A profile with boxes shows one for each
    // and still tries the other; nothing is then sent to the closed device.
    const bool bitsOut = e.QueueClockBitsOut(8, &byte);
    if (!bitsOut) {
        if (!p.bitsOutFailedBox)
            return false;
        e.ShowMessage(p.bitsOutFailedBox);
    }
    e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirectionsSdaIn});
    const bool bitIn = e.QueueClockBitsIn(1);
    if (!bitIn && p.bitsInFailedBox)
        e.ShowMessage(p.bitsInFailedBox);
    if (!bitsOut || (!bitIn && p.bitsInFailedBox)) {
        e.ClearMpsseQueue();
        return false;
    }
    e.QueueAnswerEnd();
    if (!e.FlushMpsseQueue())
        return false;
    WaitMicroseconds(10);
    const bool answered = e.ReadMpsseResponse(e.MpsseResponse.data(), 1);
    WaitMicroseconds(10);
    // SDA driven again, sent with the next flush.
    e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirectionsSdaOut});
    return answered && (e.MpsseResponse[0] & 0x01) == 0;
}

bool MpsseI2c::I2cReadByte(uint8_t& byte)
{
    MpsseEngine& e = engine_;
    const MpsseProfile& p = e.profile();
    e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirectionsSdaIn});
    if (!e.QueueClockBitsIn(8))
        return false;
    e.QueueAnswerEnd();
    if (!e.FlushMpsseQueue())
        return false;
    const bool answered = e.ReadMpsseResponse(e.MpsseResponse.data(), 8);
    e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirectionsSdaOut});
    if (!answered)
        return false;
    byte = e.MpsseResponse[0];
    return true;
}

bool MpsseI2c::StartWithAddress(uint8_t address) { return I2cStart() && I2cWriteByteAck(address); }

bool MpsseI2c::StopAndFlush()
{
    const bool stopped = I2cStop();
    return engine_.FlushMpsseQueue() && stopped;
}

bool MpsseI2c::ReadDemodRegister(uint8_t address, uint16_t reg, uint8_t& value)
{
    std::lock_guard lock(engine_.I2cLock);
    if (Batched(DemodReadOps(address, reg), &value))
        return true;
    engine_.clearAnswerLost();
    value = 0;
    for (int t = 0; t < demodReadTransactions && !engine_.answerLost(); ++t) {
        engine_.ClearMpsseQueue();
        engine_.clearAnswerDiscarded();
        // Each step only when the ones before it succeeded.
        bool ok = Retry(demodReadTries, [&] { return StartWithAddress(address); });
        ok = ok && Retry(demodReadTries, [&] { return I2cWriteByteAck(static_cast<uint8_t>(reg >> 8)); });
        ok = ok && Retry(demodReadTries, [&] { return I2cWriteByteAck(static_cast<uint8_t>(reg & 0xFF)); });
        bool repeatedStart = false;
        ok = ok && Retry(demodReadTries, [&] {
                 repeatedStart = I2cStart();
                 const bool acked = I2cWriteByteAck(address | 0x01);
                 return repeatedStart && acked;
             });
        if (ok) {
            value = 0;
            ok = Retry(demodReadTries, [&] { return I2cReadByte(value); });
        }
        // The STOP also clocks the read byte's acknowledge. Without the repeated START the transaction
        // has failed already; the flush only hands over what is left in the queue.
        bool stopped = false;
        if (repeatedStart)
            stopped = StopAndFlush();
        else
            (void)engine_.FlushMpsseQueue();
        if (ok && stopped)
            return true;
    }
    value = 0;
    return false;
}

bool MpsseI2c::WriteDemodRegister(uint8_t address, uint16_t reg, uint8_t value)
{
    std::lock_guard lock(engine_.I2cLock);
    if (Batched(DemodWriteOps(address, reg, value)))
        return true;
    engine_.clearAnswerLost();
    engine_.ClearMpsseQueue();
    for (int t = 0; t < demodWriteTransactions && !engine_.answerLost(); ++t) {
        engine_.clearAnswerDiscarded();
        // All four steps are sent even after one of them failed (a discarded answer excepted).
        const bool a = Retry(demodWriteTries, [&] { return StartWithAddress(address); });
        const bool h = Retry(demodWriteTries, [&] { return I2cWriteByteAck(static_cast<uint8_t>(reg >> 8)); });
        const bool l = Retry(demodWriteTries, [&] { return I2cWriteByteAck(static_cast<uint8_t>(reg & 0xFF)); });
        const bool v = Retry(demodWriteTries, [&] { return I2cWriteByteAck(value); });
        const bool stopped = StopAndFlush();
        if (a && h && l && v && stopped)
            return true;
    }
    return false;
}

template <typename OpsOf, typename Done, typename Single>
size_t MpsseI2c::Run(size_t count, OpsOf&& opsOf, Done&& done, Single&& single)
{
    size_t next = 0;
    while (next < count) {
        size_t sent = 0;
        size_t acknowledged = 0;
        {
            std::lock_guard lock(engine_.I2cLock);
            if (engine_.batched() && engine_.port().IsOpen()) {
                I2cBatch batch(engine_);
                while (next + sent < count && batch.Add(opsOf(next + sent)))
                    ++sent;
                if (sent > 0 && batch.Send()) {
                    std::array<uint8_t, I2cBatch::MaxAnswers> bytes{};
                    for (; acknowledged < sent && batch.Acknowledged(acknowledged); ++acknowledged) {
                        batch.ReadBytes(acknowledged, bytes.data());
                        done(next + acknowledged, bytes.data());
                    }
                } else {
                    engine_.ClearMpsseQueue();
                }
            }
        }
        next += acknowledged;
        if (sent == 0) {
            // Byte by byte: every transaction on its own.
            for (; next < count; ++next)
                if (!single(next))
                    return next;
            return next;
        }
        // The first one not acknowledged (refused, or its answer void) on its own, with its retries; the
        // ones after it in that write go again with the next.
        if (next < count) {
            if (!single(next))
                return next;
            ++next;
        }
    }
    return next;
}

size_t MpsseI2c::WriteDemodRegisters(uint8_t address, std::span<const RegisterWrite> writes)
{
    // The writes go in runs of registers that only store their values; each register that acts when
    // written (on any of the demodulators) goes on its own, so that no refusal before it can leave it
    // landed ahead of the refused write.
    const auto acts = [](const RegisterWrite& w) { return ActsWhenWrittenOnAnyDemodulator(w.address); };
    size_t done = 0;
    while (done < writes.size()) {
        const std::span<const RegisterWrite> rest = writes.subspan(done);
        if (acts(rest[0])) {
            if (!WriteDemodRegister(address, rest[0].address, rest[0].value))
                return done;
            ++done;
            continue;
        }
        const std::span<const RegisterWrite> run =
            rest.first(static_cast<size_t>(std::find_if(rest.begin(), rest.end(), acts) - rest.begin()));
        const size_t written = Run(
            run.size(), [&](size_t k) { return DemodWriteOps(address, run[k].address, run[k].value); },
            [](size_t, const uint8_t*) {},
            [&](size_t k) { return WriteDemodRegister(address, run[k].address, run[k].value); });
        done += written;
        if (written < run.size())
            return done;
    }
    return done;
}

size_t MpsseI2c::ReadDemodRegisters(uint8_t address, std::span<const uint16_t> regs, uint8_t* values)
{
    return Run(
        regs.size(), [&](size_t k) { return DemodReadOps(address, regs[k]); },
        [&](size_t k, const uint8_t* bytes) { values[k] = bytes[0]; },
        [&](size_t k) { return ReadDemodRegister(address, regs[k], values[k]); });
}

MpsseI2c::Unit MpsseI2c::I2cWriteRegister8Unit(uint8_t device, std::span<const Register8Write> writes)
{
    ClearLowBit4();
    std::lock_guard lock(engine_.I2cLock);
    if (!engine_.batched() || !engine_.port().IsOpen() || writes.empty())
        return Unit::NotSent;
    I2cBatch batch(engine_);
    for (const Register8Write& w : writes)
        if (!batch.Add(WriteOps({device, w.control, w.value}))) {
            engine_.ClearMpsseQueue();
            return Unit::NotSent;
        }
    bool acknowledged = batch.Send();
    for (size_t t = 0; acknowledged && t < writes.size(); ++t)
        acknowledged = batch.Acknowledged(t);
    if (!acknowledged)
        engine_.ClearMpsseQueue();
    return acknowledged ? Unit::Acknowledged : Unit::Refused;
}

MpsseI2c::DeviceAndClose MpsseI2c::BatchedWithClose(const Repeater& repeater, const I2cOps& ops, uint8_t* data)
{
    DeviceAndClose result;
    if (!engine_.batched() || !engine_.port().IsOpen())
        return result;
    I2cBatch batch(engine_);
    if (!batch.Add(ops)) {
        engine_.ClearMpsseQueue();
        return result;
    }
    result.closeSent = batch.Add(DemodWriteOps(repeater.closeAt, RepeaterRegister, repeater.closeValue));
    if (!batch.Send()) {
        engine_.ClearMpsseQueue();
        return result;
    }
    result.device = batch.Acknowledged(0);
    result.closed = result.closeSent && batch.Acknowledged(1);
    if (result.device && data)
        batch.ReadBytes(0, data);
    if (!result.device || !result.closed)
        engine_.ClearMpsseQueue();
    return result;
}

template <typename Transaction>
bool MpsseI2c::RepeaterTransfer(const Repeater& repeater, const I2cOps& ops, uint8_t* data, Transaction&& transaction)
{
    const auto open = [&] {
        return WriteDemodRegister(repeater.openAt, RepeaterRegister, repeater.openValue) &&
               WaitMicroseconds(repeater.openWaitMicros);
    };
    if (!open())
        return false;
    DeviceAndClose first;
    {
        std::lock_guard lock(engine_.I2cLock);
        first = BatchedWithClose(repeater, ops, data);
    }
    bool done = first.device;
    bool closed = first.closed;
    if (!done && first.closeSent) {
        // The closing write went out behind the refused device transaction (or with a void answer): the
        // repeater is opened again for the transfer byte by byte.
        closed = false;
        if (!open())
            return false;
    }
    if (!done) {
        std::lock_guard lock(engine_.I2cLock);
        engine_.clearAnswerLost();
        for (int t = 0; t < repeaterTransactions && !done && !engine_.answerLost(); ++t) {
            engine_.clearAnswerDiscarded();
            done = transaction();
        }
    }
    if (!closed && !WriteDemodRegister(repeater.closeAt, RepeaterRegister, repeater.closeValue))
        return false;
    if (!WaitMicroseconds(repeaterCloseWaitMicros))
        return false;
    return done;
}

void MpsseI2c::ClearLowBit4()
{
    if (!engine_.profile().clearLowBit4BeforeTransfers)
        return;
    std::lock_guard lock(engine_.I2cLock);
    engine_.LowGpioImage &= static_cast<uint8_t>(~lowBit4);
}

bool MpsseI2c::WriteTunerRegister(uint8_t demod, uint8_t device, uint8_t reg, uint8_t value)
{
    ClearLowBit4();
    const Repeater repeater{demod, I2cRepeaterValue | 0x80, demod, I2cRepeaterValue, 1000};
    return RepeaterTransfer(repeater, WriteOps({device, reg, value}), nullptr, [&] {
        bool ok = Retry(repeaterTries, [&] { return StartWithAddress(device); });
        ok = ok && Retry(repeaterTries, [&] { return I2cWriteByteAck(reg); });
        ok = ok && Retry(repeaterTries, [&] { return I2cWriteByteAck(value); });
        return StopAndFlush() && ok;
    });
}

bool MpsseI2c::RepeaterReadTransaction(uint8_t device, uint8_t reg, uint8_t& value)
{
    // Register pointer first, in a transaction of its own.
    bool ok = Retry(repeaterTries, [&] { return StartWithAddress(device); });
    ok = ok && Retry(repeaterTries, [&] { return I2cWriteByteAck(reg); });
    if (!StopAndFlush() || !ok)
        return false;
    uint8_t byte = 0;
    ok = Retry(repeaterTries, [&] { return StartWithAddress(device | 0x01); }) &&
         Retry(repeaterTries, [&] { return I2cReadByte(byte); });
    if (ok)
        value = byte;
    // After a failed step the bus is still given its STOP.
    return StopAndFlush() && ok;
}

bool MpsseI2c::ReadTunerRegister(uint8_t demod, uint8_t device, uint8_t reg, uint8_t& value)
{
    ClearLowBit4();
    const Repeater repeater{demod, I2cRepeaterValue | 0x80, demod, I2cRepeaterValue, 100};
    return RepeaterTransfer(repeater, RepeaterReadOps(device, reg), &value,
                            [&] { return RepeaterReadTransaction(device, reg, value); });
}

bool MpsseI2c::ReadTunerRegisterAtD2(uint8_t device, uint8_t reg, uint8_t& value)
{
    return ReadTunerRegister(0xD2, device, reg, value);
}

bool MpsseI2c::ReadTunerRegisterOpenAtD0(uint8_t demod, uint8_t device, uint8_t reg, uint8_t& value)
{
    ClearLowBit4();
    const Repeater repeater{0xD0, engine_.profile().openAtD0RepeaterValue, demod, 0x48, 100};
    return RepeaterTransfer(repeater, RepeaterReadOps(device, reg), &value,
                            [&] { return RepeaterReadTransaction(device, reg, value); });
}

bool MpsseI2c::ReadStb6100Block(uint8_t device, std::array<uint8_t, 12>& block)
{
    ClearLowBit4();
    const Repeater repeater{0xD4, 0xC8, 0xD4, 0x48, 100};
    // The block is given out only when the repeater closed too: a read that then fails leaves it alone.
    std::array<uint8_t, 12> bytes{};
    const bool read = RepeaterTransfer(repeater, Stb6100BlockOps(device), bytes.data(), [&] {
        bool ok = Retry(repeaterTries, [&] { return StartWithAddress(device | 0x01); });
        for (size_t i = 0; ok && i < bytes.size(); ++i) {
            ok = Retry(repeaterTries, [&] { return I2cReadByte(bytes[i]); });
            // Every byte, the last one too, is acknowledged.
            const uint8_t ack = 0x00;
            ok = ok && engine_.QueueClockBitsOut(1, &ack) && engine_.FlushMpsseQueue();
        }
        const bool stopped = StopAndFlush();
        return ok && stopped;
    });
    if (read)
        block = bytes;
    return read;
}

bool MpsseI2c::I2cWriteSingleByte(uint8_t device, uint8_t byte)
{
    ClearLowBit4();
    std::lock_guard lock(engine_.I2cLock);
    // Sent whole, the wait after the address is held on the lines.
    if (Batched({{Op::Start}, W(device), {Op::Hold, singleByteAddressWaitMicros}, W(byte), {Op::Stop}}))
        return true;
    engine_.clearAnswerLost();
    for (int t = 0; t < displayTransactions && !engine_.answerLost(); ++t) {
        engine_.clearAnswerDiscarded();
        const bool addressed = Retry(displayTries, [&] {
            const bool acked = StartWithAddress(device);
            WaitMicroseconds(singleByteAddressWaitMicros);
            return acked;
        });
        // A refused step ends the transfer, with the bus given its STOP; a discarded answer only ends
        // the transaction.
        if (!addressed || !Retry(displayTries, [&] { return I2cWriteByteAck(byte); })) {
            StopAndFlush();
            if (engine_.answerDiscarded())
                continue;
            return false;
        }
        if (StopAndFlush())
            return true;
    }
    return false;
}

bool MpsseI2c::I2cWriteRegister8(uint8_t device, uint8_t control, uint8_t value)
{
    ClearLowBit4();
    std::lock_guard lock(engine_.I2cLock);
    if (Batched(WriteOps({device, control, value})))
        return true;
    engine_.clearAnswerLost();
    for (int t = 0; t < displayTransactions && !engine_.answerLost(); ++t) {
        engine_.clearAnswerDiscarded();
        const bool ok = Retry(displayTries, [&] { return StartWithAddress(device); }) &&
                        Retry(displayTries, [&] { return I2cWriteByteAck(control); }) &&
                        Retry(displayTries, [&] { return I2cWriteByteAck(value); });
        if (!ok) {
            StopAndFlush();
            if (engine_.answerDiscarded())
                continue;
            return false;
        }
        if (StopAndFlush())
            return true;
    }
    return false;
}

} // namespace ondrel::hw
