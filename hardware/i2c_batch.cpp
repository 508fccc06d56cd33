#include "i2c_batch.h"

#include "hardware/mpsse_commands.h"

namespace ondrel::hw {

namespace {
// SCL is the engine's clock line, SDA its data out line (and, wired to it, its data in).
constexpr uint8_t sclHigh = mpsse::ClockLine;
constexpr uint8_t sdaHigh = mpsse::DataOutLine;
constexpr uint32_t answerEndBytes = 2; // the end mark's command and the send-immediate
} // namespace

void QueueStartCondition(MpsseEngine& e)
{
    const MpsseProfile& p = e.profile();
    // Each line state is sent several times so that it holds long enough on the bus.
    const StartHolds holds = StartHoldCounts(p, e.I2cClockDivisor);
    e.LowGpioImage |= sclHigh | sdaHigh;
    for (int i = 0; i < holds.bothHigh; ++i)
        e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirections});
    e.LowGpioImage &= ~sdaHigh;
    for (int i = 0; i < holds.sdaLow; ++i)
        e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirections});
    e.LowGpioImage &= ~(sclHigh | sdaHigh);
    for (int i = 0; i < holds.bothLow; ++i)
        e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirections});
}

void QueueStopCondition(MpsseEngine& e)
{
    const MpsseProfile& p = e.profile();
    e.LowGpioImage = static_cast<uint8_t>((e.LowGpioImage | sclHigh) & ~sdaHigh);
    for (int i = 0; i < 4; ++i)
        e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirections});
    e.LowGpioImage |= sdaHigh;
    for (int i = 0; i < 4; ++i)
        e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirections});
    e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirectionsReleased});
}

I2cBatch::I2cBatch(MpsseEngine& engine) : engine_(engine) { engine_.ClearMpsseQueue(); }

void I2cBatch::SdaDrivenIfPending()
{
    if (sdaOutPending_)
        engine_.QueueMpsseBytes({mpsse::SetLow, engine_.LowGpioImage, engine_.profile().lowDirectionsSdaOut});
    sdaOutPending_ = false;
}

void I2cBatch::QueueOp(const I2cOp& op, Transaction& t)
{
    MpsseEngine& e = engine_;
    const MpsseProfile& p = e.profile();
    switch (op.kind) {
    case I2cOp::Kind::Start:
        // The byte routines' START starts from an empty queue: SDA is not driven again before it.
        sdaOutPending_ = false;
        QueueStartCondition(e);
        break;
    case I2cOp::Kind::Stop:
        sdaOutPending_ = false;
        QueueStopCondition(e);
        break;
    case I2cOp::Kind::Write:
        SdaDrivenIfPending();
        e.QueueClockBitsOut(8, &op.byte);
        e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirectionsSdaIn});
        e.QueueClockBitsIn(1);
        t.isAck.push_back(true);
        sdaOutPending_ = true;
        break;
    case I2cOp::Kind::Read:
        SdaDrivenIfPending();
        e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, p.lowDirectionsSdaIn});
        e.QueueClockBitsIn(8);
        t.isAck.push_back(false);
        sdaOutPending_ = true;
        break;
    case I2cOp::Kind::AckBit: {
        SdaDrivenIfPending();
        const uint8_t ack = 0x00;
        e.QueueClockBitsOut(1, &ack);
        break;
    }
    case I2cOp::Kind::Hold: {
        // As the byte routines leave the lines while they wait: after an answer SDA is still released.
        const uint8_t directions = sdaOutPending_ ? p.lowDirectionsSdaIn : p.lowDirectionsSdaOut;
        for (int i = 0; i < op.byte * HoldCommandsPerMicrosecond; ++i)
            e.QueueMpsseBytes({mpsse::SetLow, e.LowGpioImage, directions});
        break;
    }
    }
}

bool I2cBatch::Add(const I2cOps& ops)
{
    const uint32_t queued = engine_.queueLength();
    const uint8_t image = engine_.LowGpioImage;
    const bool pending = sdaOutPending_;
    Transaction t{answers_, 0, {}};
    // A full queue refuses the bytes that do not fit; the length check below sees it. Each op queues at
    // most a few dozen bytes, so a margin of that keeps a refused command from passing unnoticed.
    constexpr uint32_t margin = 64;
    bool fits = true;
    for (const I2cOp& op : ops) {
        if (engine_.queueLength() + margin + answerEndBytes > MpsseEngine::QueueCapacity) {
            fits = false;
            break;
        }
        QueueOp(op, t);
    }
    t.answers = static_cast<uint32_t>(t.isAck.size());
    if (!fits || answers_ + t.answers > MaxAnswers) {
        engine_.TruncateMpsseQueue(queued);
        engine_.LowGpioImage = image;
        sdaOutPending_ = pending;
        return false;
    }
    answers_ += t.answers;
    transactions_.push_back(std::move(t));
    return true;
}

bool I2cBatch::Send()
{
    engine_.QueueAnswerEnd();
    sdaOutPending_ = false;
    if (!engine_.FlushMpsseQueue())
        return false;
    return engine_.ReadAnswers(answerBytes_.data(), answers_);
}

bool I2cBatch::Acknowledged(size_t t) const
{
    const Transaction& tr = transactions_[t];
    for (uint32_t i = 0; i < tr.answers; ++i)
        if (tr.isAck[i] && (answerBytes_[tr.firstAnswer + i] & 0x01) != 0)
            return false;
    return true;
}

void I2cBatch::ReadBytes(size_t t, uint8_t* out) const
{
    const Transaction& tr = transactions_[t];
    for (uint32_t i = 0; i < tr.answers; ++i)
        if (!tr.isAck[i])
            *out++ = answerBytes_[tr.firstAnswer + i];
}

} // namespace ondrel::hw
