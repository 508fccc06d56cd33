#pragma once
// The bench window over a simulated board in virtual time, with its messages and its end recorded. The
// window's timer is stopped: tests tick it themselves. The program's one QApplication comes with it.
#include "tools/rendaxtest/form1.h"

#include "hardware/clock.h"
#include "sim/scenario.h"
#include "sim/sim_library.h"
#include "support/log_lines.h"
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

inline sim::Scenario TwoChipBoard()
{
    sim::Scenario s;
    std::string error;
    EXPECT_TRUE(sim::loadScenario(ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini", s, error)) << error;
    return s;
}

// The two-chip board with another front-end module on its master chip.
inline sim::Scenario TwoChipBoardWithKind(int nimKind)
{
    sim::Scenario s = TwoChipBoard();
    s.bridges[0].frontEnd.nimKind = nimKind;
    return s;
}

// A board of one bridge chip with the given descriptions ("<base> A", "<base> B"), high GPIO inputs and
// module kind.
inline sim::Scenario OneChip(const std::string& base, uint8_t highInputs, int nimKind)
{
    sim::Scenario s;
    s.devices = {Channel(base + " A", "XY01A", 0, 'A'), Channel(base + " B", "XY01B", 0, 'B')};
    s.bridges.resize(1);
    s.bridges[0].gpioHighInputs = highInputs;
    s.bridges[0].frontEnd.nimKind = nimKind;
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
    // The log lines after the first `from`.
    std::vector<std::string> logFrom(size_t from)
    {
        const auto all = memo();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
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

// The window scanned, with both I2C channels started.
struct StartedBench {
    explicit StartedBench(sim::Scenario scenario = TwoChipBoard(), std::filesystem::path pictures = {})
        : bench(std::move(scenario), std::move(pictures))
    {
        bench.form->FormShow();
        bench.form->InitNIM_I2CBtnClick();
        bench.form->InitExt_I2CBtnClick();
    }
    sim::ChannelA& master() { return bench.bridge(0).channelA(); }
    sim::ChannelA& aux() { return bench.bridge(1).channelA(); }
    BenchWindow bench;
};

} // namespace ondrel::testing
