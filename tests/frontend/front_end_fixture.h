/*
 * Builds the board for tests of the front-end bring-up and hands FrontEndInit a view whose
 * callbacks record into, or read from, the struct's own fields. A test calls a routine on init,
 * then compares memo, the counters and accesses() with what it expects. Construction detects no
 * module, so a test that needs the module kind runs the detection first.
 */
#pragma once
// A simulated board carrying a front-end module, in virtual time, with the I2C master started and the
// front-end routines wired to a recording window.
#include "started_front_end.h"

#include "hardware/demod_fixture.h"

#include "receiver/receiver_state.h"
#include "frontend/front_end_init.h"
#include "hardware/tuners/tuner_probe.h"
#include "sim/front_end.h"

#include <string>
#include <vector>

namespace ondrel::testing {

struct FrontEndBoard : StartedFrontEnd {
    explicit FrontEndBoard(const sim::FrontEndSetup& frontEnd) : StartedFrontEnd(BoardWith(frontEnd))
    {
        // The callbacks capture this, so the object must stay where it was constructed.
        // tsErrorBitItem is read at call time, so a test may set it after construction.
        frontend::FrontEndView view;
        view.memo = [this](const std::string& line) { memo.push_back(line); };
        view.setBandWidthMaximum = [this](int max) { bandWidthMaximum = max; };
        view.clearLockLeds = [this] { ++lockLedClears; };
        view.tsErrorBitItem = [this] { return tsErrorBitItem; };
        init = std::make_unique<frontend::FrontEndInit>(
            *demod, state, view, [this](uint8_t kind, uint8_t address) {
                return hw::ProbeTuner(hw::TunerBus{master->i2c, demod->DemodI2cAddress}, kind, address);
            });
        // Drops the traffic of construction, so accesses() holds only what the test itself causes.
        channelA().clearBusLog();
    }

    std::vector<Access> accesses() { return Accesses(channelA().busLog()); }

    receiver::ReceiverState state;
    std::vector<std::string> memo;
    int bandWidthMaximum = -1;
    int lockLedClears = 0;
    int tsErrorBitItem = 0;
    std::unique_ptr<frontend::FrontEndInit> init;
};

} // namespace ondrel::testing
