#pragma once
// The I2C bus behind the bridge's command engine, at pin level. SDA and SCL are open-drain lines: low
// while anyone pulls them low. A START or STOP is SDA falling or rising while SCL is high; devices
// take bits on the rising clock edge and change SDA only while SCL is low. Devices are served byte by
// byte (I2cDevice) with their acknowledge bits; the faults of the scenario make them refuse bytes.
#include "i2c_device.h"
#include "scenario.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ondrel::sim {

// What happened on the bus, for tests.
struct I2cEvent {
    enum class Kind : uint8_t { Start, Stop, Byte };
    Kind kind = Kind::Byte;
    uint8_t value = 0; // Byte: the byte
    bool ack = false;  // Byte: acknowledged (by the device for a byte the master wrote, else by the master)
    bool read = false; // Byte: sent by a device to the master
    friend bool operator==(const I2cEvent&, const I2cEvent&) = default;
};

// One drive of both lines by the master, as the engine gave it (true = released). A line state the master
// holds appears as many times as it was driven.
struct LineState {
    bool scl = true;
    bool sda = true;
    friend bool operator==(const LineState&, const LineState&) = default;
};

class I2cBus {
public:
    // Not thread-safe: its owner serialises the calls.
    // A device at its 8-bit write address. A device behind a gate (a repeater such as the demodulator's
    // tuner bus switch) answers only while `reachable` says so.
    void attach(uint8_t address, std::shared_ptr<I2cDevice> device, std::function<bool()> reachable = {});
    void setFaults(std::vector<NackFault> faults);

    // The master's drive of both lines (true = released). When both change at once they change the way
    // a master means them: data only while the clock is low (SDA before a rising SCL, after a falling one).
    // `atNanos` is the board time of the drive, in nanoseconds.
    void drive(bool scl, bool sda, int64_t atNanos = 0);
    bool scl() const { return masterScl_; }
    bool sda() const { return masterSda_ && !deviceSdaLow_; }

    const std::vector<I2cEvent>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    // Every drive of the master while asked for (off at first: a long run would fill it).
    void setRecordLines(bool on) { recordLines_ = on; }
    const std::vector<LineState>& lineLog() const { return lines_; }
    // The board time of each of them, in nanoseconds.
    const std::vector<int64_t>& lineTimes() const { return lineTimes_; }
    void clearLineLog()
    {
        lines_.clear();
        lineTimes_.clear();
    }

private:
    enum class State {
        Idle,       // no transaction, or a read the master ended: wait for START or STOP
        Address,    // taking the address byte
        AddressAck, // the address acknowledge clock
        Write,      // taking a data byte from the master (refused when no device answered the address)
        WriteAck,   // the acknowledge clock of that byte
        Read,       // sending a data byte to the master
        ReadAck,    // the master's acknowledge clock
    };

    void setSda(bool released);
    void setScl(bool released);
    void onStart();
    void onStop();
    void onRisingClock();
    void onFallingClock();
    // An address byte to `address` starts a transaction: the faults count it.
    void countTransaction(uint8_t address);
    bool refuses(uint8_t address, int acknowledged);
    void loadReadByte();
    void record(I2cEvent event);

    struct Attached {
        std::shared_ptr<I2cDevice> device;
        std::function<bool()> reachable; // empty: always
    };
    std::map<uint8_t, Attached> devices_;
    struct Fault {
        NackFault fault;
        int left;          // refusals left, -1 always
        int seen = 0;      // transactions of its device so far
        bool now = false;  // the current transaction is one the fault applies to
    };
    std::vector<Fault> faults_;

    bool masterScl_ = true;
    bool masterSda_ = true;
    bool deviceSdaLow_ = false;

    State state_ = State::Idle;
    int bits_ = 0;
    uint8_t shift_ = 0;
    I2cDevice* selected_ = nullptr;
    uint8_t address_ = 0;
    int acknowledged_ = 0; // bytes of this transaction acknowledged, address included
    uint8_t readByte_ = 0;
    bool masterAck_ = false;
    int64_t nowNanos_ = 0;      // the board time of the drive being taken
    int64_t ackEndedNanos_ = 0; // the fall that ended the last acknowledge clock
    int64_t firstBitNanos_ = 0; // the first rising clock of the byte being taken

    std::vector<I2cEvent> log_;
    bool recordLines_ = false;
    std::vector<LineState> lines_;
    std::vector<int64_t> lineTimes_;
};

} // namespace ondrel::sim
