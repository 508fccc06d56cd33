/*
 * Plays the part of the demodulator chip: from the registers written, the tuner and the GPIO
 * outputs it decides which simulated carrier is received, and it answers register reads to match.
 * The states run from idle through searching to locked, with the FEC following a while later. Time
 * moves on when the model is used: settle() replays what has fallen due, and it has to run before
 * an input changes. flow_ records when the stream started and stopped, and deliver() turns that
 * into bytes. The entry points that touch this state take mutex_, and the helpers expect it held.
 */
#include "carrier_model.h"

#include "carrier_registers.h"
#include "dvb_modes.h"
#include "measurement_anchors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ondrel::sim {

using namespace carrier_reg;

namespace {

constexpr int64_t searchSetupMicros = 10'000; // before the symbols of the acquisition count
constexpr double acquisitionSymbols = 40'000;
constexpr double fecSymbols = 20'000;

// Rounded up, so a phase does not end before its symbols have passed: 40,000 symbols at 27,500,000
// a second take 1454.5 µs and count as 1455. The rate divides and must not be 0.
int64_t symbolsMicros(double symbols, uint32_t symbolRate)
{
    return static_cast<int64_t>(std::ceil(symbols * 1e6 / symbolRate));
}

bool isStartCode(uint8_t code)
{
    switch (code) {
    case 0x00: case 0x01: case 0x05: case 0x0A: case 0x0B: case 0x11: case 0x14: case 0x15: case 0x18: return true;
    default: return false;
    }
}

// Kinds whose carrier-offset register counts the offset with its sign; the others count it negated.
bool offsetCountsPositive(int nimKind) { return nimKind == 2 || nimKind >= 5; }

int16_t signed16(uint8_t high, uint8_t low) { return static_cast<int16_t>((high << 8) | low); }
uint16_t unsigned15(uint8_t high, uint8_t low) { return static_cast<uint16_t>(((high & 0x7F) << 8) | low); }

uint8_t rollOffCode(double rolloff) { return rolloff == 0.25 ? 1 : rolloff == 0.2 ? 2 : 0; }

uint8_t byteOf(uint32_t v, int shift) { return static_cast<uint8_t>(v >> shift); }

// The timing register TMGREG (signed 24 bits) that shows `offset` to a receiver converting it as
// Round((rate div (2^24 div t)) / 32): only the divider 2^24 div t counts, so the divider that comes
// nearest is taken, with the smallest t that gives it. |t| stays below 2^23: an offset beyond about
// rate / 64 shows as that.
uint32_t timingRegisterFor(uint32_t rate, int32_t offset)
{
    if (offset == 0 || rate == 0)
        return 0;
    const double target = std::abs(static_cast<double>(offset));
    const auto shown = [rate](int64_t divider) { return std::nearbyint(static_cast<double>(rate / divider) / 32.0); };
    // Solves rate / divider / 32 = offset for the divider. Integer division and rounding shift the
    // best one slightly, so a few neighbours are tried. With rate 1,000,000 and offset 100 the
    // ideal is 312.5 and 310 to 315 are tried; 311 is the first exact one, as 1,000,000 div 311 =
    // 3215 and 3215 / 32 rounds to 100.
    const double ideal = rate / (32.0 * target);
    const int64_t first = std::max<int64_t>(2, static_cast<int64_t>(std::floor(ideal)) - 2);
    const int64_t last = std::max<int64_t>(2, static_cast<int64_t>(std::ceil(ideal)) + 2);
    int64_t best = first;
    for (int64_t divider = first; divider <= last; ++divider)
        if (std::abs(shown(divider) - target) < std::abs(shown(best) - target))
            best = divider;
    // The smallest t whose quotient drops to best is one above 2^24 div (best + 1). For 311 that
    // is 53,773 + 1 = 53,774, and 2^24 div 53,774 is 311 again. The lower bound of 2 on the
    // divider keeps t clear of the sign bit.
    const int64_t t = std::min<int64_t>(16'777'216 / (best + 1) + 1, 0x7FFFFF);
    return static_cast<uint32_t>(offset < 0 ? -t : t) & 0xFFFFFF;
}

constexpr int16_t unlockedTimingLock = -20000; // the timing loop holds nothing

// The registers the model acts on when written: by their path-1 address for a path register.
struct ActingRegister {
    uint16_t address;
    bool path;
    CarrierModel::WriteAction action;
};
constexpr std::array<ActingRegister, 7> actingRegisters = {{
    {DMDISTATE, true, CarrierModel::WriteAction::SearchCommand},
    {ERRCTRL1, true, CarrierModel::WriteAction::ClearErrors1},
    {ERRCTRL2, true, CarrierModel::WriteAction::ClearErrors2},
    {PDELCTRL1, true, CarrierModel::WriteAction::DelineatorReset},
    {TSCFGH, true, CarrierModel::WriteAction::StreamOutputReset},
    {LDPCERR1, false, CarrierModel::WriteAction::ClearLdpcErrors},
    {LDPCERR0, false, CarrierModel::WriteAction::ClearLdpcErrors},
}};

// The registers in use lie 0x200 below path 1 on the STV0910 and at path 1 itself on the other
// chips. The table above holds path-1 addresses, so busAddress() takes the offset off and
// path1Of() adds it back.
uint16_t pathOffsetOf(DemodChip chip) { return chip == DemodChip::Stv0910 ? 0x200 : 0; }

uint16_t busAddress(DemodChip chip, const ActingRegister& r)
{
    return r.path ? static_cast<uint16_t>(r.address - pathOffsetOf(chip)) : r.address;
}

} // namespace

CarrierModel::WriteAction CarrierModel::actionOf(DemodChip chip, uint16_t address)
{
    for (const ActingRegister& r : actingRegisters)
        if (busAddress(chip, r) == address)
            return r.action;
    return WriteAction::None;
}

std::vector<uint16_t> CarrierModel::registersActingWhenWritten(DemodChip chip)
{
    std::vector<uint16_t> acting;
    for (const ActingRegister& r : actingRegisters)
        acting.push_back(busAddress(chip, r));
    std::sort(acting.begin(), acting.end());
    return acting;
}

CarrierModel::CarrierModel(Time& time, DemodChip chip, int nimKind, double loErrorPpm, Tuners tuners,
                           std::vector<Carrier> carriers)
    : time_(time), chip_(chip), nimKind_(nimKind), loErrorPpm_(loErrorPpm),
      pathOffset_(pathOffsetOf(chip)), tuners_(std::move(tuners)), carriers_(std::move(carriers)),
      start_(time.nowMicros()), regs_(0x1000, 0), buffer_(16384)
{
    // The history starts with an entry for no stream, so flow_.back() exists from the outset;
    // noteFlow() and deliver() depend on that.
    flow_.push_back({start_, -1});
    countedUntil_ = start_;
}

// ---- registers and conditions ----

std::optional<uint16_t> CarrierModel::path1Of(uint16_t address) const
{
    const uint16_t p1 = static_cast<uint16_t>(address + pathOffset_);
    if (p1 >= 0xF400 && p1 <= 0xF5FF)
        return p1;
    return std::nullopt;
}

double CarrierModel::masterClock() const { return MasterClockHz(chip_, nimKind_, regs_); }

std::shared_ptr<TunerRegisterModel> CarrierModel::tunerFor(size_t c, std::string& why) const
{
    const char input = carriers_[c].setup.input;
    if (nimKind_ == 5 || nimKind_ == 6) {
        // The STV6120's RF input switch of tuner 1: register 9 bits 1-0, 2 for input B.
        const bool routedB = tuners_.inputA && (tuners_.inputA->reg(9) & 0x03) == 2;
        // One tuner serves both inputs on these kinds, so it is returned even when its switch is
        // wrong; callers have to look at why for the failure. On the other kinds a missing tuner
        // gives both nullptr and a reason.
        if (routedB != (input == 'B'))
            why = std::string("the tuner's input switch is not on input ") + input;
        return tuners_.inputA;
    }
    auto tuner = input == 'B' ? tuners_.inputB : tuners_.inputA;
    if (!tuner)
        why = std::string("the module has no input ") + input;
    return tuner;
}

double CarrierModel::offsetHz(size_t c) const
{
    std::string why;
    const auto tuner = tunerFor(c, why);
    if (!tuner)
        return 0;
    // A positive error puts the oscillator below its nominal frequency. Tuned to 1,000,000 kHz
    // with 2 ppm it is at 999,998 kHz, and a carrier at 1,000,000 kHz shows an offset of +2000 Hz.
    const double lo = tuner->frequencyKhz(0) * (1 - loErrorPpm_ * 1e-6);
    return (carriers_[c].setup.frequencyKhz - lo) * 1000.0;
}

// Gives the first reason why the carrier does not arrive, or an empty text when it does. t decides
// just about the carrier's schedule; GPIO, tone and tuner are taken as they stand at the call.
std::string CarrierModel::receptionFailing(size_t c, int64_t t) const
{
    const CarrierSetup& s = carriers_[c].setup;
    if (!s.onAirAt(t - start_))
        return "the carrier is off the air";
    std::string why;
    const auto tuner = tunerFor(c, why);
    if (!why.empty())
        return why;
    const bool b = s.input == 'B';
    const int volts = (b ? gpio_.lnbBOn : gpio_.lnbOn) ? ((b ? gpio_.lnbB18V : gpio_.lnb18V) ? 18 : 13) : 0;
    if (volts != s.lnbVolts)
        return "the LNB supply of input " + std::string(1, s.input) + " is at " + std::to_string(volts) + " V";
    uint16_t toneRegister = b ? P1_DISTXCFG : P2_DISTXCFG;
    if (chip_ == DemodChip::Stv0903)
        toneRegister = DISTXCTL;
    else if (chip_ == DemodChip::Stv0913)
        toneRegister = P1_DISTXCFG;
    const bool tone = (reg(toneRegister) & 0x03) == 0;
    if (tone != s.tone && !s.anyTone)
        return std::string("the 22 kHz tone is ") + (tone ? "on" : "off");
    // The carrier's outer edge, measured from the centre: 500 kHz offset with 2,000,000 symbols a
    // second and roll-off 0.35 gives 500,000 + 1,350,000 = 1,850,000 Hz, which the filter must let
    // through.
    const double edge = std::abs(offsetHz(c)) + s.symbolRate * (1 + s.rolloff) / 2;
    if (edge > TunerLowPassKhz(nimKind_, tuner->registers()) * 1000)
        return "the carrier is outside the tuner's low-pass filter";
    return {};
}

int64_t CarrierModel::nextChange(size_t c, int64_t t) const
{
    const int64_t next = carriers_[c].setup.nextChangeAfter(t - start_);
    return next < 0 ? -1 : start_ + next;
}

std::string CarrierModel::failing(size_t c, int64_t t) const
{
    const CarrierSetup& s = carriers_[c].setup;
    if ((searchCode_ == 0x0A && s.dvbs2) || (searchCode_ == 0x0B && !s.dvbs2))
        return "the search code looks for the other standard";
    const uint8_t modes = pathReg(DMDCFGMD);
    if (!(modes & (s.dvbs2 ? 0x80 : 0x40)))
        return "DMDCFGMD does not search this standard";
    if (std::string why = receptionFailing(c, t); !why.empty())
        return why;
    const double clock = masterClock();
    if (clock <= 0)
        return "the PLL makes no master clock";
    // CARCFG bit 7 set: the carrier is searched over the derotator's whole range; clear: between CFRLOW
    // and CFRUP.
    const double count = (offsetCountsPositive(nimKind_) ? 1 : -1) * offsetHz(c) * 65536 / clock;
    // count is the offset in units of clock / 65536, the scale of the 16-bit limits. At a clock of
    // 135 MHz an offset of 1 MHz gives about 485, or -485 on the kinds that count it negated, so
    // the limits are compared in that sign.
    if (pathReg(CARCFG) & 0x80) {
        if (count < -32768 || count > 32767)
            return "the carrier offset is outside the derotator's range";
    } else if (count < signed16(pathReg(CFRLOW1), pathReg(CFRLOW0)) ||
               count > signed16(pathReg(CFRUP1), pathReg(CFRUP0))) {
        return "the carrier offset is outside CFRLOW..CFRUP";
    }
    const double rate = s.symbolRate * 65536.0 / clock;
    if (modes & 0x10) {
        if (rate < unsigned15(pathReg(SFRLOW1), pathReg(SFRLOW0)) || rate > unsigned15(pathReg(SFRUP1), pathReg(SFRUP0)))
            return "the symbol rate is outside SFRLOW..SFRUP";
    } else if (std::abs(unsigned15(pathReg(SFRINIT1), pathReg(SFRINIT0)) - rate) > 0.01 * rate) {
        return "the symbol rate is not SFRINIT";
    }
    if (!s.dvbs2 && !(pathReg(PRVIT) & (1 << s.dvbsRate)))
        return "PRVIT does not allow the code rate";
    // Lock reaches 2 dB lower than the FEC does: with a threshold of 6 dB a carrier at 5 dB is
    // locked but carries no stream, and at 3 dB it is not found.
    if (cnAt(c, t) < s.thresholdDb() - 2)
        return "the C/N is too low";
    if (s.levelDbm < -90 || s.levelDbm > -10)
        return "the level is outside -90..-10 dBm";
    return {};
}

// ---- time ----

int64_t CarrierModel::searchPeriod(size_t c) const
{
    // At 1,000,000 symbols a second this is 10,000 + 40,000 = 50,000 µs. Slow carriers take
    // longer, so when a search starts the fastest carrier is judged first.
    return searchSetupMicros + symbolsMicros(acquisitionSymbols, carriers_[c].setup.symbolRate);
}

int64_t CarrierModel::fecDelay(size_t c) const { return symbolsMicros(fecSymbols, carriers_[c].setup.symbolRate); }

double CarrierModel::bitErrorRate(size_t c) const
{
    // Error-free from 1 dB above the threshold; a hundredfold more errors per dB below.
    const CarrierSetup& s = carriers_[c].setup;
    const double shortfall = s.thresholdDb() + 1 - cnAt(c, countedUntil_);
    // At the threshold the shortfall is 1 and the rate 1e-5, one dB lower 1e-3, and from two dB
    // lower the cap of 0.1 holds. The C/N is taken at countedUntil_, so countErrors() must ask
    // before it moves that time on.
    return shortfall <= 0 ? 0.0 : std::min(0.1, 1e-7 * std::pow(10.0, 2 * shortfall));
}

void CarrierModel::searchFrom(int64_t now)
{
    phase_ = Phase::Searching;
    carrier_ = -1;
    fec_ = false;
    nextJudged_.resize(carriers_.size());
    for (size_t c = 0; c < carriers_.size(); ++c)
        nextJudged_[c] = now + searchPeriod(c);
}

bool CarrierModel::searchStep(int64_t now)
{
    // The carriers' judgements in time order: the first that holds its conditions then is locked to.
    int next = -1;
    for (size_t c = 0; c < carriers_.size(); ++c)
        if (nextJudged_[c] <= now && (next < 0 || nextJudged_[c] < nextJudged_[static_cast<size_t>(next)]))
            next = static_cast<int>(c);
    if (next < 0)
        return false;
    const auto c = static_cast<size_t>(next);
    const int64_t t = nextJudged_[c];
    if (failing(c, t).empty()) {
        const CarrierSetup& s = carriers_[c].setup;
        phase_ = Phase::Locked;
        carrier_ = next;
        countedUntil_ = lockCheckedUntil_ = t;
        // The lock may come with too little C/N for the FEC; -1 then leaves it to lockedStep() to
        // set a time once the C/N is back.
        fecAt_ = cnAt(c, t) >= s.thresholdDb() ? t + fecDelay(c) : -1;
        fec_ = false;
        return true;
    }
    // Nothing the judgement depends on changes before the registers do (not before `now`) or the carrier
    // does: the judgements up to then fail alike and are passed over.
    const int64_t period = searchPeriod(c);
    const int64_t change = nextChange(c, t);
    // Moves to the first period end not before the change: with period 50,000 and a change 120,000
    // after t that is t + 150,000. In the other branch the result is strictly past now, so
    // settle() comes to an end and a later register write meets a judgement still to come.
    if (change >= 0 && change <= now)
        nextJudged_[c] = t + (change - t + period - 1) / period * period;
    else
        nextJudged_[c] = t + ((now - t) / period + 1) * period;
    return true;
}

bool CarrierModel::lockedStep(int64_t now)
{
    const auto c = static_cast<size_t>(carrier_);
    const int64_t change = nextChange(c, lockCheckedUntil_);
    const bool fecDue = !fec_ && fecAt_ >= 0 && fecAt_ <= now;
    const bool changeDue = change >= 0 && change <= now;
    // When both are due the earlier goes first and the FEC wins a tie; the change stays pending
    // for the next step. This order keeps the stream's start and stop times right.
    if (fecDue && (!changeDue || fecAt_ <= change)) {
        countErrors(fecAt_);
        fec_ = true;
        noteFlow(fecAt_);
        return true;
    }
    if (!changeDue)
        return false;
    // The errors up to the change belong to the old C/N, so they are counted before the state
    // moves on.
    countErrors(change);
    lockCheckedUntil_ = change;
    if (!failing(c, change).empty()) {
        unlock(change);
        // The search restarts at the time of the change, not at the present, so a relock that
        // falls due in between is still found within the same settle().
        searchFrom(change);
        return true;
    }
    // The FEC follows the C/N: lost below the threshold, locked again a while after it returns.
    const CarrierSetup& s = carriers_[c].setup;
    if (cnAt(c, change) < s.thresholdDb()) {
        fec_ = false;
        fecAt_ = -1;
        noteFlow(change);
    } else if (!fec_ && fecAt_ < 0) {
        fecAt_ = change + fecDelay(c);
    }
    return true;
}

void CarrierModel::countErrors(int64_t until)
{
    if (phase_ != Phase::Locked || until <= countedUntil_)
        return;
    // Counts are kept as fractions, so short intervals add up without being rounded away.
    // 1,000,000 bit/s at an error rate of 1e-5 gives 10 errors in a second, and 1 in the LDPC
    // counter.
    const double errors =
        carriers_[static_cast<size_t>(carrier_)].setup.usefulBitRate() * bitErrorRate(static_cast<size_t>(carrier_)) *
        (until - countedUntil_) * 1e-6;
    errors1_ += errors;
    errors2_ += errors;
    ldpcErrors_ += errors / 10;
    countedUntil_ = until;
}

void CarrierModel::settle(int64_t now)
{
    for (;;) {
        // Each step handles one event that is due and reports whether there was one; a lock, its
        // loss and a new search may pass within one call.
        if (phase_ == Phase::Searching && searchStep(now))
            continue;
        if (phase_ == Phase::Locked && lockedStep(now))
            continue;
        break;
    }
    countErrors(now);
}

void CarrierModel::unlock(int64_t now)
{
    phase_ = Phase::Idle;
    carrier_ = -1;
    fec_ = false;
    fecAt_ = -1;
    noteFlow(now);
}

void CarrierModel::recheck(int64_t now)
{
    // A change that breaks a condition of the locked carrier unlocks it; the demodulator searches on.
    if (phase_ == Phase::Locked && !failing(static_cast<size_t>(carrier_), now).empty()) {
        unlock(now);
        searchFrom(now);
    }
    // Needed even without an unlock, since a write to TSCFGH alone can stop or start the stream.
    noteFlow(now);
}

int CarrierModel::flowingCarrier() const
{
    return phase_ == Phase::Locked && fec_ && !(pathReg(TSCFGH) & 0x01) ? carrier_ : -1;
}

void CarrierModel::noteFlow(int64_t time)
{
    const int now = flowingCarrier();
    // Times in flow_ must not run backwards, since deliver() walks it in order; the maximum sees
    // to that.
    if (now != flow_.back().carrier)
        flow_.push_back({std::max(time, flow_.back().time), now});
}

// ---- events ----

void CarrierModel::written(uint16_t address, uint8_t value)
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    // Brought up to date with the old register value first; otherwise judgements that fell due
    // earlier would see the new one.
    settle(now);
    uint8_t& reg = regs_[address - Demodulator::FirstRegister];
    const uint8_t before = reg;
    reg = value;
    switch (actionOf(chip_, address)) {
    case WriteAction::SearchCommand: {
        // The low five bits are the command. 0x1F stops and arms, 0x1C stops without arming, and a
        // start code works just when armed: 0x1F then 0x15 starts a search, while a second 0x15
        // changes nothing.
        const uint8_t code = value & 0x1F;
        if (code == 0x1F || code == 0x1C) {
            unlock(now);
            armed_ = code == 0x1F;
        } else if (armed_ && isStartCode(code)) {
            searchCode_ = code;
            searchFrom(now);
            armed_ = false;
            noteFlow(now);
        } else {
            armed_ = false;
        }
        return;
    }
    case WriteAction::ClearErrors1: errors1_ = 0; break;
    case WriteAction::ClearErrors2: errors2_ = 0; break;
    case WriteAction::ClearLdpcErrors: ldpcErrors_ = 0; break;
    // Counts the change of bit 0 from 0 to 1; writing 1 twice counts once.
    case WriteAction::DelineatorReset: delineatorResets_ += (value & 0x01) && !(before & 0x01); break;
    // The stream output's reset is its bit 0 as written, read where the stream flows.
    case WriteAction::StreamOutputReset:
    case WriteAction::None: break;
    }
    recheck(now);
}

void CarrierModel::gpioChanged(const GpioOutputs& outputs)
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    settle(now);
    gpio_ = outputs;
    recheck(now);
}

void CarrierModel::tunerWritten()
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    settle(now);
    recheck(now);
}

CarrierModel::State CarrierModel::state()
{
    std::lock_guard lock(mutex_);
    settle(time_.nowMicros());
    return {phase_ == Phase::Searching, phase_ == Phase::Locked, phase_ == Phase::Locked && fec_, carrier_,
            delineatorResets_};
}

std::string CarrierModel::whyNotLocked(size_t carrier)
{
    std::lock_guard lock(mutex_);
    settle(time_.nowMicros());
    // Judges the conditions at this moment, so the answer can be empty while the carrier is still
    // being searched for.
    return carrier < carriers_.size() ? failing(carrier, time_.nowMicros()) : "no such carrier";
}

// ---- registers read ----

double CarrierModel::jitter(double spread)
{
    return std::uniform_real_distribution<double>(-spread, spread)(random_);
}

uint16_t CarrierModel::noiseReading(uint16_t p1High)
{
    const bool locked = phase_ == Phase::Locked;
    const CarrierSetup* s = locked ? &carriers_[carrier_].setup : nullptr;
    const uint8_t reference = pathReg(AGC2REF);
    double cn = s ? cnAt(static_cast<size_t>(carrier_), time_.nowMicros()) : -3.0; // unlocked: noise only
    const bool dual = chip_ == DemodChip::Stv0910;
    // NOISE1 stands in for one of the other three readings, chosen by chip and by the carrier's
    // standard; with no lock it follows DVB-S2, except on the STV0903.
    if (p1High == NOISE1)
        p1High = chip_ == DemodChip::Stv0903 ? NOSDATAT1 : (!s || s->dvbs2) ? NNOSPLHT1 : NNOSDATAT1;
    // The register and the chip choose the table; the AGC2 reference has a say just for the DVB-S2
    // reading. For NOSDATAT1 it is handed to NoiseMeanForCn() instead.
    NoiseTable table = NoiseTable::DvbS2;
    if (p1High == NOSDATAT1)
        table = NoiseTable::DvbS;
    else if (p1High == NNOSDATAT1)
        table = dual ? NoiseTable::DvbSStv0910 : NoiseTable::DvbS;
    else if (dual)
        table = reference == 57 ? NoiseTable::DvbS2Ref87 : NoiseTable::DvbS2Stv0910;
    else
        table = reference == 87 ? NoiseTable::DvbS2Ref87 : NoiseTable::DvbS2;
    // The STV0910 routines divide what they find by 1.7 with the reference 211.
    if (dual && reference == 211 && table != NoiseTable::DvbS2Ref87)
        cn *= 1.7;
    const double mean = NoiseMeanForCn(table, static_cast<int>(std::floor(cn * 10 + 1e-9)),
                                       p1High == NOSDATAT1 ? reference : 0);
    return static_cast<uint16_t>(std::clamp(std::round(mean * (1 + jitter(0.01))), 0.0, 65535.0));
}

void CarrierModel::levelRegisters(int64_t now, uint16_t& agc1, uint16_t& agc2) const
{
    for (size_t c = 0; c < carriers_.size(); ++c) {
        // The first carrier received sets both registers; the ones after it are not added.
        if (!receptionFailing(c, now).empty())
            continue;
        const CarrierSetup& s = carriers_[c].setup;
        const int dbm = static_cast<int>(std::lround(s.levelDbm));
        const int k = RfDisplayCorrection(nimKind_);
        if (const auto raw = Agc1IntegratorForLevel(nimKind_, -(dbm + k) * 10)) {
            agc1 = *raw;
            agc2 = 0;
        } else {
            // Below the AGC1 range: its last level and the AGC2 gain add up to the level.
            agc1 = 0;
            // Goes from tenths back to dBm, so that the AGC2 gain has to cover just the rest. With
            // a last level of 700 and k = 5 this is -75; a carrier at -80 dBm then leaves -50
            // tenths.
            const int agc1Dbm = -Agc1LastLevel(nimKind_) / 10 - k;
            agc2 = Agc2IntegratorForGain(nimKind_, s.symbolRate / 1000.0, pathReg(AGC2REF), masterClock(),
                                         (dbm - agc1Dbm) * 10);
        }
        return;
    }
    agc1 = 0;
    agc2 = 0xFFFF; // nothing on the input: the gain at its top
}

std::optional<uint8_t> CarrierModel::answer(uint16_t address)
{
    std::lock_guard lock(mutex_);
    settle(time_.nowMicros());
    if (address == LDPCERR1 || address == LDPCERR0) {
        // Reading the high byte takes a snapshot of the counter, and the low byte comes from the
        // same snapshot, so the pair fits together though errors go on counting.
        if (address == LDPCERR1 || !latched_.count(LDPCERR1))
            latched_[LDPCERR1] = static_cast<uint32_t>(std::min(ldpcErrors_, 65535.0));
        return byteOf(latched_[LDPCERR1], address == LDPCERR1 ? 8 : 0);
    }
    const auto p1 = path1Of(address);
    return p1 ? answerPath(*p1) : std::nullopt;
}

std::optional<uint8_t> CarrierModel::answerPath(uint16_t p1)
{
    const bool locked = phase_ == Phase::Locked;
    const CarrierSetup* s = locked ? &carriers_[carrier_].setup : nullptr;
    const bool s2 = s && s->dvbs2;
    const bool dvbs = s && !s->dvbs2;
    const double clock = masterClock();
    // A reading of several bytes is taken whole when its first byte is read.
    auto latched = [&](uint16_t first, auto compute) -> uint32_t {
        // The other bytes keep this snapshot until the first is read again, so a reader has to
        // begin with the first byte to get a fresh value, also after the lock has changed.
        if (p1 == first || !latched_.count(first))
            latched_[first] = compute();
        return latched_[first];
    };
    switch (p1) {
    case DMDSTATE: {
        if (locked)
            return s2 ? 0x40 : 0x60;
        const int64_t now = time_.nowMicros();
        if (phase_ == Phase::Searching)
            for (size_t c = 0; c < carriers_.size(); ++c) {
                const CarrierSetup& cs = carriers_[c].setup;
                // nextJudged_ is the end of the period, so its start is one period back. At
                // 1,000,000 symbols a second the header shows after 10,000 + 20,000 = 30,000 µs
                // and the lock comes at 50,000.
                const int64_t periodStart = nextJudged_[c] - searchPeriod(c);
                const int64_t header = periodStart + searchSetupMicros + symbolsMicros(acquisitionSymbols / 2, cs.symbolRate);
                if (cs.dvbs2 && now >= header && failing(c, now).empty())
                    return 0x20; // the DVB-S2 frame header found, the lock still to come
            }
        return 0;
    }
    case DSTATUS: return locked ? 0xE8 : 0;
    case LDI: return locked ? 0x70 : 0;
    case CFR2:
    case CFR1:
    case CFR0: {
        const uint32_t v = latched(CFR2, [&]() -> uint32_t {
            if (!locked || clock <= 0)
                return 0;
            const double count = (offsetCountsPositive(nimKind_) ? 1 : -1) * offsetHz(carrier_) * 16777216 / clock;
            return static_cast<uint32_t>(std::lround(count)) & 0xFFFFFF;
        });
        // The byte addresses rise from CFR2 to CFR0, so the distance to CFR0 gives the shift. With
        // a clock of 135 MHz and an offset of 1 MHz, counted positive, the value is 124,276, read
        // as 0x01, 0xE5, 0x74.
        return byteOf(v, (CFR0 - p1) * 8);
    }
    case SFR3:
    case SFR2:
    case SFR1:
    case SFR0: {
        const uint32_t v = latched(SFR3, [&]() -> uint32_t {
            return locked && clock > 0 ? static_cast<uint32_t>(std::llround(s->symbolRate * 4294967296.0 / clock)) : 0;
        });
        return byteOf(v, (SFR0 - p1) * 8);
    }
    case DMDMODCOD:
    case PLHMODCOD:
    case PDELSTATUS2:
        return s2 ? static_cast<uint8_t>(s->modcod << 2 | (s->shortFrames ? 2 : 0) | (s->pilots ? 1 : 0)) : 0;
    case TMGOBS: return locked ? static_cast<uint8_t>(0x12 | rollOffCode(s->rolloff) << 6) : 0;
    case TMGREG2:
    case TMGREG1:
    case TMGREG0: {
        const uint32_t v = latched(TMGREG2, [&]() -> uint32_t {
            return locked ? timingRegisterFor(s->symbolRate, s->timingOffset) : 0;
        });
        return byteOf(v, (TMGREG0 - p1) * 8);
    }
    case TMGLOCK1:
    case TMGLOCK0: {
        const uint32_t v = latched(TMGLOCK1, [&]() -> uint32_t {
            return static_cast<uint16_t>(locked ? s->timingLock : unlockedTimingLock);
        });
        return byteOf(v, p1 == TMGLOCK1 ? 8 : 0);
    }
    case FECM: {
        // Bit 0 tells an inverted spectrum; the other bits are the configuration written.
        const bool swapped = locked && s->iqSwapped;
        return static_cast<uint8_t>((pathReg(FECM) & 0xFE) | (swapped ? 1 : 0));
    }
    case PDELSTATUS1: return s2 && fec_ ? 0x83 : 0;
    case VSTATUSVIT: return dvbs && fec_ ? 0x18 : 0;
    case VITCURPUN: return dvbs && fec_ ? DvbSRateAt(s->dvbsRate).vitcurpun : 0;
    case VERROR:
        return dvbs ? static_cast<uint8_t>(std::lround(255 * std::min(1.0, bitErrorRate(carrier_) * 100))) : 0;
    case TSSTATUS: return locked && fec_ ? 0x81 : 0;
    case TSBITRATE1:
    case TSBITRATE0: {
        const uint32_t v = latched(TSBITRATE1, [&]() -> uint32_t {
            if (!locked || !fec_ || clock <= 0)
                return 0;
            return static_cast<uint32_t>(std::min(65535.0, std::round(s->usefulBitRate() * 16384 / clock)));
        });
        return byteOf(v, p1 == TSBITRATE1 ? 8 : 0);
    }
    case AGCIQIN1:
    case AGCIQIN0:
    case AGC2I1:
    case AGC2I0: {
        uint16_t agc1 = 0, agc2 = 0;
        levelRegisters(time_.nowMicros(), agc1, agc2);
        const uint16_t v = p1 <= AGCIQIN0 ? agc1 : agc2;
        return byteOf(v, (p1 == AGCIQIN1 || p1 == AGC2I1) ? 8 : 0);
    }
    case NNOSDATAT1:
    case NNOSDATAT0:
    case NNOSPLHT1:
    case NNOSPLHT0:
    case NOSDATAT1:
    case NOSDATAT0:
    case NOISE1:
    case NOISE0: {
        const uint16_t high = p1 & 1 ? p1 - 1 : p1; // the pairs start at even addresses
        const uint32_t v = latched(high, [&]() -> uint32_t { return noiseReading(high); });
        return byteOf(v, p1 == high ? 8 : 0);
    }
    case POWERI:
    case POWERQ:
        return static_cast<uint8_t>(std::clamp(std::lround(pathReg(AGC1REF) + jitter(1.0)), 0L, 255L));
    case ISYMB:
    case QSYMB: {
        const uint32_t v = latched(ISYMB, [&]() -> uint32_t {
            // A symbol of the carrier's constellation with the noise of its C/N; noise alone unlocked.
            constexpr double scale = 40;
            std::complex<double> point;
            double sigma = scale / std::sqrt(2.0);
            if (locked) {
                const auto points = ConstellationOf(s->dvbs2 ? *ModcodOf(s->modcod) : *ModcodOf(4));
                point = points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(random_)] * scale;
                sigma = scale / std::sqrt(2 * std::pow(10.0, s->cnDb / 10));
            }
            std::normal_distribution<double> noise(0, sigma);
            const auto i = static_cast<int8_t>(std::clamp(std::lround(point.real() + noise(random_)), -128L, 127L));
            const auto q = static_cast<int8_t>(std::clamp(std::lround(point.imag() + noise(random_)), -128L, 127L));
            return static_cast<uint32_t>(static_cast<uint8_t>(i) << 8 | static_cast<uint8_t>(q));
        });
        return byteOf(v, p1 == ISYMB ? 8 : 0);
    }
    case ERRCNT12:
    case ERRCNT11:
    case ERRCNT10:
    case ERRCNT22:
    case ERRCNT21:
    case ERRCNT20: {
        const bool first = p1 <= ERRCNT10;
        const uint16_t top = first ? ERRCNT12 : ERRCNT22;
        const uint32_t v = latched(top, [&]() -> uint32_t {
            return static_cast<uint32_t>(std::min(first ? errors1_ : errors2_, double{0x7FFFFF}));
        });
        return byteOf(v, (top + 2 - p1) * 8) & (p1 == top ? 0x7F : 0xFF);
    }
    default:
        if (p1 >= EQUAI1 && p1 <= EQUAQ8)
            return locked ? static_cast<uint8_t>(s->equaliser[p1 - EQUAI1]) : 0;
        return std::nullopt;
    }
}

// ---- the stream ----

uint64_t CarrierModel::bytePosition(size_t c, int64_t time) const
{
    // The rate goes in as thousandths of a bit per second, so µs times rate over 8,000,000,000
    // gives bytes: one second at 1,000,000 bit/s gives 125,000. The position follows from the
    // absolute time, so rounding does not build up. The product needs 128 bits, as 64 would
    // overflow after about six minutes at 50 Mbit/s.
    const auto milli = static_cast<Uint128>(std::llround(carriers_[c].setup.usefulBitRate() * 1000));
    return static_cast<uint64_t>(static_cast<Uint128>(std::max<int64_t>(time - start_, 0)) * milli /
                                 8'000'000'000u);
}

void CarrierModel::deliver(int64_t from, int64_t to, const Sink& sink)
{
    std::lock_guard lock(mutex_);
    settle(to);
    // `whole`: the stream stops at `b`; the packet under way then is sent to its end.
    auto emit = [&](int c, int64_t a, int64_t b, bool whole) {
        if (c < 0 || b <= a)
            return;
        TsLooper& stream = *carriers_[static_cast<size_t>(c)].stream;
        // What was sent while nobody received it is passed over; the output starts again with a packet.
        const uint64_t begin = bytePosition(static_cast<size_t>(c), a);
        // Rounds up to a packet start: begin 1000 leads to 1128, which is 6 packets of 188 bytes.
        // After a stop that was sent to its packet's end the position can be ahead of begin, and
        // nothing is skipped.
        if (stream.position() < begin)
            stream.skip((begin + 187) / 188 * 188 - stream.position());
        uint64_t end = bytePosition(static_cast<size_t>(c), b);
        if (whole)
            end = (end + 187) / 188 * 188;
        while (stream.position() < end) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(end - stream.position(), buffer_.size()));
            stream.read(buffer_.data(), n);
            sink(buffer_.data(), n);
        }
    };
    // The state at `from`, then each change up to `to`.
    size_t i = 0;
    while (i + 1 < flow_.size() && flow_[i + 1].time <= from)
        ++i;
    int64_t segment = from;
    // A change at exactly `to` is left for the next call. Entry j - 1 names the carrier that was
    // flowing up to change j, and that segment is finished to a whole packet.
    for (size_t j = i + 1; j < flow_.size() && flow_[j].time < to; ++j) {
        emit(flow_[j - 1].carrier, segment, flow_[j].time, true);
        segment = flow_[j].time;
        i = j;
    }
    emit(flow_[i].carrier, segment, to, false);
    // The entry in force at the end stays, so flow_ is not emptied; the earlier ones are gone, so
    // calls have to follow each other in time.
    flow_.erase(flow_.begin(), flow_.begin() + static_cast<ptrdiff_t>(i));
}

int64_t CarrierModel::waitFor(int64_t now, uint64_t bytes)
{
    std::lock_guard lock(mutex_);
    settle(now);
    // The added 1 leaves a margin for rounding: 1316 bytes at 1,000,000 bit/s take 10,528 µs, and
    // 10,529 is returned.
    if (const int c = flowingCarrier(); c >= 0)
        return static_cast<int64_t>(std::ceil(bytes * 8e6 / carriers_[static_cast<size_t>(c)].setup.usefulBitRate())) + 1;
    if (phase_ == Phase::Locked && !fec_) {
        if (fecAt_ > now)
            return fecAt_ - now;
        // The FEC waits for the C/N to come back.
        const int64_t change = nextChange(static_cast<size_t>(carrier_), now);
        return change > now ? change - now : -1;
    }
    if (phase_ == Phase::Searching) {
        int64_t next = -1;
        for (size_t c = 0; c < carriers_.size(); ++c)
            if (next < 0 || nextJudged_[c] < next)
                next = nextJudged_[c];
        return next > now ? next - now : 1;
    }
    // Idle: time alone brings no stream, and a search has to be started through DMDSTATE first.
    return -1;
}

} // namespace ondrel::sim
