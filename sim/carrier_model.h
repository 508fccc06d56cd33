#pragma once
// The carriers on a simulated bridge's antenna inputs and what its demodulator makes of them: the
// search that a start code written to DMDISTATE sets going, the lock when the chip, the tuner, the LNB
// supply and the tone are set for a carrier, the status and measurement registers that show it, and the
// transport stream it hands to channel B while the stream is locked. The model is described in
// sim/README.md ("The simulated carrier"); its register addresses are in carrier_registers.h.
//
// It hears the demodulator's register writes (DemodulatorBehaviour), the tuners' writes and the GPIO
// outputs, and feeds channel B (StreamFeed). Every change is taken at the board time it happens; the
// timed steps of a search (each carrier judged every search period of 10 ms + 40,000 symbols from the
// start code until one locks, FEC and stream 20,000 symbols after the lock) and the carriers' own changes
// (outages, C/N steps) are settled at their own times before any later change.
//
// Thread-safe. Lock order: channel A or B, then the demodulator, then this model, then a tuner.
#include "carrier_setup.h"
#include "channel_b.h"
#include "demodulator.h"
#include "gpio_pins.h"
#include "sim_time.h"
#include "ts_looper.h"
#include "tuner_register_model.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ondrel::sim {

class CarrierModel final : public DemodulatorBehaviour, public StreamFeed {
public:
    struct Carrier {
        CarrierSetup setup;
        std::unique_ptr<TsLooper> stream; // at the carrier's useful bit rate
    };
    // The tuner each input reaches: on the STV6120 module both inputs go to the one chip (its register 9
    // routes them), on the two-tuner module each has its own, the single-input modules have input A only.
    struct Tuners {
        std::shared_ptr<TunerRegisterModel> inputA;
        std::shared_ptr<TunerRegisterModel> inputB;
    };

    CarrierModel(Time& time, DemodChip chip, int nimKind, double loErrorPpm, Tuners tuners,
                 std::vector<Carrier> carriers);

    // What a write of a register does in the model beyond storing its value: a command, a counter
    // cleared, a reset started by setting its bit 0 (the stream output's holds the stream until the bit is
    // cleared; the packet delineator's is counted, as the stream is not modelled at its level).
    enum class WriteAction : uint8_t { None, SearchCommand, ClearErrors1, ClearErrors2, ClearLdpcErrors, DelineatorReset, StreamOutputReset };
    // The action of a write to `address` (as on the bus) of `chip`; on the STV0910 the path registers
    // acted on are path 2's.
    static WriteAction actionOf(DemodChip chip, uint16_t address);
    // The registers whose write the model acts on (actionOf is not None), as on the bus, sorted.
    static std::vector<uint16_t> registersActingWhenWritten(DemodChip chip);

    // DemodulatorBehaviour.
    void written(uint16_t address, uint8_t value) override;
    std::optional<uint8_t> answer(uint16_t address) override;
    // StreamFeed.
    void deliver(int64_t from, int64_t to, const Sink& sink) override;
    int64_t waitFor(int64_t now, uint64_t bytes) override;

    void gpioChanged(const GpioOutputs& outputs);
    void tunerWritten();

    // For tests.
    struct State {
        bool searching = false;
        bool demodLocked = false;
        bool streamLocked = false;
        int carrier = -1; // the carrier locked to
        int delineatorResets = 0; // PDELCTRL1 bit 0 set after it was clear
    };
    State state();
    // The board time from which the carriers' own changes (outages, C/N steps) are counted.
    int64_t startMicros() const { return start_; }
    // What keeps a carrier from locking now (the first condition that fails); empty when nothing does.
    std::string whyNotLocked(size_t carrier);

private:
    enum class Phase : uint8_t { Idle, Searching, Locked };
    struct FlowPoint {
        int64_t time;
        int carrier; // the carrier whose stream flows from then on; -1: none
    };

    uint8_t reg(uint16_t address) const { return regs_[address - Demodulator::FirstRegister]; }
    uint8_t pathReg(uint16_t path1Address) const { return reg(static_cast<uint16_t>(path1Address - pathOffset_)); }
    std::optional<uint16_t> path1Of(uint16_t address) const;
    double masterClock() const;

    // Condition checks at board time `t` (empty: holds).
    std::string receptionFailing(size_t c, int64_t t) const;
    std::string failing(size_t c, int64_t t) const;
    double cnAt(size_t c, int64_t t) const { return carriers_[c].setup.cnDbAt(t - start_); }
    // The carrier's next change of its own after `t` (board time); -1: none.
    int64_t nextChange(size_t c, int64_t t) const;
    double offsetHz(size_t c) const;
    std::shared_ptr<TunerRegisterModel> tunerFor(size_t c, std::string& why) const;

    void settle(int64_t now);
    // One step of the search due by `now`; false when none is.
    bool searchStep(int64_t now);
    // One change of the locked carrier due by `now` (its FEC, its own change); false when none is.
    bool lockedStep(int64_t now);
    void countErrors(int64_t until);
    void recheck(int64_t now);
    void unlock(int64_t now);
    // The search goes on from `now`: every carrier judged a search period later, and every period on.
    void searchFrom(int64_t now);
    void noteFlow(int64_t time);
    int flowingCarrier() const;
    int64_t searchPeriod(size_t c) const;
    int64_t fecDelay(size_t c) const;
    double bitErrorRate(size_t c) const;

    std::optional<uint8_t> answerPath(uint16_t p1);
    uint16_t noiseReading(uint16_t p1High);
    void levelRegisters(int64_t now, uint16_t& agc1, uint16_t& agc2) const;
    uint64_t bytePosition(size_t c, int64_t time) const;
    double jitter(double spread);

    Time& time_;
    const DemodChip chip_;
    const int nimKind_;
    const double loErrorPpm_;
    const uint16_t pathOffset_;
    const Tuners tuners_;
    std::vector<Carrier> carriers_;
    const int64_t start_; // board time at which every carrier's stream is at its byte 0

    std::mutex mutex_;
    std::vector<uint8_t> regs_; // what was written to 0xF000-0xFFFF
    GpioOutputs gpio_;
    Phase phase_ = Phase::Idle;
    bool armed_ = false; // the last DMDISTATE write was 0x1F
    int delineatorResets_ = 0; // PDELCTRL1 bit 0 set after being clear
    uint8_t searchCode_ = 0;
    std::vector<int64_t> nextJudged_; // each carrier's next judgement in this search
    int64_t lockCheckedUntil_ = 0;    // the locked carrier's own changes are settled up to here
    int carrier_ = -1;
    int64_t fecAt_ = -1; // -1: the FEC never locks (C/N below the threshold)
    bool fec_ = false;
    double errors1_ = 0, errors2_ = 0, ldpcErrors_ = 0;
    int64_t countedUntil_ = 0;
    std::vector<FlowPoint> flow_;
    std::map<uint16_t, uint32_t> latched_; // multi-byte readings, taken at the first byte
    std::mt19937 random_{0x0DBE1u};
    std::vector<uint8_t> buffer_;
};

} // namespace ondrel::sim
