/*
 * Reads live values from the demodulator and the tuners and turns each into label texts, gauge
 * positions or spectrum bars. The three demodulator displays read first and touch a control only
 * when the read succeeded, while the tuner displays build one text in RegisterList and hand it to
 * ShowTunerRegisters, passing an empty one after a failed read. The found symbol rate and its
 * offset are also stored in the shared receiver state. The hooks in the view are tested before
 * use, so they may be empty.
 */
#include "frontend/live_displays.h"

#include "frontend/expert_rules.h"
#include "frontend/nim_kinds.h"

#include "hardware/demod_rates.h"
#include "hardware/demod_signal.h"
#include "hardware/tuners/tuners.h"
#include "widgets/spectrum.h"

#include <QLabel>

#include <cstdio>
#include <utility>

namespace ondrel::frontend {

namespace {

constexpr uint8_t TunerAddress = 0xC0;
constexpr uint8_t SecondTunerAddress = 0xC6;

// The registers as the list shows them, each with `format` (one %X).
template <size_t N>
std::string RegisterList(const std::array<uint8_t, N>& registers, const char* format)
{
    // `format` must hold exactly one %X, as snprintf is given a single unsigned value. The longest
    // item used here, " $FF - ", takes 7 characters and the terminator, well within the 16 bytes;
    // a longer format would be cut, not overrun the buffer.
    std::string text;
    for (const uint8_t value : registers) {
        char item[16];
        std::snprintf(item, sizeof item, format, static_cast<unsigned>(value));
        text += item;
    }
    return text;
}

} // namespace

LiveDisplays::LiveDisplays(hw::Demod& demod, receiver::ReceiverState& state, CarrierLoopControls& controls,
                           SearchControls& search, LiveView view)
    : demod_(demod), state_(state), c_(controls), search_(search), view_(std::move(view))
{
}

void LiveDisplays::AfficheSymbolrateDeviationAndCarrierWidth()
{
    std::array<uint8_t, 4> sfr{};
    uint32_t rate = 0;
    int32_t offset = 0;
    const bool read = IsStv0910Kind(state_.NimKind) ? hw::ReadSymbolRatePath2(demod_, sfr, rate, offset)
                                                    : hw::ReadSymbolRate(demod_, sfr, rate, offset);
    if (!read)
        return;
    // Reached only after a successful read, so the state and the four labels change together and
    // describe the same reading.
    state_.FoundSymbolRate = rate;
    state_.SymbolRateOffset = offset;
    const FoundRateTexts texts = FoundRateTextsOf(rate, offset, state_.RollOff);
    c_.stSRlu->setText(QString::fromStdString(texts.rate));
    c_.SRtrouveTxt->setText(QString::fromStdString(texts.found));
    c_.CarrierWidthTxt->setText(QString::fromStdString(texts.carrierWidth));
    c_.stDeviationSymbolrate->setText(QString::fromStdString(texts.deviation));
}

void LiveDisplays::AfficheTimingLock()
{
    int16_t value = 0;
    // The gauge position depends on the AGC2 reference bar as well as on the register, so moving
    // that bar changes the gauge at the next call even with the same timing-lock value.
    if (hw::ReadTimingLock(demod_, value))
        c_.TimingLock->SetValue(TimingLockGauge(value, search_.AGC2RefBar->Position()));
}

void LiveDisplays::AfficheEqualizer()
{
    std::array<int32_t, 8> taps{};
    if (!hw::ReadEqualizerTaps(demod_, taps))
        return;
    const TapBars bars = SplitTaps(taps);
    for (size_t i = 0; i < taps.size(); ++i) {
        // The spectrum channels count from 1 and the taps from 0: tap 0 goes to bar 1, tap 7 to
        // bar 8.
        const int bar = static_cast<int>(i) + 1;
        if (view_.zcSpectrum1)
            view_.zcSpectrum1->SetChannel(bar, bars.positive[i]);
        if (view_.zcSpectrum2)
            view_.zcSpectrum2->SetChannel(bar, bars.negative[i]);
    }
}

// Tuner registers --------------------------------------------------------------------------------------

void LiveDisplays::ShowTunerRegisters(const std::string& text) { c_.RegTunertxt->setText(QString::fromStdString(text)); }

void LiveDisplays::AfficheContenuSTV6110()
{
    std::array<uint8_t, 8> registers{};
    ShowTunerRegisters(hw::ReadStv6110Registers(Bus(), TunerAddress, registers) ? RegisterList(registers, " %X - ")
                                                                               : std::string());
}

void LiveDisplays::AfficheContenuSTB6100()
{
    std::array<uint8_t, 12> registers{};
    if (hw::ReadStb6100Registers(Bus(), TunerAddress, registers)) {
        ShowTunerRegisters(RegisterList(registers, " $%X - "));
        return;
    }
    ShowTunerRegisters({});
    if (view_.memo)
        view_.memo("pb lecture registres du STB6100");
}

void LiveDisplays::AfficheContenuSTV6111()
{
    std::array<uint8_t, 11> registers{};
    if (!hw::ReadStv6111Registers(Bus(), TunerAddress, registers)) {
        ShowTunerRegisters({});
        return;
    }
    std::string text = RegisterList(registers, " %X - ") + " et ";
    if (state_.NimKind == 7) {
        // The array can be reused because the first tuner's values are already in `text`. If this
        // second read fails, the first half is dropped too, so a partial list is not shown.
        if (!hw::ReadStv6111Registers(Bus(), SecondTunerAddress, registers)) {
            ShowTunerRegisters({});
            return;
        }
        text += RegisterList(registers, " %X - ");
    }
    ShowTunerRegisters(text);
}

void LiveDisplays::AfficheContenuSTV6120()
{
    std::array<uint8_t, 25> registers{};
    ShowTunerRegisters(hw::ReadStv6120Registers(Bus(), registers) ? RegisterList(registers, " %X - ") : std::string());
}

} // namespace ondrel::frontend
