#pragma once
// The demodulator's front of the signal path: I/Q power and constellation point, AGC1 and AGC2,
// DC-offset and I/Q-imbalance compensation, the equaliser taps, the noise indicator, the timing lock
// and carrier search limits, and the tuner controller. All registers are those of the path in use.
//
// One transaction per register, in the order given; a failed access ends the routine with false and
// leaves the outputs not yet written as they were.
#include "hardware/demod.h"

#include <array>
#include <cstdint>

namespace ondrel::hw {

// POWERI, POWERQ.
bool ReadIqPower(Demod& d, uint8_t& i, uint8_t& q);
// ISYMB, QSYMB as signed bytes.
bool ReadConstellationPoint(Demod& d, int8_t& i, int8_t& q);
// `count` points one after the other (ISYMB, QSYMB, ISYMB, ...) as one run of reads (at most 16); returns
// how many points were read whole before the first failed read.
size_t ReadConstellationPoints(Demod& d, size_t count, int8_t* i, int8_t* q);
// AGC1AMM / AGC1QUAD.
bool ReadAgc1Amplitude(Demod& d, uint8_t& value);
bool ReadAgc1Quadrature(Demod& d, uint8_t& value);
// IDCCOMP, QDCCOMP converted to signed offsets.
bool ReadDcOffsets(Demod& d, int32_t& i, int32_t& q);
// EQUAI1/EQUAQ1 ... EQUAI8/EQUAQ8 (16 reads in address order); tap k is written once both its bytes
// were read.
bool ReadEqualizerTaps(Demod& d, std::array<int32_t, 8>& taps);

// Bit 7 of the register 0xF152 less the path offset (the AGC1 RF output's push-pull drive on the
// STV0903): cleared when on, set when off, by read-modify-write. False without any access on the
// STV0910, which has no such register.
bool WriteAgc1PushPull(Demod& d, bool on);
// AGC1CN: beta (bits 0-2) and the PWM flag (bit 3).
bool ReadAgc1BetaAndPwm(Demod& d, uint8_t& beta, bool& pwm);
// Keeps bits 4-7 of what AGC1CN read; false, with nothing written, when the read failed, else the
// write's result.
bool WriteAgc1BetaAndPwm(Demod& d, uint8_t beta, bool pwm);

// IQCONST: constellation mode (bits 5-6) and point of measure (bits 0-4, read back at most 8).
bool WriteConstellationMode(Demod& d, uint8_t mode, uint8_t point);
bool ReadConstellationMode(Demod& d, uint8_t& mode, uint8_t& point);

// NOSCFG: the noise estimator speed in bits 0-2; the write keeps bits 3-7.
bool ReadNosSpeed(Demod& d, uint8_t& value);
bool WriteNosSpeed(Demod& d, uint8_t speed);

// LDI.
bool ReadCarrierLockLevel(Demod& d, uint8_t& value);

// AGC2O bits 0-2 (the write keeps bits 3-7) and AGC2REF.
bool ReadAgc2Coef(Demod& d, uint8_t& value);
bool WriteAgc2Coef(Demod& d, uint8_t value);
bool ReadAgc2Ref(Demod& d, uint8_t& value);
bool WriteAgc2Ref(Demod& d, uint8_t value);

// The two bytes at 0xF48A / 0xF48B (NOSDATA1/0 on the STV0903, NNOSFRAME1/0 on the others).
bool ReadNoiseIndicator(Demod& d, uint8_t& high, uint8_t& low);

// TMGLOCK1/0 as a signed value.
bool ReadTimingLock(Demod& d, int16_t& value);
// CFRUP1/0 and CFRLOW1/0 as signed values.
bool ReadCarrierSearchLimits(Demod& d, int16_t& upper, int16_t& lower);

// TNRRF1 := f >> 4, TNRRF0 := (f x 16) and 0xFF, TNRBW := bw, each followed by a 10 ms wait.
bool WriteTunerControllerFrequency(Demod& d, uint32_t frequency, uint8_t bandwidth);

// AGC1CFG: DC-offset compensation (bits 6-7), amplitude (bits 4-5) and quadrature (bits 2-3).
bool ReadIqCompensation(Demod& d, uint8_t& dcOffset, uint8_t& amplitude, uint8_t& quadrature);
// Each replaces its field with (v and 3) and writes only when the byte changes.
bool WriteIqAmplitudeCompensation(Demod& d, uint8_t value);
bool WriteIqQuadratureCompensation(Demod& d, uint8_t value);
bool WriteDcOffsetCompensation(Demod& d, uint8_t value);

} // namespace ondrel::hw
