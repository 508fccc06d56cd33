#pragma once
// The MPSSE command engine of bridge device A as the program drives it: command bytes are gathered in a
// queue and sent with one write; the engine's answers are read back by a bounded reader. It also holds
// what every I2C and GPIO routine shares: the queue, the image of the low GPIO byte, the shadow of the
// high byte, the last answer, the clock divisor and the program's one lock, I2cLock.
#include "hardware/bridge_devices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>

namespace ondrel::hw {

class MpsseEngine {
public:
    static constexpr uint32_t QueueCapacity = 1024;
    static constexpr uint32_t ResponseCapacity = 64;

    // Low GPIO byte directions: I2C lines and the second LNB supply driven; SDA released for reading;
    // both I2C lines released after a STOP. The high byte always drives reset, LNB and LEDs.
    static constexpr uint8_t LowDirections = 0x33;
    static constexpr uint8_t LowDirectionsSdaIn = 0x31;
    static constexpr uint8_t LowDirectionsReleased = 0x30;
    static constexpr uint8_t HighDirections = 0xF1;
    // High byte at rest: reset line high, LNB supply off at 13 V, both stream LEDs off.
    static constexpr uint8_t HighIdle = 0x6F;

    // The answer reader gives up when nothing came for this long or after this many polls; between
    // polls that find nothing it pauses briefly (on the program clock).
    static constexpr int64_t AnswerTimeoutMicros = 50'000;
    static constexpr int AnswerMaxPolls = 2'000;
    static constexpr int64_t PollPauseMicros = 50;
    // Each phase of the synchronisation test is bounded the same way.
    static constexpr int64_t SyncTimeoutMicros = 100'000;
    static constexpr int SyncMaxTries = 2'000;

    // `showMessage` puts up a message box (used once: when the latency timer cannot be set).
    MpsseEngine(BridgeDevices& devices, std::function<void(const std::string&)> showMessage);

    BridgeDevices& devices() { return devices_; }

    // Queue and answers. Callers hold I2cLock.
    void ClearMpsseQueue() { queueLength_ = 0; }
    // False (nothing queued) when the bytes do not fit.
    bool QueueMpsseByte(uint8_t byte);
    bool QueueMpsseBytes(std::initializer_list<uint8_t> bytes);
    // Sends the first `count` queued bytes with one write and removes them from the queue; true when
    // all of them were written.
    bool FlushMpsseQueue(uint32_t count);
    bool FlushMpsseQueue() { return FlushMpsseQueue(queueLength_); }
    uint32_t queueLength() const { return queueLength_; }
    const uint8_t* queueData() const { return queue_.data(); }

    // Waits for the answer bytes of `bitCount` clocked bits and copies them to `destination`. False
    // when the engine does not answer in time or device A fails: answerLost() then stays set until
    // clearAnswerLost(). False as well when more bytes came than were asked for: a stray byte sits
    // among them and nobody can tell which one is the answer, so all of them are dropped and
    // answerDiscarded() stays set until clearAnswerDiscarded() (or clearAnswerLost()). An answer given
    // up on either way leaves device A's receive queue purged, so that none of its bytes, nor a stray
    // one, is taken later for the answer of another command.
    bool ReadMpsseResponse(uint8_t* destination, uint32_t bitCount);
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
    // queued, while device A is not open.
    bool QueueClockBitsOut(uint32_t bitCount, const uint8_t* data);
    bool QueueClockBitsIn(uint32_t bitCount);

    // Checks that the engine runs in step with us: an invalid command must come back as 0xFA followed by
    // the command. Every answer byte that came before that echo is dropped and the receive queue is
    // purged after it, so the next transfer starts from an empty queue. Callers hold I2cLock.
    bool SyncMpsse();

    // Resets device A and sets it up as I2C master at I2cClockDivisor. Takes I2cLock.
    bool InitMpsseI2c();

    std::mutex I2cLock;
    uint16_t I2cClockDivisor = 0;
    uint8_t LowGpioImage = 0;           // value last given to the low GPIO byte
    uint8_t HighGpioImage = HighIdle;   // value last written to the high GPIO byte
    std::array<uint8_t, ResponseCapacity> MpsseResponse{};

private:
    // Reads and drops whatever waits in device A's receive queue; false when its status fails.
    bool DrainAnswers();
    // Empties device A's receive queue; false when the purge fails.
    bool PurgeAnswers();

    BridgeDevices& devices_;
    std::function<void(const std::string&)> showMessage_;
    std::array<uint8_t, QueueCapacity> queue_{};
    uint32_t queueLength_ = 0;
    bool answerLost_ = false;
    bool answerDiscarded_ = false;
};

} // namespace ondrel::hw
