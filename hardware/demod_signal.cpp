/*
 * Reads and adjusts the demodulator's signal-path settings and measurements: gain control,
 * constellation samples, DC and I/Q compensation, equaliser, lock levels and search limits. Small
 * helpers carry most of the traffic: one reads a single byte, one reads a pair as a run, and one
 * reads, modifies and writes back a bit field. Related registers are read as one run where
 * possible, and several functions deliver the part that arrived before a failure. A false result
 * therefore does not always mean that the outputs are unchanged.
 */
#include "demod_signal.h"

#include <algorithm>
#include <array>
#include <span>

#include "hardware/clock.h"
#include "hardware/demod_conversions.h"
#include "hardware/demod_registers.h"

namespace ondrel::hw {

using namespace demodreg;

namespace {

// Two path registers read in order as one run; each output only when its read succeeded.
bool ReadPathPair(Demod& d, uint16_t first, uint16_t second, uint8_t& a, uint8_t& b)
{
    const std::array<uint16_t, 2> regs = {first, second};
    std::array<uint8_t, 2> v{};
    const size_t read = d.ReadPathRun(regs, v.data());
    // The first output is updated even if the second read fails, so after false the two may come
    // from different moments.
    if (read > 0)
        a = v[0];
    if (read < 2)
        return false;
    b = v[1];
    return true;
}

bool ReadPathByte(Demod& d, uint16_t reg, uint8_t& value)
{
    // A local receives the byte so that the caller's variable changes only on success.
    uint8_t v = 0;
    if (!d.ReadPath(reg, v))
        return false;
    value = v;
    return true;
}

// Reads a path register, replaces the bits of `mask`, writes it back (only when it changed if asked).
bool UpdatePathBits(Demod& d, uint16_t reg, uint8_t mask, uint8_t bits, bool onlyWhenChanged)
{
    uint8_t v = 0;
    if (!d.ReadPath(reg, v))
        return false;
    // ReplaceBits masks the new bits too, so an oversized argument cannot spill into neighbouring
    // fields.
    const uint8_t updated = ReplaceBits(v, mask, bits);
    // An unchanged register counts as success without any write.
    if (onlyWhenChanged && updated == v)
        return true;
    return d.WritePath(reg, updated);
}

} // namespace

bool ReadIqPower(Demod& d, uint8_t& i, uint8_t& q) { return ReadPathPair(d, POWERI, POWERQ, i, q); }

size_t ReadConstellationPoints(Demod& d, size_t count, int8_t* i, int8_t* q)
{
    constexpr size_t maxPoints = 16;
    // The arrays i and q need room for count entries, but never more than 16 are filled.
    count = std::min(count, maxPoints);
    std::array<uint16_t, 2 * maxPoints> regs{};
    for (size_t k = 0; k < count; ++k) {
        // The same two addresses are repeated for each point, so one run takes successive I/Q
        // samples.
        regs[2 * k] = d.PathRegister(ISYMB);
        regs[2 * k + 1] = d.PathRegister(QSYMB);
    }
    std::array<uint8_t, 2 * maxPoints> values{};
    const size_t read = d.ReadRun(std::span(regs.data(), 2 * count), values.data());
    for (size_t k = 0; k < read / 2; ++k) {
        i[k] = static_cast<int8_t>(values[2 * k]);
        q[k] = static_cast<int8_t>(values[2 * k + 1]);
    }
    return read / 2;
}

bool ReadConstellationPoint(Demod& d, int8_t& i, int8_t& q)
{
    uint8_t vi = 0;
    if (!d.ReadPath(ISYMB, vi))
        return false;
    // Stored before Q is read, so a failure there leaves a new i beside the old q, which is not a
    // valid point.
    i = static_cast<int8_t>(vi);
    uint8_t vq = 0;
    if (!d.ReadPath(QSYMB, vq))
        return false;
    q = static_cast<int8_t>(vq);
    return true;
}

bool ReadAgc1Amplitude(Demod& d, uint8_t& value) { return ReadPathByte(d, AGC1AMM, value); }
bool ReadAgc1Quadrature(Demod& d, uint8_t& value) { return ReadPathByte(d, AGC1QUAD, value); }

bool ReadDcOffsets(Demod& d, int32_t& i, int32_t& q)
{
    const std::array<uint16_t, 2> regs = {IDCCOMP, QDCCOMP};
    std::array<uint8_t, 2> v{};
    const size_t read = d.ReadPathRun(regs, v.data());
    if (read > 0)
        i = DcOffset(v[0], true);
    if (read < 2)
        return false;
    q = DcOffset(v[1], false);
    return true;
}

bool ReadEqualizerTaps(Demod& d, std::array<int32_t, 8>& taps)
{
    // I and Q of each tap in turn, as one run; the taps read before a failed read are given.
    std::array<uint16_t, 2 * 8> regs{};
    for (uint16_t k = 0; k < taps.size(); ++k) {
        regs[2 * k] = static_cast<uint16_t>(EQUAI1 + 2 * k);
        regs[2 * k + 1] = static_cast<uint16_t>(EQUAQ1 + 2 * k);
    }
    std::array<uint8_t, regs.size()> v{};
    const size_t read = d.ReadPathRun(regs, v.data());
    for (size_t k = 0; k < read / 2; ++k)
        taps[k] = EqualizerTap(v[2 * k], v[2 * k + 1]);
    // False can still come with some taps updated: 5 bytes refresh the first two and leave the
    // other six as they were.
    return read == regs.size();
}

bool WriteAgc1PushPull(Demod& d, bool on)
{
    // The STV0910 has no such register below its GPIO configuration block (0xF152 less 0x200 names
    // none): nothing is touched there rather than guessing which pin drives the AGC.
    if (d.DemodPathOffset != 0)
        return false;
    // The bit has inverted sense: switching push-pull on clears bit 7, switching it off sets it.
    // The write happens even when nothing changes.
    return UpdatePathBits(d, AGCRF1CFG, 0x80, on ? 0x00 : 0x80, false);
}

bool ReadAgc1BetaAndPwm(Demod& d, uint8_t& beta, bool& pwm)
{
    uint8_t v = 0;
    if (!d.ReadPath(AGC1CN, v))
        return false;
    beta = v & 0x07;
    pwm = (v & 0x08) != 0;
    return true;
}

bool WriteAgc1BetaAndPwm(Demod& d, uint8_t beta, bool pwm)
{
    // Without the register's upper bits nothing is written: writing them as 0 would change the AGC1
    // set-up that the rest of the program keeps there.
    uint8_t v = 0;
    if (!d.ReadPath(AGC1CN, v))
        return false;
    // Bits 4 to 7 are kept from the read, bit 3 is the PWM flag and beta is cut to three bits, so
    // 9 is stored as 1.
    return d.WritePath(AGC1CN, static_cast<uint8_t>((v & 0xF0) | (pwm ? 0x08 : 0x00) | (beta & 0x07)));
}

bool WriteConstellationMode(Demod& d, uint8_t mode, uint8_t point)
{
    // Replaces the whole register without a read, including bit 7, which becomes 0.
    return d.WritePath(IQCONST, ConstellationModeValue(mode, point));
}

bool ReadConstellationMode(Demod& d, uint8_t& mode, uint8_t& point)
{
    uint8_t v = 0;
    if (!d.ReadPath(IQCONST, v))
        return false;
    const ConstellationMode m = DecodeConstellationMode(v);
    mode = m.mode;
    point = m.point;
    return true;
}

bool ReadNosSpeed(Demod& d, uint8_t& value) { return ReadPathByte(d, NOSCFG, value); }
// Only the low three bits of speed are used; the rest of NOSCFG is preserved.
bool WriteNosSpeed(Demod& d, uint8_t speed) { return UpdatePathBits(d, NOSCFG, 0x07, speed, false); }

bool ReadCarrierLockLevel(Demod& d, uint8_t& value) { return ReadPathByte(d, LDI, value); }

bool ReadAgc2Coef(Demod& d, uint8_t& value)
{
    uint8_t v = 0;
    if (!d.ReadPath(AGC2O, v))
        return false;
    // The upper five bits of AGC2O are not part of the coefficient; WriteAgc2Coef preserves them.
    value = v & 0x07;
    return true;
}

bool WriteAgc2Coef(Demod& d, uint8_t value) { return UpdatePathBits(d, AGC2O, 0x07, value, false); }
bool ReadAgc2Ref(Demod& d, uint8_t& value) { return ReadPathByte(d, AGC2REF, value); }
bool WriteAgc2Ref(Demod& d, uint8_t value) { return d.WritePath(AGC2REF, value); }

bool ReadNoiseIndicator(Demod& d, uint8_t& high, uint8_t& low) { return ReadPathPair(d, NOISE1, NOISE0, high, low); }

bool ReadTimingLock(Demod& d, int16_t& value)
{
    uint8_t high = 0, low = 0;
    // Read into locals so that a half-read pair never forms a value, unlike ReadNoiseIndicator,
    // which may update its high byte alone.
    if (!ReadPathPair(d, TMGLOCK1, TMGLOCK0, high, low))
        return false;
    value = Signed16(high, low);
    return true;
}

bool ReadCarrierSearchLimits(Demod& d, int16_t& upper, int16_t& lower)
{
    uint8_t high = 0, low = 0;
    // These are separate reads, and the || stops at the first failure.
    if (!d.ReadPath(CFRUP1, high) || !d.ReadPath(CFRUP0, low))
        return false;
    // Already delivered if the lower limit then fails, so false may come with a new upper and an
    // old lower.
    upper = Signed16(high, low);
    if (!d.ReadPath(CFRLOW1, high) || !d.ReadPath(CFRLOW0, low))
        return false;
    lower = Signed16(high, low);
    return true;
}

bool WriteTunerControllerFrequency(Demod& d, uint32_t frequency, uint8_t bandwidth)
{
    constexpr uint32_t settle = 10'000;
    // The low 12 bits of frequency are sent, upper eight first and the remaining four in the high
    // nibble of TNRRF0: 0x4B7 becomes 0x4B, then 0x70. Bits above these are dropped. The && chain
    // keeps the order and abandons the remaining steps once a write or wait fails. The three waits
    // ask for 30 ms in total, so the call is slow.
    return d.WritePath(TNRRF1, static_cast<uint8_t>(frequency >> 4)) && WaitMicroseconds(settle) &&
           d.WritePath(TNRRF0, static_cast<uint8_t>((frequency * 16) & 0xFF)) && WaitMicroseconds(settle) &&
           d.WritePath(TNRBW, bandwidth) && WaitMicroseconds(settle);
}

bool ReadIqCompensation(Demod& d, uint8_t& dcOffset, uint8_t& amplitude, uint8_t& quadrature)
{
    uint8_t v = 0;
    if (!d.ReadPath(AGC1CFG, v))
        return false;
    // Three two-bit fields share this register: 0xB4 gives DC offset 2, amplitude 3 and quadrature
    // 1. Bits 0 and 1 are not reported.
    dcOffset = (v >> 6) & 0x03;
    amplitude = (v >> 4) & 0x03;
    quadrature = (v >> 2) & 0x03;
    return true;
}

bool WriteIqAmplitudeCompensation(Demod& d, uint8_t value)
{
    // The three compensation writers each touch only their own field of AGC1CFG and skip the write
    // when it already holds the value. Only two bits count, so 5 acts as 1.
    return UpdatePathBits(d, AGC1CFG, 0x30, static_cast<uint8_t>((value & 3) << 4), true);
}

bool WriteIqQuadratureCompensation(Demod& d, uint8_t value)
{
    return UpdatePathBits(d, AGC1CFG, 0x0C, static_cast<uint8_t>((value & 3) << 2), true);
}

bool WriteDcOffsetCompensation(Demod& d, uint8_t value)
{
    // Bits 6 and 7, the field that ReadIqCompensation returns as dcOffset.
    return UpdatePathBits(d, AGC1CFG, 0xC0, static_cast<uint8_t>((value & 3) << 6), true);
}

} // namespace ondrel::hw
