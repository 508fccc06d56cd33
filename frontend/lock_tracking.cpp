/*
 * Follows the stream lock and the demodulator lock from tick to tick, using the lamps as the
 * memory of the previous tick: a change is found by comparing fresh register values with what a
 * lamp still shows. A gained or lost stream lock resumes or pauses the stream reader through a
 * suspend-and-acknowledge exchange. A gained demodulator lock runs its first-tick actions once,
 * and a lost one starts a carrier search. The carrier offset read on the tick is kept in the
 * shared state, from which the received frequency and both entry buttons are computed without
 * another register read.
 */
#include "frontend/lock_tracking.h"

#include "frontend/dvb_mode.h"
#include "frontend/fec_texts.h"
#include "frontend/refresh_rules.h"

#include "hardware/clock.h"
#include "hardware/demod_rates.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "hardware/demod_status.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <cstdio>

namespace ondrel::frontend {

namespace reg = hw::demodreg;

void ChangeCouleurLedCyan(widgets::ImageLed& lamp) { lamp.SetTag(lamp.Tag() == 0 ? 1 : 0); }
void ChangeCouleurLedSky(widgets::ImageLed& lamp) { ChangeCouleurLedCyan(lamp); }

void SwitchLamp(widgets::ImageLed& lamp, bool on)
{
    // The toggle only flips the Tag, so this comparison is what lets callers ask for the same
    // state on every tick.
    if (LampOn(lamp) != on)
        ChangeCouleurLedCyan(lamp);
}

StreamLockLamp StreamLockLampOf(const widgets::TzLed& lamp)
{
    switch (lamp.LEDColor()) {
    case widgets::lctGreen: return StreamLockLamp::Locked;
    case widgets::lctUser: return StreamLockLamp::DeviceGone;
    default: return StreamLockLamp::Unlocked;
    }
}

namespace {

// The kinds whose carrier offset the window shows with the sign inverted.
bool OffsetSignInverted(uint8_t nimKind) { return nimKind == 2 || (nimKind >= 5 && nimKind <= 7); }

QString EightDigits(int64_t value)
{
    char text[32];
    // The precision pads with zeros to eight digits: 1234567 gives "01234567". A minus sign comes
    // on top of the eight, and a longer number is written in full.
    std::snprintf(text, sizeof text, "%.8lld", static_cast<long long>(value));
    return QString::fromLatin1(text);
}

} // namespace

LockTracking::LockTracking(hw::Demod& demod, receiver::ReceiverState& state, TuningControls& tuning,
                           SearchControls& search, RefreshControls& controls, CarrierSearch& carrierSearch,
                           TuningInputs& inputs, const TuningView& tuningView, const RefreshView& view,
                           TickDisplays& displays)
    : demod_(demod), state_(state), tuning_(tuning), search_(search), c_(controls), carrierSearch_(carrierSearch),
      inputs_(inputs), tuningView_(tuningView), view_(view), displays_(displays)
{
    // These connections have no receiver object, so Qt would not drop them when this object goes.
    // Their handles are kept for the destructor, without which a later click would call into a
    // destroyed object through the captured `this`.
    connections_.push_back(
        QObject::connect(c_.CopyFreqBtn, &QPushButton::clicked, [this](bool) { CopyFreqBtnClick(); }));
    connections_.push_back(
        QObject::connect(c_.CorrectLNBFreqBtn, &QPushButton::clicked, [this](bool) { CorrectLNBFreqBtnClick(); }));
}

LockTracking::~LockTracking()
{
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

bool LockTracking::French() const { return view_.frenchTexts && view_.frenchTexts(); }

// Stream lock ---------------------------------------------------------------------------------------

void LockTracking::AfficheTSStatus()
{
    uint8_t tsStatus = 0;
    if (!demod_.ReadPath(reg::TSSTATUS, tsStatus))
        return;
    widgets::TzLed& lamp = *c_.zLedTSdataStatus;
    // The lamp colour holds the result of the previous tick. Only green counts as locked, so the
    // lctUser colour set by ShowStreamDeviceLost is treated like red here.
    const bool wasLocked = lamp.LEDColor() == widgets::lctGreen;
    StreamReaderControl* reader = view_.reader;
    if (!TsLocked(tsStatus)) {
        // Still unlocked: returning here keeps LockTimeStart at the moment of the loss instead of
        // moving it on every tick.
        if (!wasLocked)
            return;
        // Lost: the reader is paused, the lock time measured from now.
        lamp.SetLEDColor(widgets::lctRed);
        SwitchLamp(*c_.LedTSDataPresent, false);
        state_.LockTimeStart = TickCountMs();
        state_.LockTimePending = true;
        state_.TsPresent = false;
        if (state_.TsThreadRunning && reader && reader->Exists()) {
            if (!reader->Suspended())
                reader->Suspend();
            // Both waits end once the reader has parked at its gate.
            if (!reader->AwaitParked(ReaderAcknowledgeMicros).precise)
                return;
            // Cleared only after the reader has acknowledged the pause; when the wait is not
            // precise, the flag stays true.
            state_.TsThreadRunning = false;
            reader->AwaitParked(ReaderAcknowledgeMicros);
        }
        return;
    }
    if (!wasLocked) {
        // Gained.
        lamp.SetLEDColor(widgets::lctGreen);
        // The time is shown only when a start is pending, and the flag is then cleared, so one
        // start gives one lock time.
        if (state_.LockTimePending) {
            search_.LockTimeTxt->setText(QString::fromStdString(LockTimeText(TickCountMs() - state_.LockTimeStart)));
            state_.LockTimePending = false;
        }
        SwitchLamp(*c_.LedTSDataPresent, true);
        state_.TsPresent = true;
        ResumeReader();
        return;
    }
    // Steady: the warm start decides whether the stream counts as present.
    if (state_.WarmStartFlag) {
        state_.TsPresent = true;
        ResumeReader();
    } else {
        // The lamp stays green and the reader is left as it is; only the presence flag drops.
        state_.TsPresent = false;
    }
}

void LockTracking::ResumeReader()
{
    StreamReaderControl* reader = view_.reader;
    // Called on each steady tick of a warm start as well, so a reader already marked as running
    // must return at once, without a wait.
    if (state_.TsThreadRunning || !reader || !reader->Exists())
        return;
    if (reader->Suspended())
        reader->Resume();
    if (!reader->AwaitRunning(ReaderAcknowledgeMicros).precise)
        return;
    // Set only once the reader is confirmed to run. After a wait that was not precise it stays
    // false, so the next call tries again.
    state_.TsThreadRunning = true;
}

void LockTracking::ShowStreamDeviceLost()
{
    c_.zLedTSdataStatus->SetLEDColor(widgets::lctUser);
    if (LampOn(*c_.LedTSDataPresent))
        ChangeCouleurLedCyan(*c_.LedTSDataPresent);
}

// Demodulator lock ----------------------------------------------------------------------------------

void LockTracking::AfficheDemodStatus()
{
    hw::DemodStatus s;
    if (!hw::ReadDemodStatus(demod_, s))
        return;

    // 1. The mode; the decoder texts and the error counter of DVB-S2 and DVB-S every tick.
    const DemodMode mode = DemodModeOf(s.dmdState);
    search_.DemodStateTxt->setText(QString::fromStdString(DemodModeText(mode, French())));
    if (mode == DemodMode::DvbS2 || mode == DemodMode::DvbS) {
        const bool s2 = mode == DemodMode::DvbS2;
        search_.StVber->setText(s2 ? "LDPC" : "Vber");
        // Written on each tick in either mode. A failed write ends the step before the error
        // groups and the lamps are brought up to date.
        if (!demod_.WritePath(reg::CAR2CFG, s2 ? 0x26 : 0x22))
            return;
        search_.ErrTypeGroupDVBS->setVisible(!s2);
        search_.ErrTypeGroupDVBS2->setVisible(s2);
        Run(tuningView_.SetErrorTypeControl);
    }
    // 2-4. Carrier, timing and stream lamps.
    SwitchLamp(*c_.LedCar_lock, CarrierLocked(s.dStatus));
    c_.TimingLockTxt->setText(QString::fromStdString(TimingText(s.dStatus)));
    SwitchLamp(*c_.LedTimingLock, TimingLocked(s.dStatus));
    SwitchLamp(*c_.LedTS_OK, (s.tsStatus & 0x80) != 0);

    // The mode tests use the text set at the top of this step together with the DVBmodeRg choice,
    // so DemodStateTxt must be written before this line.
    const QString demodState = search_.DemodStateTxt->text();
    const int dvbMode = search_.DVBmodeRg->ItemIndex();
    const bool dvbS = DvbSMode(demodState, dvbMode);
    const bool dvbS2 = DvbS2Mode(demodState, dvbMode);
    // LedCar_lock was switched from this same status a few lines above; moved before that, the
    // test would use the lamp of the previous tick.
    if (DefinitiveLock(s.dStatus) && LampOn(*c_.LedCar_lock)) {
        // 5a-b. The lock, and what its first tick does.
        SwitchLamp(*c_.LedLockDefinitif, true);
        if (state_.LockActionsPending) {
            // Cleared before the actions, so they run once for each lock even when one of them
            // returns early. The branch without a definitive lock sets it again.
            state_.LockActionsPending = false;
            if (search_.InfoProgramTxt->text().isEmpty())
                search_.InfoProgramTxt->setText(demodState);
            if (dvbS2 && !LampOn(*c_.LedTS_OK)) {
                Run(tuningView_.SetLDPCmode);
                if (!WaitMicroseconds(5'000))
                    return;
            }
            int32_t offset = 0;
            if (!ReadFoundOffset(offset))
                return;
            state_.TargetCarrierOffset = offset;
        }
        // 5c. DVB-S.
        if (dvbS) {
            state_.DemodLockMode = 1;
            if (s.vStatusVit & 0x10) {
                SwitchLamp(*c_.ledFEC, true);
                displays_.AfficheFec();
            } else if (!LampOn(*c_.LedViterbiOuLDPC)) {
                // LedViterbiOuLDPC still shows the previous tick here, since it is switched last.
                // The FEC lamp therefore goes out only if the decoder was already unlocked one
                // tick earlier, which bridges a single missing status bit.
                SwitchLamp(*c_.ledFEC, false);
            }
            SwitchLamp(*c_.LedViterbiOuLDPC, ViterbiLocked(s.vStatusVit));
        }
        // 5d. DVB-S2.
        if (dvbS2) {
            state_.DemodLockMode = 2;
            static constexpr std::array<uint16_t, 3> modcodRegs = {reg::DMDMODCOD, reg::PLHMODCOD, reg::PDELSTATUS2};
            std::array<uint8_t, modcodRegs.size()> m{};
            // The three values are compared with each other, so a run that returns fewer than
            // three is not used.
            if (demod_.ReadPathRun(modcodRegs, m.data()) != modcodRegs.size())
                return;
            if (ModcodsAgree(m[0], m[1], m[2])) {
                // Unlike AfficheFec in DVB-S, which runs on every tick with the bit set, this
                // display runs only when the FEC lamp goes from off to on.
                if (!LampOn(*c_.ledFEC)) {
                    SwitchLamp(*c_.ledFEC, true);
                    displays_.AfficheAndOptimiseModCod();
                }
            } else if (!LampOn(*c_.LedViterbiOuLDPC)) {
                SwitchLamp(*c_.ledFEC, false);
            }
            SwitchLamp(*c_.LedViterbiOuLDPC, LdpcLocked(s.pdelStatus1));
        }
        // 5e. A cold start that locked: a warm start may follow.
        if (search_.AlgoDeRecherche->ItemIndex() == AlgoColdStart && LampOn(*c_.LedViterbiOuLDPC)) {
            state_.ColdStartLockSeen = true;
            // The label doubles as a marker: WarmStartFlag is set only while it is hidden, and
            // showing it afterwards keeps later ticks from setting the flag again.
            if (search_.ColdWarmTxt->isHidden())
                state_.WarmStartFlag = true;
            search_.ColdWarmTxt->show();
        }
        return;
    }

    // 6. No definitive lock.
    state_.DemodLockMode = 0;
    state_.LockActionsPending = true;
    Run(tuningView_.StopLDPCmode);
    ShowFecUnknown(search_, state_, tuningView_.memo);
    SwitchLamp(*c_.ledFEC, false);
    SwitchLamp(*c_.LedViterbiOuLDPC, false);
    SwitchLamp(*c_.LedTS_OK, false);
    // The lamp is still lit only on the first tick after a loss. It is switched off before the
    // search starts, so the following ticks without a lock do not start another.
    if (LampOn(*c_.LedLockDefinitif)) {
        // A lost lock starts one search.
        SwitchLamp(*c_.LedLockDefinitif, false);
        carrierSearch_.OnesearchClick();
    }
}

// Carrier displays ----------------------------------------------------------------------------------

void LockTracking::AfficheCarrierLockSTV0903()
{
    uint8_t ldi = 0;
    if (!hw::ReadCarrierLockLevel(demod_, ldi))
        return;
    c_.PanelCarrierLock->setValue(CarrierLockGauge(ldi));
}

bool LockTracking::ReadFoundOffset(int32_t& offsetKhz)
{
    int32_t read = 0;
    if (!hw::ReadCarrierOffset(demod_, state_.NimKind, read))
        return false;
    // For kinds 2, 5, 6 and 7 a read of 1200 becomes -1200; the other kinds keep the sign. After a
    // failed read the caller's value is untouched.
    offsetKhz = OffsetSignInverted(state_.NimKind) ? -read : read;
    return true;
}

int64_t LockTracking::ReceivedFrequencyKhz() const
{
    return ReceivedFrequency(state_.FoundCarrierOffset, state_.TunerFrequency, state_.RequestedIntermediateFreq,
                             state_.CalibrationPpm, state_.LnbOffset, tuning_.OffsetSignBtn->text() == "-");
}

void LockTracking::AfficheCarrierDeviation()
{
    int32_t offset = 0;
    if (!ReadFoundOffset(offset))
        return;
    // Stored before the frequency is computed, because ReceivedFrequencyKhz takes the offset from
    // the state. The entry buttons later use this stored value too.
    state_.FoundCarrierOffset = offset;
    c_.StFreqReal->setText(QString::number(ReceivedFrequencyKhz()) + " kHz");
}

// Entry buttons -------------------------------------------------------------------------------------

void LockTracking::CopyFreqBtnClick()
{
    tuning_.mskFrequency->SetText(EightDigits(ReceivedFrequencyKhz()));
    inputs_.mskFrequencyChange();
}

void LockTracking::CorrectLNBFreqBtnClick()
{
    // Without a definitive lock the stored offset may belong to an earlier signal, so the LNB
    // offset is left alone.
    if (!LampOn(*c_.LedLockDefinitif))
        return;
    const AdaptedOffset adapted = AdaptLnbOffset(state_.Frequency, state_.FoundCarrierOffset, state_.TunerFrequency,
                                                 state_.RequestedIntermediateFreq, state_.CalibrationPpm);
    // The offset is entered in two controls, the sign on the button and the digits in the field.
    // Both are set before mskFrequencyChange runs, so it does not meet a new sign with old digits.
    tuning_.OffsetSignBtn->setText(QString::fromStdString(adapted.sign));
    tuning_.MskLNBOffset->SetText(EightDigits(adapted.magnitude));
    inputs_.mskFrequencyChange();
}

} // namespace ondrel::frontend
