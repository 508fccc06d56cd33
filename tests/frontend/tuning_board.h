/*
 * Runs the tuning, search and tuner handlers against simulated chips and keeps what they do in
 * plain lists. Construction detects the module first, then fills the view with recording
 * callbacks, and only then builds the handlers, which share one receiver state and one set of
 * controls. A test enters values through the controls or calls a handler, then compares the bus
 * accesses and register writes with the memo, hook and display lists. Calling forget() between two
 * actions separates their records.
 */
#pragma once
// A simulated board carrying one front-end module, in virtual time, with the module detected (NimKind, the
// demodulator's address and path, the tuning range and lowest symbol rate set as start-up sets them), and
// the tuner, tuning-input and carrier-search controls with their handlers wired to a recording window.
// The bus log, the demodulator's write list and the memo start empty.
#include "hardware/demod_fixture.h"
#include "started_front_end.h"
#include "support/qt_environment.h"

#include "frontend/carrier_search.h"
#include "frontend/dmdcfgmd_panel.h"
#include "frontend/front_end_init.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "frontend/tuning_view.h"
#include "hardware/tuners/tuner_probe.h"
#include "receiver/receiver_state.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ondrel::testing {

// One Qt application for the whole test program, however many of its files include this.
inline ::testing::Environment* const tuningQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;
using Lines = std::vector<std::string>;

// Joins two expected write lists in order, first a, then b. Both operands are standard library
// types, so argument-dependent lookup does not find this operator; it has to be visible from the
// namespace of the caller.
inline Writes operator+(Writes a, const Writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The constructor body relies on the base having started the I2C master, and the handlers hold on
// to members of this object, so the order of both the construction steps and the member
// declarations matters.
struct TuningBoard : StartedFrontEnd {
    // Builds the usual scenario for a module kind and hands it to the constructor below, which
    // does all the work.
    explicit TuningBoard(int moduleKind, const std::string& firstDescription = {})
        : TuningBoard(BoardWith(Kind(moduleKind)), firstDescription)
    {
    }
    // Takes a scenario the test has prepared itself, for boards that differ from the standard one
    // of their kind.
    explicit TuningBoard(const sim::Scenario& scenario, const std::string& firstDescription = {})
        : StartedFrontEnd(scenario)
    {
        // The probe reads DemodI2cAddress when it is called, not when it is created, so it uses
        // the address the detection has set by then. The empty view means that the detection's own
        // output is not recorded.
        frontend::FrontEndInit init(*demod, state, frontend::FrontEndView{}, [this](uint8_t kind, uint8_t address) {
            return hw::ProbeTuner(hw::TunerBus{master->i2c, demod->DemodI2cAddress}, kind, address);
        });
        EXPECT_TRUE(init.DetectDemodulateur());
        state.FirstChannelDescription = firstDescription;

        view.memo = [this](const std::string& line) { memo.push_back(line); };
        // Frequency and symbol rate share one list, with a prefix, so a test can also check the
        // order in which they were shown.
        view.showFrequency = [this](const std::string& text) { shown.push_back("Freq " + text); };
        view.showSymbolRate = [this](const std::string& text) { shown.push_back("SR " + text); };
        // The callbacks read the board's flags at each call, so a test can change windowShown,
        // autoPidOn or streamReaderOn after construction.
        view.windowShown = [this] { return windowShown; };
        view.focusAutoPidButton = [this] { autoPidFocus.setFocus(); };
        view.autoPidButtonOn = [this] { return autoPidOn; };
        view.switchAutoPidButtonOn = [this] { autoPidOn = true; };
        view.streamReaderLedOn = [this] { return streamReaderOn; };
        // Indexing the map adds a missing LED as false, so an LED the test has not set counts as
        // off.
        view.lockLedOn = [this](frontend::LockLed led) { return leds[led]; };
        for (const char* name : {"ChangeVideoCodec", "ButtonGetPidSwitched", "clearMemoStation", "Activate_modcod_Full",
                                 "SetLDPCmode", "StopLDPCmode", "SetErrorTypeControl", "AGC2RefBarChange",
                                 "AfficheDerotatorConfig", "AfficheDerotCarrierOffsetInit",
                                 "AfficheSymbolrateDeviationAndCarrierWidth", "ChangeDerotatorConfig",
                                 "RgDCoffsetCompClick"})
            hook(name) = [this, name] {
                // The name is recorded before its action runs, so hooks called from inside the
                // action appear after it. The action is looked up at call time, which lets a test
                // add one later.
                hooks.emplace_back(name);
                if (const auto action = actions.find(name); action != actions.end())
                    action->second();
            };

        // The panel comes first because the search takes it by dereferencing the pointer, and the
        // inputs at the end need the panel, the search and the tuner handling.
        dmdcfgmd = std::make_unique<frontend::DmdcfgmdPanel>(*demod, tuning, view);
        search = std::make_unique<frontend::CarrierSearch>(*demod, state, tuning, searchControls,
                                                           *tunerControls.FplugChoiceRg, *dmdcfgmd, view);
        tuner = std::make_unique<frontend::TunerHandling>(*demod, state, tunerControls, frontend::TunerView{});
        // Connects the supply and tone radios of the tuning controls, so that a change of input
        // can restore their settings.
        tuner->SetInputControls(tuning.RgLNB, tuning.Rg22kHz);
        inputs = std::make_unique<frontend::TuningInputs>(*demod, master->gpio, state, tuning, searchControls,
                                                          tunerControls, *tuner, *search, *dmdcfgmd, view);
        // Has to come last: it drops the traffic of the detection and whatever building the
        // handlers has recorded.
        forget();
    }

    std::function<void()>& hook(const std::string& name)
    {
        // Maps a name to the view member of that name; the table is built once for all boards. An
        // unknown name makes at() throw, so a hook added to the constructor's list needs an entry
        // here too.
        static const std::map<std::string, std::function<void()> frontend::TuningView::*> members = {
            {"ChangeVideoCodec", &frontend::TuningView::ChangeVideoCodec},
            {"ButtonGetPidSwitched", &frontend::TuningView::ButtonGetPidSwitched},
            {"clearMemoStation", &frontend::TuningView::clearMemoStation},
            {"Activate_modcod_Full", &frontend::TuningView::Activate_modcod_Full},
            {"SetLDPCmode", &frontend::TuningView::SetLDPCmode},
            {"StopLDPCmode", &frontend::TuningView::StopLDPCmode},
            {"SetErrorTypeControl", &frontend::TuningView::SetErrorTypeControl},
            {"AGC2RefBarChange", &frontend::TuningView::AGC2RefBarChange},
            {"AfficheDerotatorConfig", &frontend::TuningView::AfficheDerotatorConfig},
            {"AfficheDerotCarrierOffsetInit", &frontend::TuningView::AfficheDerotCarrierOffsetInit},
            {"AfficheSymbolrateDeviationAndCarrierWidth", &frontend::TuningView::AfficheSymbolrateDeviationAndCarrierWidth},
            {"ChangeDerotatorConfig", &frontend::TuningView::ChangeDerotatorConfig},
            {"RgDCoffsetCompClick", &frontend::TuningView::RgDCoffsetCompClick},
        };
        return view.*members.at(name);
    }

    // Everything recorded so far is forgotten.
    void forget()
    {
        // Only the records are emptied. Register contents, receiver state, controls, flags, LEDs
        // and actions stay as they are.
        channelA().clearBusLog();
        frontEnd().demodulator->clearWrites();
        memo.clear();
        hooks.clear();
        shown.clear();
    }

    sim::Demodulator& chip() { return *frontEnd().demodulator; }
    // Returns a copy, so a saved list stays valid after forget().
    Writes demodWrites() { return chip().writes(); }
    // The demodulator's register accesses (reads and writes) on the bus, in order.
    std::vector<Access> demodAccesses()
    {
        std::vector<Access> out;
        for (const Access& a : Accesses(channelA().busLog()))
            if (a.device == demod->DemodI2cAddress)
                out.push_back(a);
        return out;
    }
    // Register writes through the repeater (tuners), by device.
    std::vector<Access> tunerWrites()
    {
        // The address range includes 0xC8 and 0xCE, so writes to the LNAs are returned together
        // with those to the tuners.
        std::vector<Access> out;
        for (const Access& a : Accesses(channelA().busLog()))
            if (a.write && a.device >= 0xC0 && a.device <= 0xCE)
                out.push_back(a);
        return out;
    }
    // Reads the simulated chip directly, so the check itself adds nothing to the bus log.
    uint8_t path(uint16_t path1Reg) { return chip().reg(demod->PathRegister(path1Reg)); }
    // The register of the path in use, named by its path-1 address.
    uint16_t P(uint16_t path1Reg) const { return demod->PathRegister(path1Reg); }

    // Enters a symbol rate (kS/s) or a frequency and applies it as leaving the field does.
    void enterSymbolRate(const QString& text)
    {
        tuning.mskSymbolRate->SetText(text);
        inputs->mskSymbolRateChange();
    }
    void enterFrequency(const QString& frequency, const QString& offset = "00000000")
    {
        // Both fields are filled before the handler runs, so it sees the new pair. Without an
        // offset argument, the text of eight zeros replaces any offset entered earlier.
        tuning.mskFrequency->SetText(frequency);
        tuning.MskLNBOffset->SetText(offset);
        inputs->mskFrequencyChange();
    }

    receiver::ReceiverState state;
    frontend::TuningView view;
    Lines memo;
    Lines hooks;
    std::map<std::string, std::function<void()>> actions; // run by a hook when it is called
    std::vector<std::string> shown; // what went to the external displays
    bool windowShown = false;
    bool autoPidOn = false;
    bool streamReaderOn = false;
    std::map<frontend::LockLed, bool> leds;

    // The panels are declared before the controls that take their addresses, and so are destroyed
    // after them.
    QWidget tunerPanel;
    QWidget settingsPanel;
    QWidget instrumentsPanel;
    QWidget debugPanel;
    QWidget dvbS2Panel;
    QWidget stv0910Panel;
    // A child held as a member must be declared after its parent: it is destroyed first and
    // detaches itself, so the parent does not try to delete it.
    QWidget autoPidFocus{&tunerPanel};
    frontend::TunerControls tunerControls{&tunerPanel, &stv0910Panel};
    frontend::TuningControls tuning{&tunerPanel, &settingsPanel, &debugPanel};
    frontend::SearchControls searchControls{&tunerPanel, &settingsPanel, &instrumentsPanel, &debugPanel, &dvbS2Panel};
    // Pointers, because the handlers can be built only after the detection. Being declared last
    // they are destroyed first, in reverse order, each before the ones it was given.
    std::unique_ptr<frontend::DmdcfgmdPanel> dmdcfgmd;
    std::unique_ptr<frontend::CarrierSearch> search;
    std::unique_ptr<frontend::TunerHandling> tuner;
    std::unique_ptr<frontend::TuningInputs> inputs;
};

} // namespace ondrel::testing
