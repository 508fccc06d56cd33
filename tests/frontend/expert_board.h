#pragma once
// The expert register panels, the carrier loop panel and the live displays with their Qt controls over a
// simulated board brought up as start-up does (offscreen, virtual time; TickBoard), wired the way the
// window wires them: the search's and tuning's loop and display hooks and the refresh tick's expert
// displays run these areas' handlers, and the memo records every line.
#include "tick_board.h"

#include "frontend/carrier_loop.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/decoder_controls.h"
#include "frontend/display_guard.h"
#include "frontend/expert_controls.h"
#include "frontend/expert_registers.h"
#include "frontend/live_displays.h"
#include "widgets/audio_out.h"
#include "widgets/spectrum.h"
#include "widgets/wave_volume.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ondrel::testing {

struct ExpertBoard : TickBoard {
    explicit ExpertBoard(int moduleKind) : ExpertBoard(BoardWith(Kind(moduleKind))) {}
    explicit ExpertBoard(const sim::Scenario& scenario = sim::defaultScenario()) : TickBoard(scenario)
    {
        actions["AfficheDerotatorConfig"] = [this] { loop.AfficheDerotatorConfig(); };
        actions["AfficheDerotCarrierOffsetInit"] = [this] { loop.AfficheDerotCarrierOffsetInit(); };
        actions["AfficheSymbolrateDeviationAndCarrierWidth"] = [this] {
            live.AfficheSymbolrateDeviationAndCarrierWidth();
        };
        actions["ChangeDerotatorConfig"] = [this] { loop.ChangeDerotatorConfig(); };
        actions["RgDCoffsetCompClick"] = [this] { expert.RgDCoffsetCompClick(); };
        displays.on["AfficheTimingLock"] = [this] { live.AfficheTimingLock(); };
        displays.on["AfficheEqualizer"] = [this] { live.AfficheEqualizer(); };
        displays.on["getIQswapState"] = [this] { expert.getIQswapState(); };
        refresh.extraPanelVisible = [] { return true; };
        // The decoder's carrier-loop corrections write the loop, as the decoder set-up binds them.
        for (widgets::TrackBar* bar :
             {decoder.TBarPllcorrQPSK2, decoder.TBarPllcorr8PSK, decoder.TBarPllcorr16APSK, decoder.TBarPllcorr32APSK})
            bar->OnChange = [this](QWidget*) { loop.ChangeDerotatorConfig(); };
        for (widgets::TzcSpectrum* bars : {&positiveTaps, &negativeTaps})
            bars->SetNumberOfChannels(8);
        positiveTaps.SetMin(0);
        positiveTaps.SetMax(64);
        negativeTaps.SetMin(-64);
        negativeTaps.SetMax(0);
        expert.BindReportFields(&DirAntenne, &GainAntenne, &GainPreampli);
        forget();
    }
    ~ExpertBoard()
    {
        for (widgets::TrackBar* bar :
             {decoder.TBarPllcorrQPSK2, decoder.TBarPllcorr8PSK, decoder.TBarPllcorr16APSK, decoder.TBarPllcorr32APSK})
            bar->OnChange = nullptr;
    }

    static frontend::ExpertView ExpertViewOf(ExpertBoard& b, widgets::TzcWaveVolume* volume)
    {
        frontend::ExpertView v;
        v.memo = [&b](const std::string& line) { b.memo.push_back(line); };
        v.zcWaveVolume2 = volume;
        return v;
    }
    static frontend::LiveView LiveViewOf(ExpertBoard& b)
    {
        frontend::LiveView v;
        v.memo = [&b](const std::string& line) { b.memo.push_back(line); };
        v.zcSpectrum1 = &b.positiveTaps;
        v.zcSpectrum2 = &b.negativeTaps;
        return v;
    }

    // The demodulator's writes since the last forget(), as (register, value), and those to one register.
    Writes writesTo(uint16_t path1Reg)
    {
        Writes out;
        for (const auto& w : demodWrites())
            if (w.first == P(path1Reg))
                out.push_back(w);
        return out;
    }
    std::string text(const QLabel* label) const { return label->text().toStdString(); }
    void setPath(uint16_t path1Reg, uint8_t value) { chip().setReg(P(path1Reg), value); }

    QWidget extraPanel, reportPanel;
    QLineEdit DirAntenne{&reportPanel}, GainAntenne{&reportPanel}, GainPreampli{&reportPanel};
    frontend::DecoderControls decoder{&dvbS2Panel, &debugPanel};
    frontend::ExpertControls expertControls{&extraPanel, &settingsPanel, &debugPanel};
    frontend::CarrierLoopControls loopControls{&extraPanel};
    widgets::TzcSpectrum positiveTaps, negativeTaps;
    widgets::NullAudioOut audio;
    widgets::TzcWaveVolume volume{nullptr, &audio};
    frontend::DisplayGuard guard;
    frontend::ExpertRegisters expert{*demod, state, expertControls, searchControls, guard, ExpertViewOf(*this, &volume)};
    frontend::CarrierLoop loop{*demod, state, loopControls, searchControls, decoder, *search, guard,
                               [this](const std::string& line) { memo.push_back(line); }};
    frontend::LiveDisplays live{*demod, state, loopControls, searchControls, LiveViewOf(*this)};
};

} // namespace ondrel::testing
