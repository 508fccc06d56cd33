#pragma once
// The lock tracking of the refresh tick: the stream lock (which pauses the stream reader while the
// demodulator reports no locked stream and resumes it when the lock comes), the demodulator lock with its
// lamps, texts and the actions of the first tick of a definitive lock and of its loss, the carrier-lock
// gauge, the carrier offset and the received frequency, and the two buttons that copy what was found
// into the frequency entries.
//
// A failed register read or write ends the step that made it; a failed wait ends the step it is in.
// Main thread only.
#include "frontend/carrier_search.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_view.h"
#include "frontend/search_controls.h"
#include "frontend/tick_displays.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "frontend/tuning_view.h"

#include "hardware/demod.h"
#include "receiver/receiver_state.h"

#include <QMetaObject>

#include <cstdint>
#include <vector>

namespace ondrel::frontend {

// The lamp toggles: Tag 0 shows the lit picture and sets Tag 1, any other Tag the unlit picture and
// Tag 0. A lamp keeps the pair (cyan or sky) it was made with. Callers test the Tag first.
void ChangeCouleurLedCyan(widgets::ImageLed& lamp);
void ChangeCouleurLedSky(widgets::ImageLed& lamp);
// The lamp on or off, toggled only when it is not so already.
void SwitchLamp(widgets::ImageLed& lamp, bool on);
inline bool LampOn(const widgets::ImageLed& lamp) { return lamp.Tag() == 1; }

// What the hidden stream-lock lamp says.
enum class StreamLockLamp { Unlocked, Locked, DeviceGone };
StreamLockLamp StreamLockLampOf(const widgets::TzLed& lamp);

class LockTracking {
public:
    // The longest the tick waits for the stream reader to acknowledge a pause or a resume.
    static constexpr int64_t ReaderAcknowledgeMicros = 500'000;

    LockTracking(hw::Demod& demod, receiver::ReceiverState& state, TuningControls& tuning, SearchControls& search,
                 RefreshControls& controls, CarrierSearch& carrierSearch, TuningInputs& inputs,
                 const TuningView& tuningView, const RefreshView& view, TickDisplays& displays);
    ~LockTracking();
    LockTracking(const LockTracking&) = delete;
    LockTracking& operator=(const LockTracking&) = delete;

    // Steps of the tick.
    void AfficheTSStatus();
    void AfficheDemodStatus();
    void AfficheCarrierLockSTV0903();
    void AfficheCarrierDeviation();

    // Handlers of the two buttons.
    void CopyFreqBtnClick();       // "Copy Freq found"
    void CorrectLNBFreqBtnClick(); // "Adapt Offset"

    // The stream reader found its device gone: zLedTSdataStatus black, LedTSDataPresent off when on.
    void ShowStreamDeviceLost();

private:
    void ResumeReader();
    bool French() const;
    // The received frequency from the offset found last, kHz.
    int64_t ReceivedFrequencyKhz() const;
    // The carrier offset read, with the sign of the window for NimKind; false when the read failed.
    bool ReadFoundOffset(int32_t& offsetKhz);

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    TuningControls& tuning_;
    SearchControls& search_;
    RefreshControls& c_;
    CarrierSearch& carrierSearch_;
    TuningInputs& inputs_;
    const TuningView& tuningView_;
    const RefreshView& view_;
    TickDisplays& displays_;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace ondrel::frontend
