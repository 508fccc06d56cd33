#include "mpsse_engine.h"

#include "hardware/clock.h"
#include "hardware/mpsse_commands.h"
#include "hardware/stop_request.h"

#include <algorithm>
#include <cstring>

namespace ondrel::hw {

namespace {
constexpr int maxDrainRounds = 16;
} // namespace

MpsseEngine::MpsseEngine(BridgeDevices& devices, std::function<void(const std::string&)> showMessage)
    : MpsseEngine(PortA(devices), ReceiverProfile, std::move(showMessage))
{
}

MpsseEngine::MpsseEngine(DevicePort port, const MpsseProfile& profile,
                         std::function<void(const std::string&)> showMessage)
    : HighGpioImage(profile.highIdle), port_(port), profile_(profile), showMessage_(std::move(showMessage)),
      batched_(profile.batchTransactions)
{
}

bool MpsseEngine::QueueMpsseByte(uint8_t byte)
{
    if (queueLength_ >= QueueCapacity)
        return false;
    queue_[queueLength_++] = byte;
    return true;
}

bool MpsseEngine::QueueMpsseBytes(std::initializer_list<uint8_t> bytes)
{
    if (queueLength_ + bytes.size() > QueueCapacity)
        return false;
    for (uint8_t b : bytes)
        queue_[queueLength_++] = b;
    return true;
}

bool MpsseEngine::FlushMpsseQueue(uint32_t count)
{
    count = std::min(count, queueLength_);
    if (count == 0)
        return true;
    // A device A that has gone is tried at most once a second; meanwhile its bytes are dropped unsent.
    const bool mayWrite = !port_.IsDeviceA() || devices().Loss.MayTry('A', currentClock().nowMicros());
    const uint32_t written = mayWrite ? port_.Write(queue_.data(), count) : 0;
    if (port_.IsDeviceA() && devices().Loss.Lost('A'))
        answerLost_ = true; // no answer can come: the transfer is not retried
    // The flushed bytes leave the queue even when the write fell short: sending them again later would
    // put a broken command stream on the engine.
    std::memmove(queue_.data(), queue_.data() + count, queueLength_ - count);
    queueLength_ -= count;
    return written == count;
}

bool MpsseEngine::QueueAnswerEnd()
{
    if (batched_)
        return QueueMpsseBytes({mpsse::InvalidCommand, mpsse::SendImmediate});
    return QueueMpsseByte(mpsse::SendImmediate);
}

bool MpsseEngine::ReadAnswers(uint8_t* destination, uint32_t count)
{
    if (count + 2 > ResponseCapacity) {
        answerLost_ = true;
        return false;
    }
    if (!answerWaitSet_) {
        // A read then waits for the bytes it asks for, up to the answer time-out.
        if (port_.SetTimeouts(static_cast<uint32_t>(AnswerTimeoutMicros / 1000), 1000) != d2xx::status::ok) {
            answerLost_ = true;
            return false;
        }
        answerWaitSet_ = true;
    }
    const uint32_t want = count + 2;
    const uint32_t got = port_.Read(want);
    const uint8_t* bytes = port_.ReadBuffer();
    if (got == want && bytes[count] == mpsse::BadCommand && bytes[count + 1] == mpsse::InvalidCommand) {
        std::memcpy(destination, bytes, count);
        return true;
    }
    // Short: the engine did not answer in time (or the device failed). The end mark elsewhere: a stray
    // byte came before the answer. Either way what is left of it must not be read as another answer.
    if (got < want)
        answerLost_ = true;
    else
        answerDiscarded_ = true;
    (void)PurgeAnswers();
    return false;
}

bool MpsseEngine::ReadMpsseResponse(uint8_t* destination, uint32_t bitCount)
{
    const uint32_t expected = (bitCount + 7) / 8;
    if (batched_)
        return ReadAnswers(destination, expected);
    if (expected > ResponseCapacity) {
        answerLost_ = true;
        return false;
    }
    if (port_.IsDeviceA() && devices().Loss.Lost('A')) {
        // The device has gone, and the write before this read did not bring it back.
        answerLost_ = true;
        return false;
    }
    std::array<uint8_t, ResponseCapacity> got{};
    uint32_t have = 0;
    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + AnswerTimeoutMicros;
    for (int polls = 0; have < expected; ++polls) {
        if (polls >= AnswerMaxPolls || clock.nowMicros() > deadline) {
            // The answer may still come; it must not be read as the next command's.
            answerLost_ = true;
            (void)PurgeAnswers();
            return false;
        }
        if (port_.GetQueueStatus() != d2xx::status::ok) {
            // The device has gone: there is nothing left to purge.
            answerLost_ = true;
            return false;
        }
        uint32_t n = 0;
        if (port_.QueueBytes() > 0)
            n = port_.Read(port_.QueueBytes());
        const uint32_t take = std::min(n, ResponseCapacity - have);
        std::memcpy(got.data() + have, port_.ReadBuffer(), take);
        have += n;
        if (n == 0)
            clock.sleepMicros(PollPauseMicros);
    }
    if (have > expected) {
        // More than the answer came: a stray byte came before or after it.
        answerDiscarded_ = true;
        (void)PurgeAnswers();
        return false;
    }
    std::memcpy(destination, got.data(), expected);
    return true;
}

bool MpsseEngine::QueueClockBitsOut(uint32_t bitCount, const uint8_t* data)
{
    if (!port_.IsOpen())
        return false;
    const uint32_t bytes = bitCount / 8;
    const uint32_t rest = bitCount % 8;
    if (bytes > 0x10000 || queueLength_ + (bytes ? 3 + bytes : 0) + (rest ? 3 : 0) > QueueCapacity)
        return false;
    if (bytes > 0) {
        QueueMpsseBytes({mpsse::BytesOut, static_cast<uint8_t>((bytes - 1) & 0xFF), static_cast<uint8_t>((bytes - 1) >> 8)});
        for (uint32_t i = 0; i < bytes; ++i)
            QueueMpsseByte(data[i]);
    }
    if (rest > 0)
        QueueMpsseBytes({mpsse::BitsOut, static_cast<uint8_t>(rest - 1), data[bytes]});
    return true;
}

bool MpsseEngine::QueueClockBitsIn(uint32_t bitCount)
{
    if (!port_.IsOpen())
        return false;
    const uint32_t bytes = bitCount / 8;
    const uint32_t rest = bitCount % 8;
    if (bytes > 0x10000 || queueLength_ + (bytes ? 3 : 0) + (rest ? 2 : 0) > QueueCapacity)
        return false;
    if (bytes > 0)
        QueueMpsseBytes({mpsse::BytesIn, static_cast<uint8_t>((bytes - 1) & 0xFF), static_cast<uint8_t>((bytes - 1) >> 8)});
    if (rest > 0)
        QueueMpsseBytes({mpsse::BitsIn, static_cast<uint8_t>(rest - 1)});
    return true;
}

bool MpsseEngine::DrainAnswers()
{
    for (int round = 0; round < maxDrainRounds; ++round) {
        if (port_.GetQueueStatus() != d2xx::status::ok)
            return false;
        if (port_.QueueBytes() == 0 || port_.Read(port_.QueueBytes()) == 0)
            return true;
    }
    return true;
}

bool MpsseEngine::PurgeAnswers() { return port_.PurgeRx() == d2xx::status::ok; }

bool MpsseEngine::SyncMpsse()
{
    if (!DrainAnswers())
        return false;
    Clock& clock = currentClock();

    // An invalid command, again after every poll that finds no answer, until the engine answers.
    int64_t deadline = clock.nowMicros() + SyncTimeoutMicros;
    for (int tries = 0;; ++tries) {
        if (tries >= SyncMaxTries || clock.nowMicros() > deadline)
            return false;
        ClearMpsseQueue();
        QueueMpsseByte(mpsse::InvalidCommand);
        if (!FlushMpsseQueue())
            return false;
        if (port_.GetQueueStatus() != d2xx::status::ok)
            return false;
        if (port_.QueueBytes() > 0)
            break;
        clock.sleepMicros(PollPauseMicros);
    }
    port_.Read(port_.QueueBytes());

    // A second invalid command: its echo 0xFA 0xAB must come back. Echoes of the first command still on
    // their way arrive before it and are dropped with it.
    ClearMpsseQueue();
    QueueMpsseByte(mpsse::SecondInvalidCommand);
    if (!FlushMpsseQueue())
        return false;
    deadline = clock.nowMicros() + SyncTimeoutMicros;
    bool afterEcho = false;
    for (int polls = 0;; ++polls) {
        if (polls >= SyncMaxTries || clock.nowMicros() > deadline)
            return false;
        if (port_.GetQueueStatus() != d2xx::status::ok)
            return false;
        const uint32_t n = port_.QueueBytes() > 0 ? port_.Read(port_.QueueBytes()) : 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t b = port_.ReadBuffer()[i];
            if (afterEcho && b == mpsse::SecondInvalidCommand)
                return PurgeAnswers();
            afterEcho = b == mpsse::BadCommand;
        }
        if (n == 0)
            clock.sleepMicros(PollPauseMicros);
    }
}

bool MpsseEngine::InitMpsseI2c()
{
    std::lock_guard lock(I2cLock);
    // The statuses of the set-up calls are not looked at: a device that does not follow them fails the
    // synchronisation test below.
    (void)port_.Reset();
    (void)port_.PurgeTx();
    (void)port_.PurgeRx();
    (void)port_.SetTimeouts(0, 1000);
    answerWaitSet_ = false;
    (void)port_.SetUsbParameters(64, 64);
    // A stop fails the call without a fault of the device: nothing to say then.
    if (port_.SetLatencyTimer(1) != d2xx::status::ok && !StopRequested())
        ShowMessage("set latency failed");
    (void)port_.SetBitMode(0x00, d2xx::bitModeReset);
    (void)port_.SetBitMode(0x00, d2xx::bitModeMpsse);
    if (!SyncMpsse())
        return false;

    ClearMpsseQueue();
    LowGpioImage = profile_.lowImageAtSetUp;
    HighGpioImage = profile_.highIdle;
    QueueMpsseBytes({mpsse::DivideBy5Off, mpsse::AdaptiveOff, mpsse::ThreePhaseOff});
    QueueMpsseBytes({mpsse::SetLow, LowGpioImage, profile_.lowDirectionsAtSetUp});
    QueueMpsseBytes({mpsse::SetHigh, HighGpioImage, profile_.highDirections});
    QueueMpsseBytes({mpsse::SetClockDivisor, static_cast<uint8_t>(I2cClockDivisor & 0xFF), static_cast<uint8_t>(I2cClockDivisor >> 8)});
    QueueMpsseByte(mpsse::LoopbackOff);
    return FlushMpsseQueue();
}

} // namespace ondrel::hw
