#pragma once
// A simulated board with the tuner(s) and LNAs of one front-end module behind the I2C repeater of a
// stand-in demodulator: a plain 16-bit register file whose repeater register (0xF12A) opens the tuner
// bus while bit 7 of the value last written to it is set.
#include "mpsse_fixture.h"

#include "hardware/tuners/tuners.h"
#include "sim/tuner_models.h"

#include <memory>
#include <utility>
#include <vector>

namespace ondrel::testing {

// The demodulator of each module kind.
inline uint8_t DemodAddressOfKind(int kind)
{
    switch (kind) {
    case 3:
        return 0xD4;
    case 5:
    case 6:
        return 0xD2;
    case 7:
        return 0xD6;
    default:
        return 0xD0;
    }
}

class TunerBench {
public:
    static constexpr uint16_t Repeater = 0xF12A;
    using Writes = std::vector<std::pair<uint8_t, uint8_t>>;

    // `withTuners` false leaves the tuner bus empty (a module whose tuner does not answer).
    explicit TunerBench(int kind, bool withTuners = true)
        : demodAddress(DemodAddressOfKind(kind))
    {
        EXPECT_TRUE(board.start());
        demod = board.attach(demodAddress, 2);
        demod->setReg(Repeater, 0x38);
        if (withTuners)
            models = sim::attachTunerModels(board.channelA(), board.library->board().time(), kind, repeaterOpen());
    }

    hw::TunerBus bus() { return {board.i2c(), demodAddress}; }
    sim::TunerRegisterModel& tuner() { return *models.tuner; }

    // The gate of the stand-in demodulator, for devices a test attaches itself.
    std::function<bool()> repeaterOpen()
    {
        return [d = demod] { return (d->reg(Repeater) & 0x80) != 0; };
    }

    // The repeater values written to a demodulator, in order.
    static std::vector<uint8_t> repeaterWrites(sim::RegisterFileDevice& device)
    {
        std::vector<uint8_t> values;
        for (const auto& [reg, value] : device.writes())
            if (reg == Repeater)
                values.push_back(value);
        return values;
    }

    // How often the device's register was read: transactions that only set the register pointer.
    int registerReads(uint8_t device, uint8_t reg)
    {
        const std::vector<sim::I2cEvent> log = board.channelA().busLog();
        int reads = 0;
        using Kind = sim::I2cEvent::Kind;
        for (size_t i = 0; i + 3 < log.size(); ++i)
            reads += log[i].kind == Kind::Start && log[i + 1].kind == Kind::Byte && log[i + 1].value == device
                && log[i + 1].ack && log[i + 2].kind == Kind::Byte && log[i + 2].value == reg && log[i + 2].ack
                && log[i + 3].kind == Kind::Stop;
        return reads;
    }

    // The registers written, without their values.
    static std::vector<uint8_t> registersOf(const Writes& writes)
    {
        std::vector<uint8_t> regs;
        for (const auto& w : writes)
            regs.push_back(w.first);
        return regs;
    }

    SimBoard board;
    const uint8_t demodAddress;
    std::shared_ptr<sim::RegisterFileDevice> demod;
    sim::TunerModels models;
};

} // namespace ondrel::testing
