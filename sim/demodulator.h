#pragma once
// A simulated satellite demodulator on the I2C bus: STV0903, STV0913 or the dual-path STV0910. Its
// registers are 16-bit addressed, 0xF000 to 0xFFFF: a write transaction sets the register pointer with
// its first two bytes (high byte first) and stores the bytes after them; a read transaction returns
// registers from the pointer on. The pointer advances after every byte and is kept across STOP.
//
// Registers echo what was written, except those the model owns: the identity registers (MID, and DID
// on the STV0913 and STV0910) and any register a model of the chip's behaviour takes over with own().
// A bus write to an owned register is acknowledged and logged but changes nothing; the model sets it
// with setReg(). Outside 0xF000-0xFFFF reads give 0 and writes are dropped.
//
// The I2C repeater: bit 7 of I2CRPT (0xF12A; on the STV0910 also P2_I2CRPT, 0xF12B) connects the
// tuner bus. Devices behind it are attached to the bus with a gate that asks repeaterOpen().
//
// On the STV0910 a per-path register of path 2 sits 0x200 below the path-1 register of the same name
// (0xF4xx/0xF5xx -> 0xF2xx/0xF3xx); pathAddress() and the path accessors follow that rule.
//
// A behaviour (the simulated carrier) can be given the chip: it hears every register write the bus
// delivers and answers the registers it models before the file does.
//
// Thread-safe: the bus calls it under the channel's lock, tests read it from their own thread.
#include "i2c_device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ondrel::sim {

enum class DemodChip : uint8_t { Stv0903, Stv0913, Stv0910 };

// What the chip does with its registers beyond keeping them. Called with the demodulator's lock held:
// it must not call back into the demodulator.
class DemodulatorBehaviour {
public:
    virtual ~DemodulatorBehaviour() = default;
    // A register write the bus delivered and the chip acknowledged (owned registers included).
    virtual void written(uint16_t address, uint8_t value) = 0;
    // The value of a register the behaviour models; nothing for the others (they read from the file).
    virtual std::optional<uint8_t> answer(uint16_t address) = 0;
};

class Demodulator final : public I2cDevice {
public:
    static constexpr uint16_t FirstRegister = 0xF000;
    static constexpr uint16_t MID = 0xF100;
    static constexpr uint16_t DID = 0xF101;
    static constexpr uint16_t I2CRPT = 0xF12A;
    static constexpr uint16_t P2_I2CRPT = 0xF12B;

    // The chip's identity byte (MID) as the chip reports it after power-on.
    static uint8_t defaultIdentity(DemodChip chip);

    explicit Demodulator(DemodChip chip);

    DemodChip chip() const { return chip_; }
    bool dual() const { return chip_ == DemodChip::Stv0910; }

    // I2cDevice.
    bool answers(bool read) override;
    void start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override;

    // The register as the bus reads it.
    uint8_t reg(uint16_t address);
    // Sets a register, owned or not (the model's side; not logged as a write).
    void setReg(uint16_t address, uint8_t value);
    // From now on bus writes leave this register alone.
    void own(uint16_t address);
    // The identity byte MID (owned).
    void setIdentity(uint8_t mid) { setReg(MID, mid); }

    // The address of a per-path register of `path` (1 or 2) named by its path-1 address. Only the
    // STV0910 has a path 2; on the single-path chips every path is path 1.
    uint16_t pathAddress(int path, uint16_t path1Address) const;
    uint8_t pathReg(int path, uint16_t path1Address) { return reg(pathAddress(path, path1Address)); }
    void setPathReg(int path, uint16_t path1Address, uint8_t value) { setReg(pathAddress(path, path1Address), value); }

    // The repeater of a path is open (bit 7 of its I2CRPT set); any path's on the dual chip.
    bool repeaterOpen(int path = 1);
    bool anyRepeaterOpen();
    // The registers whose write the chip itself acts on (beyond a behaviour's): the repeaters, which
    // connect or cut the tuner bus at once. Sorted.
    static std::vector<uint16_t> registersActingWhenWritten(DemodChip chip);

    // Fault: the value byte of a write to this register is not acknowledged (and not stored).
    void refuseWrites(uint16_t address);
    // Fault: the chip does not acknowledge its read address while the pointer is on this register, so
    // every read of it fails (writes to it still work).
    void refuseReads(uint16_t address);
    // Both kinds of refusal end.
    void clearRefusals();

    // The register writes the bus delivered, in order (the latest 65536 at least): (register, value).
    std::vector<std::pair<uint16_t, uint8_t>> writes();
    void clearWrites();

    void setBehaviour(std::shared_ptr<DemodulatorBehaviour> behaviour);

private:
    static constexpr size_t registerCount = 0x1000;

    bool inFile(uint32_t address) const { return address >= FirstRegister && address - FirstRegister < registerCount; }
    uint8_t regLocked(uint16_t address) const { return inFile(address) ? regs_[address - FirstRegister] : 0; }
    uint8_t readLocked(uint16_t address);

    const DemodChip chip_;
    std::mutex mutex_;
    std::array<uint8_t, registerCount> regs_{};
    std::array<bool, registerCount> owned_{};
    std::set<uint16_t> refused_;
    std::set<uint16_t> unreadable_;
    uint16_t pointer_ = 0;
    int pointerBytesSeen_ = 0; // of the current write transaction
    std::vector<std::pair<uint16_t, uint8_t>> writes_;
    std::shared_ptr<DemodulatorBehaviour> behaviour_;
};

} // namespace ondrel::sim
