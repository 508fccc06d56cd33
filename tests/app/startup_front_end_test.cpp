// Start-up from the bridge to the demodulator's stream output, on simulated boards in virtual time.
#include "app/areas.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "frontend/front_end_init.h"
#include "frontend/tuning_controls.h"
#include "hardware/demod_fixture.h"
#include "support/qt_environment.h"

#include "app/main_window.h"
#include "app/nim_identification.h"
#include "hardware/demod.h"
#include "hardware/regmaps/init_sequences.h"
#include "widgets/image_led.h"
#include "widgets/mask_edit.h"
#include "widgets/radio_group.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using Lines = std::vector<std::string>;
using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class Receiver {
public:
    explicit Receiver(const sim::Scenario& scenario)
    {
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(
            *library, [this](const std::string& m) { messages.push_back(m); }, [](const std::string&) {});
        window = std::make_unique<app::MainWindow>(*devices, std::vector<std::string>{},
                                                   [this](const std::string& m) { messages.push_back(m); });
    }
    // The memo from the front-end detection on.
    Lines frontEndLines() const
    {
        const Lines all = window->memoLines();
        // From the detection heading to the tuner probe's result (the configuration read follows it).
        const auto from = std::find(all.begin(), all.end(), detectionHeader);
        auto to = from;
        bool probed = false;
        for (; to != all.end(); ++to) {
            if (probed && *to == std::string(70, 'x'))
                break;
            probed = probed || to->find("Synthesizer") != std::string::npos;
        }
        return Lines(from, to);
    }
    sim::FrontEnd& frontEnd() { return library->board().bridge(0).frontEnd(); }
    template <typename T>
    T* control(const char* name) { return window->findChild<T*>(name); }

    static inline const std::string detectionHeader = std::string(13, ' ') + "------ NIM and Demodulator detection  ------";

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<app::MainWindow> window;
    Lines messages;
};

sim::Scenario Board(const char* description, uint8_t gpioHigh, int nimKind)
{
    sim::Scenario s = sim::defaultScenario();
    s.devices[0].description = std::string(description) + " A";
    s.devices[1].description = std::string(description) + " B";
    s.bridges[0].gpioHighInputs = gpioHigh;
    s.bridges[0].frontEnd.nimKind = nimKind;
    return s;
}

Writes Sequence(std::span<const hw::RegisterWrite> sequence)
{
    Writes w;
    for (const hw::RegisterWrite& r : sequence)
        w.emplace_back(r.address, r.value);
    return w;
}

Writes operator+(Writes a, const Writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string ruleX(70, 'x');
const std::string synthesizerHeader = std::string(17, ' ') + "------ Synthesizer detection ------";

TEST(StartUpFrontEnd, KindFiveOnAProBoard)
{
    Receiver r(sim::defaultScenario()); // a Rendax-Pro2 with the STV0910 + STV6120 module
    for (const char* led : {"LedTimingLock", "LedCar_lock", "ledFEC", "LedLockDefinitif", "LedViterbiOuLDPC", "LedTS_OK"})
        r.control<widgets::ImageLed>(led)->SetTag(1);

    ASSERT_TRUE(r.window->FormCreate());

    const Lines expected = {Receiver::detectionHeader,
                            "Demodulator chip not found, we got value :",
                            "STV0910 Identification correct : chip_ident($5), release($1).",
                            "writing test OK:255",
                            "Serit FTS-43xx NIM detected",
                            "initializing STV0903STV/0913/0910",
                            "STV0910 init OK",
                            ruleX,
                            synthesizerHeader,
                            "Synthesizer found by reading in  a register 117",
                            "STV6120 init OK"};
    EXPECT_EQ(r.frontEndLines(), expected);
    EXPECT_TRUE(r.messages.empty());

    // Every register write, in order, up to the stream output set-up: after the initial set the DVB-S code
    // rates the window shows ('All'); between the tuner probe and the
    // stream output the repeater opens and closes for the tuner's initialisation and setters, the AGC1
    // reference of the kind is set, the demodulator gets its normal clock (the low-symbol-rate box is
    // off) with the AGC2 reference that goes with it, the cold-start search, set once by the selector and
    // once directly, and the AGC references once more (the configuration read comes after the stream
    // output; the STV0910 has no AGC1 push-pull register).
    const Writes writeTest = {{0xF536, 0xFF}};
    const Writes afterInit = {{0xF416, 0x1F}, {0xF33C, 0x7F}}; // path 1 stopped; every DVB-S code rate shown
    const Writes tunerProbe = {{0xF12A, 0xB8}, {0xF12A, 0x38}};
    const Writes streamOutput = {{0xF373, 0x00}, {0xF372, 0x80}, {0xF370, 0xB0},
                                 {0xF372, 0x80}, {0xF372, 0x81}, {0xF372, 0x80}};
    const Writes head = writeTest + Sequence(hw::Stv0910InitSequence()) + afterInit + tunerProbe;
    const Writes writes = r.frontEnd().demodulator->writes();
    ASSERT_GE(writes.size(), head.size() + streamOutput.size());
    EXPECT_EQ(Writes(writes.begin(), writes.begin() + static_cast<ptrdiff_t>(head.size())), head);
    const auto output = std::search(writes.begin() + static_cast<ptrdiff_t>(head.size()), writes.end(),
                                    streamOutput.begin(), streamOutput.end());
    ASSERT_NE(output, writes.end());
    Writes between;
    bool repeater = false;
    for (auto it = writes.begin() + static_cast<ptrdiff_t>(head.size()); it != output; ++it) {
        if (it->first == 0xF12A)
            repeater = true;
        else
            between.push_back(*it);
    }
    EXPECT_TRUE(repeater);
    const Writes normalClock = {{0xF1B6, 0xC2}, {0xF416, 0x1F}, {0xF416, 0x1C}, {0xF216, 0x1F}, {0xF216, 0x1C},
                                {0xF1B3, 0x39}, {0xF1B4, 18},   {0xF1B5, 4},    {0xF1B6, 0x42}, {0xF1B6, 0x02},
                                {0xF216, 0x1F}, {0xF216, 0x15}};
    const Writes coldStart = {{0xF216, 0x1F}, {0xF216, 0x15}};
    const Writes agc1Ref = {{0xF207, 88}};
    const Writes agc2Ref = {{0xF22D, 56}};
    EXPECT_EQ(between, agc1Ref + normalClock + agc2Ref + coldStart + coldStart + agc1Ref + agc2Ref);

    receiver::ReceiverState& state = r.window->state();
    EXPECT_EQ(state.NimKind, 5);
    EXPECT_EQ(r.window->areas().demod->DemodI2cAddress, 0xD2);
    EXPECT_EQ(r.window->areas().demod->DemodPathOffset, 0x200);
    EXPECT_EQ(state.TuningRangeMin, 144'000u);
    EXPECT_EQ(state.TuningRangeMax, 2'450'000u);
    EXPECT_EQ(r.control<QSlider>("TBarBandWidth")->maximum(), 31);
    EXPECT_EQ(r.control<QLabel>("NimNameTxt")->text().toStdString(), "Serit FTS-4335"); // no LNA answered
    EXPECT_EQ(r.control<QLabel>("RendaxNameTxt")->text().toStdString(), "RendaxPro V2");
    EXPECT_TRUE(r.control<QGroupBox>("RgLNB")->isEnabled());
    for (const char* led : {"LedTimingLock", "LedCar_lock", "ledFEC", "LedLockDefinitif", "LedViterbiOuLDPC", "LedTS_OK"})
        EXPECT_EQ(r.control<widgets::ImageLed>(led)->Tag(), 0) << led;
    // The hint was up during start-up and is gone at its end.
    EXPECT_EQ(r.window->lastHintText(), std::string("\n\r  Rendax-Pro with NIM Serit FTS-433x detected  \n\r   (RendaxPro schematic: ") +
                                            app::SchematicAddress + ")\n\r\n\r   Please Wait 5 sec, Ondrel V0.9 is loading... \n\r");
    EXPECT_FALSE(r.window->hintShowing());
}

// Start-up ends with the programme choice: the graph for MPEG-2 and MPA is built and shows its
// decoders, it plays no PID, and the automatic programme list waits for the stream.
TEST(StartUpProgrammes, TheGraphIsBuiltAndTheProgrammeListWaitsForTheStream)
{
    Receiver r(sim::defaultScenario());
    ASSERT_TRUE(r.window->FormCreate());
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
    const Lines memo = r.window->memoLines();
    EXPECT_EQ(std::count_if(memo.begin(), memo.end(), [](const std::string& l) { return l.find("DirectShow") == 0; }), 0);

    app::ProgrammeSelection& selection = *r.window->areas().selection;
    EXPECT_EQ(selection.LedGraphe->Tag(), 1);
    EXPECT_FALSE(selection.VideoDecoderCodectxt->text().isEmpty());
    EXPECT_FALSE(selection.AudioDecoderCodectxt->text().isEmpty());
    EXPECT_EQ(selection.CodecTxt->text().toStdString(), "VMpeg2 + MPA");
    EXPECT_EQ(selection.mskVideoPid->text().toStdString(), "65535");
    EXPECT_EQ(selection.mskAudioPid->text().toStdString(), "65535");
    receiver::ReceiverState& state = r.window->state();
    EXPECT_TRUE(state.GraphRunning);
    EXPECT_EQ(state.AudioCodecName, "MPA");

    app::ProgrammeListArea& list = *r.window->areas().programmeList;
    EXPECT_EQ(list.AutoPIDbtn->Tag(), 1); // AutoPID "yes" by default
    EXPECT_TRUE(state.AnalysisCaptureOn);
    EXPECT_EQ(state.VideoCodecName, "");
    EXPECT_FALSE(selection.GetInfoIni->isEnabled());
    EXPECT_EQ(selection.pnlVideo->Caption(), QString::fromUtf8("Pas de vidéo ou mauvais PID/codec")); // French by default
    EXPECT_EQ(list.AnalysisTries, 0);
}

TEST(StartUpFrontEnd, KindOneOnAFirstGenerationBoardPresetsTheTunerController)
{
    Receiver r(Board("USB <-> NIM tuner", 0x00, 1));
    ASSERT_TRUE(r.window->FormCreate());

    const Lines lines = r.frontEndLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "writing test OK:255");
    EXPECT_EQ(lines[5], "Sharp or Samsung NIM detected");
    EXPECT_EQ(lines.back(), "STV6110 init OK");
    EXPECT_TRUE(r.window->state().BoardEdition.V1);
    EXPECT_EQ(r.control<QLabel>("RendaxNameTxt")->text().toStdString(), "Rendax V1");
    // The tuner controller is set to 1255 MHz, the cold-start search chosen (by the selector, then
    // directly) before the tuner's setters (repeater transfers through 0xD0), then the AGC1 output's
    // push-pull drive on, the AGC1 and AGC2 references, and the stream output is set up.
    const Writes controller = {{0xF4E9, 0x4E}, {0xF4EA, 0x70}, {0xF4EB, 10}};
    const Writes streamOutput = {{0xF573, 0x00}, {0xF572, 0x80}, {0xF570, 0xB0},
                                 {0xF572, 0x80}, {0xF572, 0x81}, {0xF572, 0x80}};
    const Writes writes = r.frontEnd().demodulator->writes();
    const auto at = std::search(writes.begin(), writes.end(), controller.begin(), controller.end());
    ASSERT_NE(at, writes.end());
    const auto output = std::search(at, writes.end(), streamOutput.begin(), streamOutput.end());
    ASSERT_NE(output, writes.end());
    Writes between;
    for (auto it = at + static_cast<ptrdiff_t>(controller.size()); it < output; ++it)
        if (it->first != 0xF12A)
            between.push_back(*it);
    EXPECT_EQ(between, (Writes{{0xF416, 0x1F}, {0xF416, 0x15}, {0xF416, 0x1F}, {0xF416, 0x15}, {0xF152, 0x11},
                               {0xF407, 44}, {0xF42D, 56}}));
}

TEST(StartUpFrontEnd, TheConfigurationTunesThroughTheEntries)
{
    // No configuration file: DVB mode "DVBS" in 'blind' mode, preset 1's 250 kS/s without the low-rate
    // clock, the frequency entry's 1255 MHz.
    Receiver r(sim::defaultScenario());
    ASSERT_TRUE(r.window->FormCreate());
    const Lines memo = r.window->memoLines();
    const auto has = [&](const std::string& line) { return std::find(memo.begin(), memo.end(), line) != memo.end(); };
    EXPECT_TRUE(has("réglage DVBmode mode blind DVBS2"));
    EXPECT_TRUE(has("réglage DVBmode mode blind DVBS"));
    EXPECT_TRUE(has("Fin de SelectmodeRgclic"));
    EXPECT_FALSE(std::any_of(memo.begin(), memo.end(), [](const std::string& l) { return l.find("Could not") == 0; }));

    receiver::ReceiverState& state = r.window->state();
    EXPECT_EQ(state.SymbolRateKs, 250u);
    EXPECT_EQ(state.RequestedIntermediateFreq, 1'255'000u);
    // 800 Hz per kS/s below the carrier, then the board's calibration.
    const auto tuned = static_cast<uint32_t>(1'254'800 + std::nearbyint(1'254'800 * state.CalibrationPpm / 1e6));
    EXPECT_NE(state.CalibrationPpm, 0.0);
    EXPECT_EQ(state.TunedIntermediateFreq, tuned);
    EXPECT_NEAR(state.FreqMise, tuned, 1);
    EXPECT_GT(state.SearchCount, 0);
    EXPECT_FALSE(state.ColdStartLockSeen);
    EXPECT_EQ(r.control<widgets::MaskEdit>("mskSymbolRate")->Text().toStdString(), "00250");
    EXPECT_EQ(r.control<widgets::MaskEdit>("mskSymbolRate")->Color(), frontend::EntryApplied);
    EXPECT_EQ(r.control<widgets::RadioGroup>("DVBmodeRg")->ItemIndex(), 0);
    EXPECT_EQ(r.control<widgets::RadioGroup>("Select2ModRg")->ItemIndex(), 0);
    EXPECT_EQ(r.control<QLabel>("MasterClockTxt")->text().toStdString(), "135000000");
    // The Pro2's input choice named the supply and tone of input A.
    EXPECT_EQ(r.control<widgets::RadioGroup>("RgLNB")->Caption().toStdString(), "A_Volt");
    EXPECT_EQ(r.control<widgets::RadioGroup>("Rg22kHz")->Caption().toStdString(), "A_22kHz");
    // DVB-S with the scan: DMDCFGMD 0x59 with range bits 11.
    EXPECT_EQ(r.frontEnd().demodulator->reg(0xF214), 0x5B);
}

TEST(StartUpFrontEnd, ExpressBoardDisablesTheLnbAndToneControls)
{
    Receiver r(Board("Rendax-Express", 0x0C, 5));
    ASSERT_TRUE(r.window->FormCreate());
    EXPECT_EQ(r.control<QLabel>("RendaxNameTxt")->text().toStdString(), "Rendax-Express");
    EXPECT_FALSE(r.control<QGroupBox>("RgLNB")->isEnabled());
    EXPECT_FALSE(r.control<QGroupBox>("Rg22kHz")->isEnabled());
    EXPECT_TRUE(r.window->state().BoardEdition.Express);
}

TEST(StartUpFrontEnd, NoFrontEndIsAFatalStop)
{
    Receiver r(Board("Rendax_Pro_TS2", 0x0A, 0));
    EXPECT_FALSE(r.window->FormCreate());
    EXPECT_EQ(r.messages, (Lines{"NIM not detected, we quit"}));
    EXPECT_EQ(r.window->exitCode(), 1);
    EXPECT_EQ(r.frontEndLines(), (Lines{Receiver::detectionHeader, "Demodulator chip not found, we got value :",
                                        "STV0910 not found, we got value :", "STV0903 not found, we got value :",
                                        "STV0910 not found, we got value :"}));
    EXPECT_TRUE(r.window->lastHintText().empty());
    EXPECT_FALSE(r.devices->DeviceOpenA);
    EXPECT_FALSE(r.devices->DeviceOpenB);
}

TEST(StartUpFrontEnd, DualChipModuleOnABoardOfNoEditionEndsTheProgram)
{
    Receiver r(Board("USB <-> NIM tuner", 0x00, 5));
    EXPECT_FALSE(r.window->FormCreate());
    EXPECT_EQ(r.messages, (Lines{"Hardware incompatible, we quit"}));
    EXPECT_EQ(r.window->exitCode(), 1);
    EXPECT_EQ(r.frontEndLines().back(), "Serit FTS-43xx NIM detected");
    EXPECT_TRUE(r.window->lastHintText().empty());
    EXPECT_FALSE(r.devices->DeviceOpenA);
    // Nothing was initialised.
    EXPECT_EQ(r.frontEnd().demodulator->writes(), (Writes{{0xF536, 0xFF}}));
}

} // namespace
} // namespace ondrel::testing

namespace ondrel::testing {
namespace {

TEST(ShutDown, QuitLeavesTheBoardSafeAndClosesTheChannelsOnce)
{
    Receiver r(sim::defaultScenario());
    ASSERT_TRUE(r.window->FormCreate());
    r.window->show();
    sim::ChannelA& channelA = r.library->board().bridge(0).channelA();
    r.window->btnExitClick();

    EXPECT_FALSE(r.devices->DeviceOpenA);
    EXPECT_FALSE(r.devices->DeviceOpenB);
    EXPECT_TRUE(r.window->state().ChannelsClosed);
    EXPECT_FALSE(r.window->isVisible());
    // Stream LEDs and both LNB supplies off, the reset line released after its pulse.
    const std::vector<sim::GpioEvent> history = channelA.gpioHistory();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().outputs, sim::GpioOutputs{});
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const sim::GpioEvent& e) { return e.outputs.frontEndReset; }));
    // The window's own clean-up does not run a second time.
    r.window.reset();
    EXPECT_TRUE(r.messages.empty());
}

} // namespace
} // namespace ondrel::testing
