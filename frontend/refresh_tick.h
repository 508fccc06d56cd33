#pragma once
// The 100 ms refresh tick (tmrUpdate, AfficheMesures): every tick reads the demodulator's state and
// measurements in a fixed order, drives the lock lamps and their texts, pauses and resumes the stream
// reader as the stream lock comes and goes (LockTracking), lights the reader's lamp and the board's
// stream LEDs (and the 22 kHz tone in "TS" mode) while the reader runs, shows the cycle time and the
// stream bit rate, and rebuilds the decoding once when the bytes stop while the stream stays locked
// (stopped: no bytes for a span that fits the carrier, frontend/stream_rate.h).
// The displays of the measurement, decoder, expert, constellation and UDP areas run through TickDisplays
// in their places.
//
// A tick never runs inside another (a message box shown by a step runs a nested event loop in which the
// timer may fire), runs nothing once the shut-down has begun (Stop), and always ends with
// ConstellDrawPending at 0 and the constellation resumed. Main thread only.
#include "frontend/lock_tracking.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_rules.h"
#include "frontend/refresh_view.h"
#include "frontend/search_controls.h"
#include "frontend/stream_rate.h"
#include "frontend/tick_displays.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_view.h"

#include "hardware/demod.h"
#include "hardware/gpio.h"
#include "receiver/receiver_state.h"

#include <QMetaObject>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace ondrel::frontend {

class RefreshTick {
public:
    static constexpr int IntervalMs = 100;

    RefreshTick(hw::Demod& demod, hw::Gpio& gpio, receiver::ReceiverState& state, TuningControls& tuning,
                SearchControls& search, RefreshControls& controls, TunerHandling& tuner, LockTracking& lock,
                const TuningView& tuningView, const RefreshView& view, TickDisplays& displays);
    ~RefreshTick();
    RefreshTick(const RefreshTick&) = delete;
    RefreshTick& operator=(const RefreshTick&) = delete;

    // tmrUpdate on (when the window shows).
    void Start();
    // The shut-down has begun: tmrUpdate off, and no tick or remaining step of one runs from now on.
    void Stop();
    bool Running() const { return tmrUpdate.isActive(); }

    // The tick.
    void AfficheMesures();
    // OnClick of CBoxOscilloScale: the I/Q scope's scale (also start-up and the configuration read).
    void setOscilloScale();
    // The offset trace's counter := 0.
    void ResetTraceCounter() { trace_.reset(); }
    // The span without bytes after which the stream counts as stopped, as the last bytes set it.
    uint32_t StreamWindowMs() const { return rate_.WindowMs(); }

    QTimer tmrUpdate;

private:
    void SaveWindowPosition();     // 2
    void DetectFormat();           // 3
    void ReadLnaRegisters();       // 4
    void CarrierLockLevel();       // 5
    void DemodStatus();
    void TsStatus();
    void CarrierDeviation();
    void IqPower();                // 6
    void ExtraDisplays();          // 7
    void CnTone();                 // 8
    void StreamReaderLamp();       // 9
    void UdpForwarding();          // 9, the UDP output's lamp
    void CycleTimeStep();          // 10
    void StreamRate();             // 11
    // The bytes that reached the stream channel since the last tick, when the channel tells them.
    std::optional<uint64_t> ArrivedBytes();
    // The carrier as the demodulator found it, for the stream rate's window.
    StreamCarrier Carrier() const;
    void OffsetTrace();            // 12
    void Compensations();          // 13
    // Moves ChoixCodecVideo away and back 100 ms apart: the codec change rebuilds the decoding.
    void BounceCodec();
    // The 22 kHz tone register of the module (absolute).
    uint16_t ToneRegister() const;

    hw::Demod& demod_;
    hw::Gpio& gpio_;
    receiver::ReceiverState& state_;
    TuningControls& tuning_;
    SearchControls& search_;
    RefreshControls& c_;
    TunerHandling& tuner_;
    LockTracking& lock_;
    const TuningView& tuningView_;
    const RefreshView& view_;
    TickDisplays& displays_;
    QMetaObject::Connection oscilloScale_;

    bool inTick_ = false;
    bool stopped_ = false;
    uint32_t previousTick_ = 0;    // the tick count of the last tick (0 before the first)
    uint32_t deltaMs_ = 0;         // this tick's Δt
    uint32_t previousBytes_ = 0;   // TsBytesTotal at the last tick
    std::optional<uint64_t> previousArrived_; // the bytes that had reached the channel at the last tick
    CycleTime cycle_;
    StreamRateWatch rate_{IntervalMs};
    OffsetTraceCadence trace_;
};

} // namespace ondrel::frontend
