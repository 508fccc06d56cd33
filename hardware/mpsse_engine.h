#pragma once
// The MPSSE command engine of one bridge device as the program drives it: command bytes are gathered in
// a queue and sent with one write; the engine's answers are read back by a bounded reader. It also holds
// what every I2C and GPIO routine of that channel shares: the queue, the image of the low GPIO byte, the
// shadow of the high byte, the last answer, the clock divisor and the channel's lock, I2cLock. The
// receiver has one engine, on device A; the test bench a second one, on device C, whose lock is the
// bench's I2cLockAux. How the channel is driven comes from its profile.
#include "hardware/bridge_devices.h"
#include "hardware/device_port.h"
#include "hardware/mpsse_profile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>

namespace ondrel::hw {

class MpsseEngine {
public:
    // Room for the longest run of transactions one USB write carries (whole transactions up to one packet
    // of answers).
    static constexpr uint32_t QueueCapacity = 2048;
    static constexpr uint32_t ResponseCapacity = 64;

    // The receiver's GPIO directions and high byte at rest (ReceiverProfile): I2C lines and the second
    // LNB supply driven; SDA released for reading; both I2C lines released after a STOP. The high byte
    // drives reset, LNB and LEDs, at rest reset high, LNB supply off at 13 V, both stream LEDs off.
    static constexpr uint8_t LowDirections = ReceiverProfile.lowDirections;
    static constexpr uint8_t LowDirectionsSdaIn = ReceiverProfile.lowDirectionsSdaIn;
    static constexpr uint8_t LowDirectionsReleased = ReceiverProfile.lowDirectionsReleased;
    static constexpr uint8_t HighDirections = ReceiverProfile.highDirections;
    static constexpr uint8_t HighIdle = ReceiverProfile.highIdle;

    // The answer reader gives up when nothing came for this long or after this many polls; between
    // polls that find nothing it pauses briefly (on the program clock).
    static constexpr int64_t AnswerTimeoutMicros = 50'000;
    static constexpr int AnswerMaxPolls = 2'000;
    static constexpr int64_t PollPauseMicros = 50;
    // Each phase of the synchronisation test is bounded the same way.
    static constexpr int64_t SyncTimeoutMicros = 100'000;
    static constexpr int SyncMaxTries = 2'000;

    // `showMessage` puts up a message box (when the latency timer cannot be set, and the byte write's
    // boxes of the profiles that have them). The first form is the receiver's engine on device A.
    MpsseEngine(BridgeDevices& devices, std::function<void(const std::string&)> showMessage);
    MpsseEngine(DevicePort port, const MpsseProfile& profile, std::function<void(const std::string&)> showMessage);

    BridgeDevices& devices() { return port_.devices(); }
    const DevicePort& port() const { return port_; }
    const MpsseProfile& profile() const { return profile_; }
    void ShowMessage(const std::string& text)
    {
        if (showMessage_)
            showMessage_(text);
    }

    // Queue and answers. Callers hold I2cLock.
    void ClearMpsseQueue() { queueLength_ = 0; }
    // Drops what was queued after the first `length` bytes.
    void TruncateMpsseQueue(uint32_t length) { queueLength_ = length < queueLength_ ? length : queueLength_; }
    // False (nothing queued) when the bytes do not fit.
    bool QueueMpsseByte(uint8_t byte);
    bool QueueMpsseBytes(std::initializer_list<uint8_t> bytes);
    // Sends the first `count` queued bytes with one write and removes them from the queue; true when
    // all of them were written.
    bool FlushMpsseQueue(uint32_t count);
    bool FlushMpsseQueue() { return FlushMpsseQueue(queueLength_); }
    uint32_t queueLength() const { return queueLength_; }
    const uint8_t* queueData() const { return queue_.data(); }

    // Ends the commands of one answer: a send-immediate; when transactions are batched, an invalid command
    // before it, whose echo (0xFA and the command) marks the end of the answer.
    bool QueueAnswerEnd();
    // Waits for the answer bytes of `bitCount` clocked bits and copies them to `destination`. False
    // when the engine does not answer in time or device A fails: answerLost() then stays set until
    // clearAnswerLost(). False as well when more bytes came than were asked for: a stray byte sits
    // among them and nobody can tell which one is the answer, so all of them are dropped and
    // answerDiscarded() stays set until clearAnswerDiscarded() (or clearAnswerLost()). An answer given
    // up on either way leaves device A's receive queue purged, so that none of its bytes, nor a stray
    // one, is taken later for the answer of another command.
    // When transactions are batched the wait is one read of exactly the answer and its end mark, bounded by
    // the answer time-out; an answer that is short is lost, one whose end mark is not where it belongs
    // has a stray byte in it and is discarded.
    bool ReadMpsseResponse(uint8_t* destination, uint32_t bitCount);
    // The waiting read of `count` answer bytes and their end mark (batched transactions).
    bool ReadAnswers(uint8_t* destination, uint32_t count);
    // Whether I2C transactions are batched (the profile's choice at first; the benchmarks compare both).
    bool batched() const { return batched_; }
    void setBatched(bool on)
    {
        batched_ = on;
        answerWaitSet_ = false;
    }
    bool answerLost() const { return answerLost_; }
    bool answerDiscarded() const { return answerDiscarded_; }
    // A transfer starts with both marks cleared; a transaction clears the discarded mark only.
    void clearAnswerLost()
    {
        answerLost_ = false;
        answerDiscarded_ = false;
    }
    void clearAnswerDiscarded() { answerDiscarded_ = false; }

    // The commands that clock `bitCount` bits of `data` out (MSB first), or in. False, with nothing
    // queued, while the device is not open.
    bool QueueClockBitsOut(uint32_t bitCount, const uint8_t* data);
    bool QueueClockBitsIn(uint32_t bitCount);

    // Checks that the engine runs in step with us: an invalid command must come back as 0xFA followed by
    // the command. Every answer byte that came before that echo is dropped and the receive queue is
    // purged after it, so the next transfer starts from an empty queue. Callers hold I2cLock.
    bool SyncMpsse();

    // Resets the device and sets it up as I2C master at I2cClockDivisor. Takes I2cLock.
    bool InitMpsseI2c();

    std::mutex I2cLock;
    uint16_t I2cClockDivisor = 0;
    uint8_t LowGpioImage = 0;  // value last given to the low GPIO byte
    uint8_t HighGpioImage = 0; // value last written to the high GPIO byte (the profile's idle at start)
    std::array<uint8_t, ResponseCapacity> MpsseResponse{};

private:
    // Reads and drops whatever waits in the device's receive queue; false when its status fails.
    bool DrainAnswers();
    // Empties the device's receive queue; false when the purge fails.
    bool PurgeAnswers();

    DevicePort port_;
    MpsseProfile profile_;
    std::function<void(const std::string&)> showMessage_;
    std::array<uint8_t, QueueCapacity> queue_{};
    uint32_t queueLength_ = 0;
    bool answerLost_ = false;
    bool answerDiscarded_ = false;
    bool batched_;
    bool answerWaitSet_ = false; // device A's read time-out is the answer time-out
};

} // namespace ondrel::hw
