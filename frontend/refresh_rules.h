#pragma once
// The decisions of the 100 ms refresh tick that depend only on what was read: lock states, the texts that
// show them, the cycle time, the stream rate, the picture format, the offset trace's cadence and the
// received frequency. Pure; the tick itself (frontend::RefreshTick) reads the registers and drives the
// controls.
#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::frontend {

// TSSTATUS: locked when bits 7 and 0 are both set.
constexpr bool TsLocked(uint8_t tsStatus) { return (tsStatus & 0x81) == 0x81; }

// "<elapsed> ms" below 100 s, else "- - - - ms".
std::string LockTimeText(uint32_t elapsedMs);

// The demodulator's mode, (DMDSTATE >> 5) & 3.
enum class DemodMode : uint8_t { Searching = 0, S2Header = 1, DvbS2 = 2, DvbS = 3 };
constexpr DemodMode DemodModeOf(uint8_t dmdState) { return static_cast<DemodMode>((dmdState >> 5) & 3); }
// DemodStateTxt's text for a mode; "searching" is "recherche" in French.
std::string DemodModeText(DemodMode mode, bool french);
// Timing from DSTATUS: "timing no locked", "timing in process of being locked", "timing locked".
std::string TimingText(uint8_t dStatus);
constexpr bool TimingLocked(uint8_t dStatus) { return ((dStatus >> 5) & 3) >= 2; }
// Definitive lock: DSTATUS bit 3 with the carrier (bit 7).
constexpr bool CarrierLocked(uint8_t dStatus) { return (dStatus & 0x80) != 0; }
constexpr bool DefinitiveLock(uint8_t dStatus) { return (dStatus & 0x08) != 0 && CarrierLocked(dStatus); }
// LDPC lock (PDELSTATUS1 0x03, 0x07 or 0x83) and the Viterbi lock (VSTATUSVIT bit 3).
constexpr bool LdpcLocked(uint8_t pdelStatus1) { return pdelStatus1 == 0x03 || pdelStatus1 == 0x07 || pdelStatus1 == 0x83; }
constexpr bool ViterbiLocked(uint8_t vStatusVit) { return (vStatusVit & 0x08) != 0; }
// The three MODCOD registers agree in their low 7 bits.
constexpr bool ModcodsAgree(uint8_t dmdModcod, uint8_t plhModcod, uint8_t pdelStatus2)
{
    return (dmdModcod & 0x7F) == (plhModcod & 0x7F) && (plhModcod & 0x7F) == (pdelStatus2 & 0x7F);
}

// The carrier-lock gauge from LDI read as a signed byte: (v + 64) x 100 / 191 (0 to 100 for -64..127).
int CarrierLockGauge(uint8_t ldi);

// The cycle time shown every tenth tick: sum div 10 + "ms", or "???ms" when the sum is 10000 or more.
class CycleTime {
public:
    // Adds one tick's Δt (ms); the text when this was the tenth tick.
    std::optional<std::string> add(uint32_t deltaMs);

private:
    uint64_t sum_ = 0;
    int count_ = 0;
};

// The stream rate of one tick: Δb x 8 div Δt + " kb/s"; nothing when Δt is 0.
std::optional<std::string> StreamRateText(uint64_t deltaBytes, uint32_t deltaMs);
// What the bytes lamp does (frontend/stream_rate.h decides it).
enum class BytesLamp : uint8_t { Keep, SwitchOn, SwitchOff };
// The codec item the rebuild moves to and back from: 1 -> 0, 0 -> 1, 2 -> 0.
int CodecBounceItem(int item);

// The picture format from the size the playback graph reports: the height capped at 1080, then
// r = Round(width x 100 / height): 120..150 "4/3" (item 0), 170 and more "16/9" (item 1), else "1/1" (item 2).
// A zero height gives "1/1".
struct PictureFormat {
    int width = 0;
    int height = 0; // capped
    std::string text;
    int item = 2;
};
PictureFormat DetectPictureFormat(int width, int height);
// Whether a reported video size is a picture to take the format from: at least 64 pixels each way. What
// a decoder shows between pictures (one 16 x 16 macroblock after a lost lock, a size of nothing) is not,
// so a lost picture keeps the last format.
bool IsPictureSize(int width, int height);

// The offset trace's cadence: every tick while the reader is stopped; with it running, the first five
// ticks, then ticks 15, 30 .. 90 of every hundred.
class OffsetTraceCadence {
public:
    // Whether this tick draws.
    bool tick(bool readerRunning);
    // The counter back to 0 (the log panel closed in the normal view).
    void reset() { counter_ = 0; }

private:
    int counter_ = 0;
};

// The received frequency, kHz: the offset found + the tuner's frequency − the calibration's share of the
// requested frequency, plus the LNB offset when its sign reads "-", minus it otherwise.
int64_t ReceivedFrequency(int32_t foundCarrierOffset, uint32_t tunerFrequency, uint32_t requestedIf,
                          double calibrationPpm, uint32_t lnbOffset, bool offsetSignMinus);
// What "Adapt Offset" sets: the sign button's caption and the offset's magnitude, from the entered
// frequency and what the demodulator found.
struct AdaptedOffset {
    std::string sign;
    int64_t magnitude = 0;
};
AdaptedOffset AdaptLnbOffset(uint32_t frequency, int32_t foundCarrierOffset, uint32_t tunerFrequency,
                             uint32_t requestedIf, double calibrationPpm);

} // namespace ondrel::frontend
