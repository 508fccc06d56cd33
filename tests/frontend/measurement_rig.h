#pragma once
// The measurement and decoder set-up areas with their Qt controls over a demodulator the test brings
// (a simulated carrier board, or the bare simulated chip below), wired to a recording window: the memo, the lock
// LEDs, the front-panel displays, the noise scope, the sound button and the loop handler of the expert
// panels. The AGC2 reference bar writes the reference, as the window wires it.
#include "hardware/demod_fixture.h"
#include "support/qt_environment.h"

#include "frontend/agc_references.h"
#include "frontend/decoder_controls.h"
#include "frontend/decoder_setup.h"
#include "frontend/measurement_controls.h"
#include "frontend/measurement_view.h"
#include "frontend/measurements.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "hardware/demod.h"
#include "receiver/receiver_state.h"
#include "sim/front_end.h"
#include "widgets/audio_out.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::testing {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

inline Writes operator+(Writes a, const Writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One Qt application for the whole test program.
inline ::testing::Environment* const measurementQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct MeasurementRig {
    MeasurementRig(hw::Demod& demod, uint8_t nimKind)
        : measurements(demod, state, controls, search, tuner, audio, view), agc(demod, state, controls, search, guard),
          setup(demod, state, search, decoder, view)
    {
        state.NimKind = nimKind;
        view.memo = [this](const std::string& line) { memo.push_back(line); };
        view.lockLedOn = [this](frontend::LockLed led) { return leds[led]; };
        view.showRfLevel = [this](int dbm) { rfShown.push_back(dbm); };
        view.showMer = [this](const std::string& text) { merShown.push_back(text); };
        view.noiseScope = [this](int value) { noise.push_back(value); };
        view.soundTag = [this] { return soundTag; };
        view.setSoundTag = [this](int tag) { soundTag = tag; };
        view.ChangeDerotatorConfig = [this] {
            corrections.push_back({decoder.TBarPllcorrQPSK2->Position(), decoder.TBarPllcorr8PSK->Position(),
                                   decoder.TBarPllcorr16APSK->Position(), decoder.TBarPllcorr32APSK->Position()});
        };
        search.AGC2RefBar->OnChange = [this](QWidget*) { agc.setSTV0903AGC2Ref(); };
        tuner.TbarBaseBandGain->OnChange = [this](QWidget*) { gainMoves.push_back(tuner.TbarBaseBandGain->Position()); };
    }
    ~MeasurementRig()
    {
        search.AGC2RefBar->OnChange = nullptr;
        tuner.TbarBaseBandGain->OnChange = nullptr;
    }

    // The decoder's mode as the lock tracking shows it ("DVB-S2", "DVB-S", ...).
    void mode(const char* demodState) { search.DemodStateTxt->setText(demodState); }
    std::string text(const QLabel* label) const { return label->text().toStdString(); }

    receiver::ReceiverState state;
    frontend::MeasurementView view;
    std::vector<std::string> memo;
    std::map<frontend::LockLed, bool> leds;
    std::vector<int> rfShown;
    std::vector<std::string> merShown;
    std::vector<int> noise;
    std::vector<int> gainMoves;
    int soundTag = 0;
    // The carrier-loop correction bars (QPSK2, 8PSK, 16APSK, 32APSK) at each call of the loop handler.
    std::vector<std::array<int, 4>> corrections;

    QWidget tunerPanel, settingsPanel, instrumentsPanel, debugPanel, dvbS2Panel, stv0910Panel;
    frontend::SearchControls search{&tunerPanel, &settingsPanel, &instrumentsPanel, &debugPanel, &dvbS2Panel};
    frontend::TunerControls tuner{&tunerPanel, &stv0910Panel};
    frontend::MeasurementControls controls{&instrumentsPanel, &debugPanel};
    frontend::DecoderControls decoder{&dvbS2Panel, &debugPanel};
    widgets::NullAudioOut audio;
    frontend::DisplayGuard guard;
    frontend::Measurements measurements;
    frontend::AgcReferences agc;
    frontend::DecoderSetup setup;
};

// A bare simulated chip of a module kind (no carrier) with the areas over it. The configuration's C/N
// settings of 3/4 and 5/6 read "4.2dB" and "five dB".
struct BareChip : DemodBoard {
    explicit BareChip(uint8_t kind) : rig(demod, kind)
    {
        sim::DemodChip type{};
        uint8_t address = 0;
        sim::DemodulatorOfKind(kind, type, address);
        chip = attachDemod(address, type);
        demod.DemodI2cAddress = address;
        demod.DemodPathOffset = type == sim::DemodChip::Stv0910 ? hw::Stv0910Path2Offset : 0;
        path = type == sim::DemodChip::Stv0910 ? 2 : 1;
        rig.state.ConfigSettings.set("CNRmini_S_34", "4.2dB");
        rig.state.ConfigSettings.set("CNRmini_S_56", "five dB");
        clearLog();
    }
    void setPath(uint16_t path1Reg, uint8_t value) { chip->setPathReg(path, path1Reg, value); }
    // The registers read (or written) on the bus, in order.
    std::vector<uint16_t> registers(bool written)
    {
        std::vector<uint16_t> out;
        for (const Access& a : accesses())
            if (a.write == written)
                out.push_back(a.reg);
        return out;
    }
    std::vector<Access> writes()
    {
        std::vector<Access> out;
        for (const Access& a : accesses())
            if (a.write)
                out.push_back(a);
        return out;
    }
    bool visible(QWidget* w) { return w->isVisibleTo(&rig.instrumentsPanel); }

    std::shared_ptr<sim::Demodulator> chip;
    int path = 1;
    MeasurementRig rig;
};

} // namespace ondrel::testing
