#pragma once
// A simulated board carrying one front-end module, in virtual time, with the I2C master started, the
// demodulator's address set as the detection would set it, and the tuner controls and their handlers
// wired to a recording window.
#include "support/qt_environment.h"
#include "receiver/receiver_state.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "started_front_end.h"

#include "sim/lna_stvvglna.h"
#include "sim/tuner_register_model.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ondrel::testing {

struct TunerBoard : StartedFrontEnd {
    // `moduleKind` is the module the board carries (6: the STV6120 module with its two LNAs); NimKind
    // starts as the detection leaves it (5 for that module, whose LNAs only the LNA probe finds).
    explicit TunerBoard(int moduleKind) : StartedFrontEnd(BoardWith(Kind(moduleKind)))
    {
        sim::DemodChip chip{};
        uint8_t address = 0;
        EXPECT_TRUE(sim::DemodulatorOfKind(moduleKind, chip, address));
        demod->DemodI2cAddress = address;
        state.NimKind = static_cast<uint8_t>(moduleKind == 6 ? 5 : moduleKind);

        frontend::TunerView view;
        view.memo = [this](const std::string& line) { memo.push_back(line); };
        view.setNimName = [this](const std::string& name) { nimName = name; };
        view.digoleText = [this](int column, int row, const std::string& text) {
            digole.emplace_back(column, row, text);
        };
        view.oledText = [this](int column, int line, const std::string& text, int font) {
            oled.emplace_back(column, line, text, font);
        };
        handling = std::make_unique<frontend::TunerHandling>(*demod, state, controls, view);
    }

    sim::TunerRegisterModel& chip(uint8_t address)
    {
        auto model = std::dynamic_pointer_cast<sim::TunerRegisterModel>(frontEnd().behindRepeater.at(address));
        EXPECT_TRUE(model) << int(address);
        return *model;
    }
    sim::StvvglnaModel& lna(uint8_t address)
    {
        auto model = std::dynamic_pointer_cast<sim::StvvglnaModel>(frontEnd().behindRepeater.at(address));
        EXPECT_TRUE(model) << int(address);
        return *model;
    }
    // The tuner at 0xC0 refuses every transfer from now on.
    void breakTuner() { channelA().setNackFaults({sim::NackFault{0xC0, 0, -1}}); }

    receiver::ReceiverState state;

    std::vector<std::string> memo;
    std::string nimName;
    std::vector<std::tuple<int, int, std::string>> digole;
    std::vector<std::tuple<int, int, std::string, int>> oled;

    QWidget tunerPanel;
    QWidget stv0910Panel;
    frontend::TunerControls controls{&tunerPanel, &stv0910Panel};
    std::unique_ptr<frontend::TunerHandling> handling;
};

} // namespace ondrel::testing
