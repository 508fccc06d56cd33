// The tuner register listing of the expert panel on the simulated board, for every module kind it models:
// after start-up and after the user changes the bandwidth, the baseband gain or the frequency, the listing
// shows the registers as the tuner chip(s) hold them.
#include "app/areas.h"
#include "app/main_window.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/tuner_controls.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "widgets/mask_edit.h"
#include "widgets/track_bar.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

// The program's QApplication is registered by startup_front_end_test.cpp.

// A module kind, its tuner and how its listing writes one register.
struct KindCase {
    int kind;
    const char* tuner;
    const char* format;    // one register
    bool stv6111 = false;  // " et " after the first tuner, then (kind 7) the second tuner's registers
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << "kind " << c.kind << " (" << c.tuner << ")"; }

const KindCase Kinds[] = {
    {1, "STV6110", " %X - "},
    {2, "STV6111", " %X - ", true},
    {3, "STB6100", " $%X - "},
    {4, "STV6110", " %X - "},
    {5, "STV6120", " %X - "},
    {6, "STV6120 with LNAs", " %X - "},
    {7, "two STV6111", " %X - ", true},
};

// The listing the chips' registers make, as the simulated chips hold them now.
std::string Listing(const std::vector<uint8_t>& registers, const char* format)
{
    std::string text;
    for (const uint8_t value : registers) {
        char item[16];
        std::snprintf(item, sizeof item, format, static_cast<unsigned>(value));
        text += item;
    }
    return text;
}

class TunerRegisterListing : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        sim::Scenario scenario = sim::defaultScenario(); // the Pro2 board, which takes every module kind
        scenario.bridges[0].frontEnd.nimKind = GetParam().kind;
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        ASSERT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(
            *library, [this](const std::string& m) { messages.push_back(m); }, [](const std::string&) {});
        window = std::make_unique<app::MainWindow>(*devices, std::vector<std::string>{},
                                                   [this](const std::string& m) { messages.push_back(m); });
    }

    // What the listing should show: the registers of the tuner at 0xC0 and, for the STV6111 modules,
    // " et " and the registers of the one at 0xC6 (kind 7).
    std::string Expected()
    {
        const sim::TunerModels& tuners = library->board().bridge(0).frontEnd().tuners;
        const KindCase& c = GetParam();
        std::string text = Listing(tuners.tuner->registers(), c.format);
        if (c.stv6111) {
            text += " et ";
            if (tuners.secondTuner)
                text += Listing(tuners.secondTuner->registers(), c.format);
        }
        return text;
    }
    std::string Shown() { return window->areas().loopControls->RegTunertxt->text().toStdString(); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<app::MainWindow> window;
    std::vector<std::string> messages;
};

TEST_P(TunerRegisterListing, ShowsTheTunersRegistersAfterStartUpAndAfterEachChange)
{
    const KindCase& c = GetParam();
    ASSERT_TRUE(window->FormCreate()) << ::testing::PrintToString(messages);
    const sim::TunerModels& tuners = library->board().bridge(0).frontEnd().tuners;
    ASSERT_TRUE(tuners.tuner);
    ASSERT_EQ(tuners.secondTuner != nullptr, c.kind == 7);

    EXPECT_EQ(Shown(), Expected()) << "after start-up";

    // What the user changes, each writing the tuner: a step of a bar (away from its lower end), whose
    // handler writes it, or a new frequency entered.
    const auto step = [](widgets::TrackBar* bar) {
        const int from = bar->Position();
        bar->SetPosition(from > bar->Min() ? from - 1 : from + 1); // its OnChange runs as for a drag
    };
    frontend::TunerControls& tuner = *window->areas().tunerControls;
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    std::vector<Change> changes{{"the bandwidth", [&] { step(tuner.TBarBandWidth); }}};
    if (!c.stv6111) // the STV6111 has no baseband gain
        changes.push_back({"the baseband gain", [&] { step(tuner.TbarBaseBandGain); }});
    changes.push_back({"the frequency", [&] {
        widgets::MaskEdit* entry = window->areas().tuningControls->mskFrequency;
        entry->SetText(QString::number(entry->Text().toInt() + 20'000).rightJustified(8, QLatin1Char('0')));
        window->areas().tuningInputs->mskFrequencyChange(); // what Enter does
    }});
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<uint8_t> before = tuners.tuner->registers();
        change.make();
        ASSERT_NE(tuners.tuner->registers(), before) << "the change wrote nothing to the tuner";
        EXPECT_EQ(Shown(), Expected());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModuleKind, TunerRegisterListing, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<KindCase>& kind) {
                             return "Kind" + std::to_string(kind.param.kind);
                         });

} // namespace
} // namespace ondrel::testing
