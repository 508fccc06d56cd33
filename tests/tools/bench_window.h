#pragma once
// The bench window over a simulated board in virtual time, with its messages and its end recorded. The
// window's timer is stopped: tests tick it themselves. The program's one QApplication comes with it.
#include "tools/rendaxtest/form1.h"

#include "hardware/clock.h"
#include "sim/scenario.h"
#include "sim/sim_library.h"
#include "support/qt_environment.h"
#include "support/sim_devices.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::testing {

inline const auto* const benchQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// `expected` appear in `lines` in this order (other lines may come between).
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& expected)
{
    auto at = lines.begin();
    for (const std::string& e : expected) {
        at = std::find(at, lines.end(), e);
        if (at == lines.end())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << e << "\"";
        ++at;
    }
    return ::testing::AssertionSuccess();
}

inline sim::Scenario TwoChipBoard()
{
    sim::Scenario s;
    std::string error;
    EXPECT_TRUE(sim::loadScenario(ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini", s, error)) << error;
    return s;
}

class BenchWindow {
public:
    // `pictures`: the folder the picture writers read from (the working folder when empty).
    explicit BenchWindow(sim::Scenario scenario, std::filesystem::path pictures = {})
    {
        for (const sim::DeviceEntry& d : scenario.devices)
            scenario.bridges.resize(std::max<size_t>(scenario.bridges.size(), d.bridge + 1));
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::D2XXUnit4devices>(
            *library, [this](const std::string& t) { form->ShowMessage(t); },
            [this](const std::string& t) { messages.push_back("log: " + t); });
        form = std::make_unique<rendaxtest::TForm1>(
            *devices, [this](const std::string& t) { messages.push_back(t); }, [this] { ++terminations; },
            pictures.empty() ? std::filesystem::current_path() : pictures);
        form->controls().Timer1->stop();
    }

    rendaxtest::BenchState& state() { return form->state(); }
    rendaxtest::Form1Controls& c() { return form->controls(); }
    std::vector<std::string> memo() { return form->memoLines(); }
    sim::Bridge& bridge(size_t i) { return library->board().bridge(i); }
    // The device at this list index is open (by anybody in this process).
    bool isOpen(uint32_t index)
    {
        d2xx::DeviceDetail detail;
        return library->deviceInfoDetail(index, detail) == d2xx::status::ok && detail.handle != 0;
    }
    bool anyOpen()
    {
        for (uint32_t i = 0; i < library->board().scenario().devices.size(); ++i)
            if (isOpen(i))
                return true;
        return false;
    }
    bool logged(const std::string& line)
    {
        const auto lines = memo();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // In this order: the window's destruction still reaches all of these.
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::vector<std::string> messages;
    int terminations = 0;
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::D2XXUnit4devices> devices;
    std::unique_ptr<rendaxtest::TForm1> form;
};

} // namespace ondrel::testing
