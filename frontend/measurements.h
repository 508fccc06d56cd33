#pragma once
// The measurement displays of each refresh tick: the RF level (with the automatic baseband gain that
// rides on it), the C/N with its margin over the C/N the code rate needs, the noise indicator, the
// Viterbi error rate, the LDPC and configurable error counts; the error-counter set-up; and the audible
// C/N tone. The conversions are the hardware layer's (signal_measurements.h), the display rules
// measurement_rules.h's.
//
// A failed read leaves the display of the last tick. Main thread only; the tone blocks it for its 80 ms.
#include "frontend/measurement_controls.h"
#include "frontend/measurement_view.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"

#include "hardware/demod.h"
#include "receiver/receiver_state.h"
#include "widgets/audio_out.h"

#include <cstdint>

namespace ondrel::frontend {

class Measurements {
public:
    Measurements(hw::Demod& demod, receiver::ReceiverState& state, MeasurementControls& controls,
                 SearchControls& search, TunerControls& tuner, widgets::AudioOut& audio, const MeasurementView& view);
    Measurements(const Measurements&) = delete;
    Measurements& operator=(const Measurements&) = delete;

    // The tick's measurement steps, in the tick's order: RF level first, then (after the lock displays)
    // C/N, noise, Viterbi error rate and error counts.
    void AfficheRFlevelSTV0903();
    void AfficheMER();
    void AfficheNoise();
    void AfficheVber();
    void AfficheErreurs();

    // The error counter's source (the DVB-S or DVB-S2 group's item) and its events per count. Nothing is
    // written while neither group applies (automatic mode before the demodulator knows the standard).
    void SetErrorTypeControl();

    // The C/N tone: the sound button, the tick's step (every third tick while the button is on, the C/N
    // meter's value times 10 when it is at least 2.0), and the tone itself.
    void btnSoundClick();
    void SoundTick();
    void PlaySound(int merValue);
    void PlayTone(double frequencyHz, int durationMs, int amplitude);

private:
    void Memo(const std::string& line) const;
    bool Led(LockLed led) const;
    // FecTxt shows a code rate.
    bool FecKnown() const;
    void ShowCnMargin(bool dvbS2);
    void StepBasebandGain(uint16_t agc1, uint16_t agc2);
    void ShowGaugeText();

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    MeasurementControls& c_;
    SearchControls& search_;
    TunerControls& tuner_;
    widgets::AudioOut& audio_;
    const MeasurementView& view_;
    int soundTicks_ = 0; // 0, 1, 2
};

} // namespace ondrel::frontend
