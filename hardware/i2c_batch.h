#pragma once
// I2C transactions queued whole on an MPSSE engine: their bus conditions, their bytes with the commands
// that read each acknowledge bit, the data bytes clocked in, sent with one write; their answers come back
// with one waiting read. On the bus this is exactly what the byte-by-byte routines clock when every byte
// is acknowledged: the same line states, each held as long, the same bytes in the same order. Several
// independent transactions may share one write, as far as the engine's queue and one answer packet hold;
// as the engine goes on after a refused byte, the callers put together only transactions that may be sent
// again (see MpsseI2c). Callers hold I2cLock.
#include "hardware/mpsse_engine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ondrel::hw {

// One step of a transaction.
struct I2cOp {
    enum class Kind : uint8_t {
        Start,  // START, or repeated START
        Stop,   // STOP (it also clocks the acknowledge after a single byte read)
        Write,  // a byte out and its acknowledge bit in
        Read,   // a byte in (no acknowledge bit of its own)
        AckBit, // an acknowledge bit 0 clocked out after a read byte
        Hold,   // the lines kept as they are for `byte` microseconds (the wait the byte routines make there)
    };
    Kind kind;
    uint8_t byte = 0; // Write: the byte; Hold: the microseconds
};
using I2cOps = std::vector<I2cOp>;

// The line states of START and STOP on the engine's low GPIO byte, queued (the image follows them).
void QueueStartCondition(MpsseEngine& engine);
void QueueStopCondition(MpsseEngine& engine);

class I2cBatch {
public:
    // Most answer bytes one batch asks for: one USB packet of answers (64 bytes, two of them the
    // device's status) less the end mark.
    static constexpr uint32_t MaxAnswers = 60;
    // A held line state is its GPIO command sent again, once for each microsecond: the engine takes about
    // a microsecond for one (START holds each of its states the same way, four times for its 4 us).
    static constexpr int HoldCommandsPerMicrosecond = 1;

    // Starts from an empty queue.
    explicit I2cBatch(MpsseEngine& engine);

    // Queues one transaction; false, with nothing of it queued, when it does not fit beside the ones
    // queued before it.
    bool Add(const I2cOps& ops);
    size_t size() const { return transactions_.size(); }

    // Sends what is queued and reads all answers; false when the answer is void (short, lost, or with a
    // stray byte): then nothing in it may be used.
    bool Send();
    // After Send: whether every byte transaction `t` wrote was acknowledged, and the bytes it read.
    bool Acknowledged(size_t t) const;
    void ReadBytes(size_t t, uint8_t* out) const;

private:
    struct Transaction {
        uint32_t firstAnswer;
        uint32_t answers;
        std::vector<bool> isAck; // per answer: an acknowledge bit, else a data byte
    };
    void QueueOp(const I2cOp& op, Transaction& t);
    void SdaDrivenIfPending();

    MpsseEngine& engine_;
    bool sdaOutPending_ = false; // a byte's answer came: SDA is driven again before the next bits
    std::vector<Transaction> transactions_;
    uint32_t answers_ = 0;
    std::array<uint8_t, MaxAnswers> answerBytes_{};
};

} // namespace ondrel::hw
