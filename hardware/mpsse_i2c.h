#pragma once
// The bit-banged I2C master on an MPSSE engine (the receiver's device A, or a channel of the test
// bench, each with its profile): START and STOP, byte write with its
// acknowledge and byte read, and the complete transfers the drivers use: demodulator registers
// (16-bit register addresses), registers of the tuners and the LNA behind the demodulator's I2C
// repeater, the STB6100 block read and the display writes. Addresses are 8-bit write addresses.
// Every transfer is one or a few transactions. On a batched engine each transaction is first sent whole,
// in one write with one waiting read of its answers; when a byte of it was refused or its answer is void,
// it is done again byte by byte from its start. Byte by byte, each I2C byte is one write and one read of
// device A; a refused byte is retried, then the whole transaction, a fixed number of times per transfer.
// The engine cannot stop a write at a refused byte: whatever follows it in the same write reaches the
// bus. So one write carries several transactions only where sending them again is harmless: runs of
// register reads, runs of writes to registers that only store their values, and the display units the
// display drivers put together.
#include "hardware/demod_registers.h"
#include "hardware/i2c_batch.h"
#include "hardware/mpsse_engine.h"
#include "hardware/regmaps/register_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ondrel::hw {

class MpsseI2c {
public:
    // The demodulator's repeater register I2CRPT and its value at rest; with bit 7 set it opens.
    static constexpr uint16_t RepeaterRegister = demodreg::I2CRPT;
    static constexpr uint8_t I2cRepeaterValue = 0x38;

    explicit MpsseI2c(MpsseEngine& engine) : engine_(engine) {}

    MpsseEngine& engine() { return engine_; }

    // Bus conditions and bytes. They are queued, not sent, except where a byte needs its answer. Callers
    // hold I2cLock. START and STOP are false (nothing queued) while the device is not open.
    bool I2cStart();
    bool I2cStop();
    // Clocks the byte out; true when the device acknowledged it.
    bool I2cWriteByteAck(uint8_t byte);
    // Clocks one byte in (no acknowledge bit of its own).
    bool I2cReadByte(uint8_t& byte);

    // Transfers; each takes I2cLock for its own transactions.
    // One register; on failure the value is 0.
    bool ReadDemodRegister(uint8_t address, uint16_t reg, uint8_t& value);
    bool WriteDemodRegister(uint8_t address, uint16_t reg, uint8_t value);
    // Runs of independent register transactions to one demodulator, in order, with no decision between
    // them: on a batched engine as many share one write as the engine's queue and one answer packet hold,
    // and their answers come with one read. The first transaction that was refused or whose answer is void
    // is done again on its own, as the single routines do; the ones after it in that write are sent again
    // with the next write. The run stops at the first that fails. Returns how many succeeded from the
    // first on (`values` holds what those reads read; the failed read's value is 0).
    // Writes of a run share a write only where their registers just store their values: those after a
    // refused one may have taken effect before it, and are written again after it. A register whose write
    // does more (a reset, a command, a counter cleared, the clock, the repeater: register_effects.h) is
    // written on its own, here whatever the caller handed over.
    size_t WriteDemodRegisters(uint8_t address, std::span<const RegisterWrite> writes);
    size_t ReadDemodRegisters(uint8_t address, std::span<const uint16_t> regs, uint8_t* values);
    // Behind the repeater of demodulator `demod` (opened with 0xB8, closed with 0x38).
    bool WriteTunerRegister(uint8_t demod, uint8_t device, uint8_t reg, uint8_t value);
    bool ReadTunerRegister(uint8_t demod, uint8_t device, uint8_t reg, uint8_t& value);
    // Behind the repeater of the demodulator at 0xD2 (0xB8 / 0x38).
    bool ReadTunerRegisterAtD2(uint8_t device, uint8_t reg, uint8_t& value);
    // Repeater opened at 0xD0 with 0xC8 (the test bench: 0xB8) and closed at `demod` with 0x48.
    bool ReadTunerRegisterOpenAtD0(uint8_t demod, uint8_t device, uint8_t reg, uint8_t& value);
    // The STB6100's 12 registers in one read behind the demodulator at 0xD4 (0xC8 / 0x48); `block`
    // is written only when the whole read succeeded.
    bool ReadStb6100Block(uint8_t device, std::array<uint8_t, 12>& block);
    // Display writes (no repeater): the address and one byte, with a 10 us wait between them; the address,
    // a control byte and a value.
    bool I2cWriteSingleByte(uint8_t device, uint8_t byte);
    bool I2cWriteRegister8(uint8_t device, uint8_t control, uint8_t value);
    // A unit of I2cWriteRegister8 transactions sent whole in one write with one waiting read, as the
    // display driver puts it together (where sending it again from its start does no harm). Nothing is
    // retried here: Refused (some byte refused, or the answer void) leaves it to the caller to do the unit
    // again transaction by transaction; NotSent when the engine goes byte by byte or the unit does not fit
    // one write (at most MaxRegister8Unit transactions always do).
    struct Register8Write {
        uint8_t control;
        uint8_t value;
    };
    enum class Unit : uint8_t { Acknowledged, Refused, NotSent };
    static constexpr size_t MaxRegister8Unit = I2cBatch::MaxAnswers / 3;
    Unit I2cWriteRegister8Unit(uint8_t device, std::span<const Register8Write> writes);
    // On the test bench's profiles the repeater and display transfers above first clear bit 4 of the
    // low GPIO image (the plain demodulator register transfers do not).

private:
    struct Repeater {
        uint8_t openAt;
        uint8_t openValue;
        uint8_t closeAt;
        uint8_t closeValue;
        uint32_t openWaitMicros;
    };
    // Opens the repeater, runs up to 11 device transactions under I2cLock until one succeeds, closes
    // the repeater. A failed opening returns at once (the repeater may stay open).
    // `ops` is the device transaction sent whole on a batched engine, `data` where the bytes it reads go.
    template <typename Transaction>
    bool RepeaterTransfer(const Repeater& repeater, const I2cOps& ops, uint8_t* data, Transaction&& transaction);
    // Batched engines: the device transaction and the write that closes the repeater in one write, as
    // nothing is decided between them. Whether the device transaction was acknowledged (its bytes then in
    // `data`), whether the closing write went out with it and whether that was acknowledged; all false
    // when nothing was sent, the first two when the answer is void.
    struct DeviceAndClose {
        bool device = false;
        bool closeSent = false;
        bool closed = false;
    };
    DeviceAndClose BatchedWithClose(const Repeater& repeater, const I2cOps& ops, uint8_t* data);
    // One transaction sent whole (batched engines only): true when every byte was acknowledged, with the
    // bytes read in `data`; false when it is to be done byte by byte.
    bool Batched(const I2cOps& ops, uint8_t* data = nullptr);
    // A run of `count` independent transactions: transaction k is `opsOf(k)`, its read bytes go to
    // `done(k, bytes)`; `single(k)` does one on its own. Returns how many succeeded from the first on.
    template <typename OpsOf, typename Done, typename Single>
    size_t Run(size_t count, OpsOf&& opsOf, Done&& done, Single&& single);
    // Register read behind a repeater: register pointer, then the byte.
    bool RepeaterReadTransaction(uint8_t device, uint8_t reg, uint8_t& value);
    // Tries a step up to `tries` times; gives up early when the engine stopped answering.
    template <typename Step>
    bool Retry(int tries, Step&& step);
    bool StartWithAddress(uint8_t address);
    bool StopAndFlush();
    void ClearLowBit4();

    MpsseEngine& engine_;
};

} // namespace ondrel::hw
