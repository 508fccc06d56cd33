#pragma once
// The checker window over a simulated board in virtual time, with its messages and its end recorded, a
// null sound output and the sound-output, address and HTTP-client lists the test gives. The program's one
// QApplication comes with it.
#include "tools/ondrelcheck/frm_main.h"

#include "hardware/clock.h"
#include "sim/scenario.h"
#include "sim/sim_library.h"
#include "support/log_lines.h"
#include "support/qt_environment.h"
#include "support/sim_devices.h"
#include "widgets/image_led.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::testing {

inline const auto* const checkQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A Rendax of one bridge chip: "<base> A" and "<base> B" with the given module kind.
inline sim::Scenario Rendax(int nimKind, const std::string& base = "Rendax")
{
    sim::Scenario s;
    s.devices = {Channel(base + " A", "RX01A", 0, 'A'), Channel(base + " B", "RX01B", 0, 'B')};
    s.bridges.resize(1);
    s.bridges[0].frontEnd.nimKind = nimKind;
    s.driverVersion = 0x00020C00;
    return s;
}

class CheckWindow {
public:
    explicit CheckWindow(sim::Scenario scenario, ondrelcheck::CheckerSetup setup = {})
    {
        for (const sim::DeviceEntry& d : scenario.devices)
            if (d.bridge >= 0)
                scenario.bridges.resize(std::max<size_t>(scenario.bridges.size(), d.bridge + 1));
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(
            *library, [this](const std::string& t) { form->ShowMessage(t); },
            [this](const std::string& t) { messages.push_back("log: " + t); });
        setup.message = [this](const std::string& t) { messages.push_back(t); };
        setup.terminate = [this] { ++terminations; };
        setup.audioOut = &audio;
        if (!setup.soundOutputs)
            setup.soundOutputs = [] { return std::vector<ondrelcheck::SoundOutput>{{"Test output", 2}}; };
        if (!setup.localAddresses)
            setup.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        form = std::make_unique<ondrelcheck::TfrmMain>(*devices, std::move(setup));
    }

    ondrelcheck::FrmMainControls& c() { return form->controls(); }
    ondrelcheck::CheckState& state() { return form->state(); }
    std::vector<std::string> memo() { return form->memoLines(); }
    sim::Bridge& bridge(size_t i = 0) { return library->board().bridge(i); }
    bool logged(const std::string& line)
    {
        const auto lines = memo();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool anyOpen()
    {
        for (uint32_t i = 0; i < library->board().scenario().devices.size(); ++i) {
            d2xx::DeviceDetail detail;
            if (library->deviceInfoDetail(i, detail) == d2xx::status::ok && detail.handle != 0)
                return true;
        }
        return false;
    }
    // Lamps: 1 green, 0 red.
    static int lamp(widgets::ImageLed* led) { return led->Tag(); }

    // In this order: the window's destruction still reaches all of these.
    VirtualClock clock;
    ScopedClock scoped{clock};
    widgets::NullAudioOut audio;
    std::vector<std::string> messages;
    int terminations = 0;
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<ondrelcheck::TfrmMain> form;
};

} // namespace ondrel::testing
