#pragma once
// The command bytes of the bridge's MPSSE engine and the answers it gives by itself: the program's
// engine routines queue them and the simulated engine carries them out, both from this one list.
#include <cstdint>

namespace ondrel::hw::mpsse {

// Data-shifting commands: a command byte with the top two bits clear and a data-out or data-in flag,
// then the count less one (two bytes, low first; one byte of 0..7 for a count of bits) and, when it
// writes, the data.
inline constexpr uint8_t ShiftOutOnFallingEdge = 0x01; // data out changes on the clock's falling edge
inline constexpr uint8_t ShiftBits = 0x02;             // a count of bits (1..8), not of bytes
inline constexpr uint8_t ShiftInOnFallingEdge = 0x04;  // data in is sampled on the falling edge
inline constexpr uint8_t ShiftLsbFirst = 0x08;
inline constexpr uint8_t ShiftOut = 0x10; // clocks data out
inline constexpr uint8_t ShiftIn = 0x20;  // clocks data in; every byte read is an answer byte
inline constexpr bool IsShift(uint8_t command) { return (command & 0xC0) == 0 && (command & (ShiftOut | ShiftIn)) != 0; }

// The shifting commands of the I2C routines, most significant bit first.
inline constexpr uint8_t BytesOut = ShiftOut | ShiftOutOnFallingEdge;                        // 0x11
inline constexpr uint8_t BitsOut = ShiftOut | ShiftBits | ShiftOutOnFallingEdge;             // 0x13
inline constexpr uint8_t BytesIn = ShiftIn | ShiftInOnFallingEdge | ShiftOutOnFallingEdge;   // 0x25
inline constexpr uint8_t BitsIn = ShiftIn | ShiftBits | ShiftInOnFallingEdge | ShiftOutOnFallingEdge; // 0x27

// The GPIO bytes: set (value, then directions, 1 = output) and read (one answer byte).
inline constexpr uint8_t SetLow = 0x80;
inline constexpr uint8_t ReadLow = 0x81;
inline constexpr uint8_t SetHigh = 0x82;
inline constexpr uint8_t ReadHigh = 0x83;
// The low byte's lines that the shifting commands drive (data in is the third, 0x04).
inline constexpr uint8_t ClockLine = 0x01;
inline constexpr uint8_t DataOutLine = 0x02;

// Settings.
inline constexpr uint8_t LoopbackOn = 0x84; // data in reads the data out line
inline constexpr uint8_t LoopbackOff = 0x85;
inline constexpr uint8_t SetClockDivisor = 0x86; // then the divisor, low byte first
inline constexpr uint8_t DivideBy5Off = 0x8A;    // 60 MHz clock base
inline constexpr uint8_t DivideBy5On = 0x8B;     // 12 MHz clock base (the state after a reset)
inline constexpr uint8_t ThreePhaseOn = 0x8C;
inline constexpr uint8_t ThreePhaseOff = 0x8D;
inline constexpr uint8_t AdaptiveOn = 0x96;
inline constexpr uint8_t AdaptiveOff = 0x97;

// Hands every answer byte gathered so far to the host at once.
inline constexpr uint8_t SendImmediate = 0x87;

// A byte the engine does not know as a command is answered with BadCommand followed by that byte. The
// program sends these two for their echo: the synchronisation test, and the mark after an answer.
inline constexpr uint8_t BadCommand = 0xFA;
inline constexpr uint8_t InvalidCommand = 0xAA;
inline constexpr uint8_t SecondInvalidCommand = 0xAB;

} // namespace ondrel::hw::mpsse
