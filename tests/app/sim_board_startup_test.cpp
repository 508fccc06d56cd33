// Start-up on the default simulated board with the board's own configuration beside the program (DVB mode
// automatic, output to this machine): the configuration's frequency preset and the window's symbol-rate
// presets bring the front end onto the board's carrier, in virtual time; the window's measurements and its
// constellation show that carrier.
#include "app/areas.h"
#include "app/full_initialisation.h"
#include "app/programme_list_area.h"
#include "app/reports/reception_reports.h"
#include "app/unwired_hooks.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/constellation.h"
#include "frontend/expert_controls.h"
#include "frontend/front_end_init.h"
#include "frontend/offset_trace.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "frontend/tuner_handling.h"
#include "support/qt_environment.h"

#include "app/sim_board_window.h"
#include "hardware/clock.h"
#include "receiver/receiver_state.h"
#include "sim/carrier_model.h"
#include "widgets/color.h"
#include "widgets/grad_btn.h"
#include "widgets/mask_edit.h"
#include "widgets/spectrum.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The window created and shown on the board, in virtual time; the search its presets started has had half
// a second to lock the stream.
class SimBoardLocked : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(board.window) << board.error;
        ASSERT_TRUE(window->FormCreate());
        window->show();
        sim::CarrierModel& model = *board.library->board().bridge(0).frontEnd().carrier;
        for (int step = 0; step < 50 && !model.state().streamLocked; ++step)
            clock.advance(10'000);
        ASSERT_TRUE(model.state().streamLocked) << model.whyNotLocked(0);
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
    SimBoardWindow board;
    const std::unique_ptr<app::MainWindow>& window = board.window;
};

TEST(SimBoardStartUp, EveryHookOfTheViewsIsWiredAndOneLeftEmptyIsNamed)
{
    SimBoardWindow board;
    ASSERT_TRUE(board.window) << board.error;
    app::Areas& areas = board.window->areas();
    EXPECT_EQ(app::UnwiredHooks(areas), std::vector<std::string>{});

    const frontend::TuningView tuningView = areas.tuningView;
    const frontend::MeasurementView measurementView = areas.measurementView;
    const frontend::RefreshView refreshView = areas.refreshView;
    areas.tuningView.clearMemoStation = nullptr;
    areas.measurementView.soundTag = nullptr;
    areas.refreshView.reader = nullptr;
    areas.refreshView.settingsPanelShowing = nullptr;
    EXPECT_EQ(app::UnwiredHooks(areas),
              (std::vector<std::string>{"tuningView.clearMemoStation", "measurementView.soundTag",
                                        "refreshView.reader", "refreshView.settingsPanelShowing"}));

    // A view an area was handed is checked too, and an area never made is named by its view.
    areas.tuningView = tuningView;
    areas.measurementView = measurementView;
    areas.refreshView = refreshView;
    widgets::RadioGroup* const tone = areas.tuner->View().Rg22kHz;
    areas.tuner->SetInputControls(areas.tuner->View().RgLNB, nullptr);
    std::unique_ptr<app::ProgrammeListArea> list = std::move(areas.programmeList);
    EXPECT_EQ(app::UnwiredHooks(areas), (std::vector<std::string>{"tunerView.Rg22kHz", "listView"}));
    areas.programmeList = std::move(list);
    areas.tuner->SetInputControls(areas.tuner->View().RgLNB, tone);

    // The configuration read's view, made for its one call at start-up.
    EXPECT_EQ(app::UnwiredHooks(app::FullInitialisationView{}),
              (std::vector<std::string>{"fullInitialisationView.memo", "fullInitialisationView.setNbBufferTxt",
                                        "fullInitialisationView.setCalibrationPpmTxt",
                                        "fullInitialisationView.applySwitchesAndModes"}));
}

TEST(SimBoardStartUp, PresetsLandOnTheBoardsCarrier)
{
    // The board's configuration is placed beside this program by the build.
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/ondrelConfig.ini"));

    VirtualClock clock;
    ScopedClock scoped(clock);
    SimBoardWindow board;
    ASSERT_TRUE(board.window) << board.error;
    const std::unique_ptr<app::MainWindow>& window = board.window;
    ASSERT_TRUE(window->FormCreate());
    EXPECT_EQ(window->state().ActiveFreqPreset, 1);
    window->show(); // symbol-rate presets 3 then 1
    EXPECT_TRUE(window->WindowShown());

    auto* frequency = window->findChild<widgets::MaskEdit*>("mskFrequency");
    auto* symbolRate = window->findChild<widgets::MaskEdit*>("mskSymbolRate");
    ASSERT_TRUE(frequency && symbolRate);
    EXPECT_EQ(frequency->Text(), "01255000");
    EXPECT_EQ(symbolRate->Text(), "00250");
    EXPECT_EQ(window->state().SymbolRateKs, 250u);

    // The search started by the last entry finds the carrier within half a second.
    sim::CarrierModel& model = *board.library->board().bridge(0).frontEnd().carrier;
    for (int step = 0; step < 50 && !model.state().streamLocked; ++step)
        clock.advance(10'000);
    const sim::CarrierModel::State locked = model.state();
    EXPECT_TRUE(locked.demodLocked) << model.whyNotLocked(0);
    EXPECT_TRUE(locked.streamLocked) << model.whyNotLocked(0);
    EXPECT_EQ(locked.carrier, 0);
    EXPECT_TRUE(board.messages.empty()) << board.messages.front();
    window->close();
}

TEST_F(SimBoardLocked, TheMeasurementsShowTheBoardsCarrier)
{
    // The board's carrier: DVB-S2 QPSK 3/4, long frames with pilots, roll-off 0.35, 12 dB, -50 dBm.

    // The refresh tick sees the lock, sets the decoder's texts once and measures every tick.
    auto label = [&](const char* name) { return window->findChild<QLabel*>(name); };
    for (int tick = 0; tick < 5; ++tick) {
        window->areas().refreshTick->AfficheMesures();
        clock.advance(100'000);
    }
    EXPECT_EQ(label("DemodStateTxt")->text().toStdString(), "DVB-S2");
    EXPECT_EQ(label("StNiveaudBm")->text().toStdString(), "-50dBm");
    EXPECT_EQ(label("FecTxt")->text().toStdString(), "3/4 QPSK_LP35");
    EXPECT_EQ(label("CNneededTxt")->text().toStdString(), "4.03 dB");
    EXPECT_EQ(label("StNoise")->text().toStdString(), "12.0dB");
    EXPECT_EQ(label("ReportTxt")->text().toStdString(), "D8");
    EXPECT_FALSE(label("ReportTxt")->isHidden());
    EXPECT_TRUE(label("CNbadIcon")->isHidden());
    EXPECT_EQ(window->state().Agc2Reference, 56);
    EXPECT_TRUE(board.messages.empty()) << board.messages.front();
}

TEST(SimBoardStartUp, TheChipsLoopCoefficientsSurviveStartUpAndTheFirstLock)
{
    VirtualClock clock;
    ScopedClock scoped(clock);
    SimBoardWindow board;
    ASSERT_TRUE(board.window) << board.error;
    app::MainWindow& window = *board.window;
    ASSERT_TRUE(window.FormCreate());
    window.show();
    sim::CarrierModel& model = *board.library->board().bridge(0).frontEnd().carrier;
    for (int step = 0; step < 50 && !model.state().streamLocked; ++step)
        clock.advance(10'000);
    for (int tick = 0; tick < 5; ++tick) {
        window.areas().refreshTick->AfficheMesures();
        clock.advance(100'000);
    }
    ASSERT_TRUE(model.state().demodLocked);

    // Path 2's DVB-S2 loop coefficients (mantissa bits 5-4, exponent bits 3-0) keep what the initial
    // register set gave them (its first write of each), but the QPSK carrier's own correction (ACLC2S2Q),
    // which the lock's presets may set.
    sim::Demodulator& chip = *board.library->board().bridge(0).frontEnd().demodulator;
    std::map<uint16_t, uint8_t> initial;
    for (const auto& [address, value] : chip.writes())
        initial.emplace(address, value);
    for (uint16_t address : {0xF298, 0xF299, 0xF29A, 0xF29C, 0xF29D, 0xF29E, 0xF29F}) {
        ASSERT_TRUE(initial.count(address)) << std::hex << address;
        EXPECT_EQ(chip.reg(address) & 0x3F, initial[address] & 0x3F) << std::hex << address;
    }
}

TEST(SimBoardStartUp, TheConstellationShowsTheBoardsQpskCarrierOnceEveryTick)
{
    VirtualClock clock;
    ScopedClock scoped(clock);
    SimBoardWindow board;
    ASSERT_TRUE(board.window) << board.error;
    app::MainWindow& window = *board.window;
    // Whatever the ring held, the configuration read clears it; the trace waits for the first tick.
    window.state().ConstellRing.points[5] = {7, 7};
    window.state().ConstellRing.position = 48;
    ASSERT_TRUE(window.FormCreate());
    EXPECT_EQ(window.state().ConstellRing.points[5], (receiver::ConstellationRing::Point{}));
    EXPECT_EQ(window.state().ConstellRing.position, 0);
    EXPECT_FALSE(window.areas().offsetTrace->TraceInitialised());

    frontend::Constellation& constellation = *window.areas().constellation;
    EXPECT_FALSE(constellation.TmrConstell.isActive());
    window.show();
    EXPECT_TRUE(constellation.TmrConstell.isActive());
    // The sampling timer and the refresh tick as the event loop runs them, in virtual time: ten runs, a
    // tick. The tick draws the constellation once at its end.
    auto second = [&] {
        for (int tick = 0; tick < 10; ++tick) {
            for (int run = 0; run < 10; ++run) {
                clock.advance(10'000);
                constellation.rempli_16val_TabloConstellations();
            }
            window.areas().refreshTick->AfficheMesures();
        }
    };
    second();
    second();
    EXPECT_EQ(constellation.DrawCount(), 20u);
    ASSERT_TRUE(window.areas().refreshControls->LedLockDefinitif->Tag() == 1);
    EXPECT_EQ(window.state().ConstellScale, 1.85); // the board's AGC2 reference, 56

    // Four clusters, one in each quarter of the panel.
    std::array<int, 4> yellow{};
    const QImage shown = constellation.zConstell->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(121, 121));
    for (int y = 0; y < 121; ++y)
        for (int x = 0; x < 121; ++x)
            if (x != 60 && y != 60 && shown.pixel(x, y) == widgets::ToQRgb(widgets::clYellow))
                ++yellow[(x < 60 ? 1 : 0) + (y < 60 ? 2 : 0)];
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_GT(yellow[quarter], 40) << quarter;
    EXPECT_TRUE(constellation.zConstell->isVisible());

    // The trace starts with the first tick that finds the settings panel showing.
    window.findChild<QFrame*>("PanelReglages")->show();
    window.areas().refreshTick->AfficheMesures();
    EXPECT_TRUE(window.areas().offsetTrace->TraceInitialised());

    // The shut-down stops the sampling.
    window.close();
    EXPECT_FALSE(constellation.TmrConstell.isActive());
    EXPECT_TRUE(board.messages.empty()) << board.messages.front();
}

TEST_F(SimBoardLocked, TheExpertPanelShowsWhatTheDemodulatorFoundEveryTick)
{
    // The board's carrier: 250 kS/s, roll-off 0.35, timing lock 4096 and its equaliser taps (I + Q)
    // 1, -1, 2, 36, 5, -5, 3, -1.
    auto label = [&](const char* name) { return window->findChild<QLabel*>(name)->text().toStdString(); };

    // Start-up and the configuration read showed the expert panels' registers.
    for (const char* shown : {"SFRinitTxt", "SFRUpTxt", "SFRLowTxt", "CFRIncTxt", "CFRinc_Txt", "AGC1betaTxt",
                              "AGC2coefTxt", "AGC1CFGtxt", "DemodTxt", "FECMtxt", "KDIV78txt", "VTH78txt",
                              "TmgRiseTxt", "TmgFallTxt", "CARCFGtxt", "CAR2CFGtxt"})
        EXPECT_FALSE(label(shown).empty()) << shown;
    const frontend::ExpertControls& expert = *window->areas().expertControls;
    EXPECT_EQ(expert.RgEquaCfg->ItemIndex(), 2) << "EQUALCFG 0x41 of the initial sequence";
    EXPECT_EQ(expert.RgNOSspeed->ItemIndex(), 4);
    EXPECT_EQ(expert.RgTSerrorBit->ItemIndex(), 0);
    // The report fields' texts become the settings the reports send, as typed.
    window->areas().reports->GainPreampli->setText("12 ");
    EXPECT_EQ(window->state().ConfigSettings.get("GainPreamplidB"), "12 ");

    // Ctrl+A shows the expert panel; every tick then fills it.
    window->findChild<QWidget*>("ExtraPanel")->show();
    sim::FrontEnd& frontEnd = board.library->board().bridge(0).frontEnd();
    frontEnd.demodulator->clearWrites();
    const uint8_t carcfg = frontEnd.demodulator->reg(0xF238);
    const frontend::CarrierLoopControls& live = *window->areas().loopControls;
    auto* positive = window->findChild<widgets::TzcSpectrum*>("zcSpectrum1");
    auto* negative = window->findChild<widgets::TzcSpectrum*>("zcSpectrum2");
    for (int tick = 0; tick < 5; ++tick) {
        SCOPED_TRACE(tick);
        live.SRtrouveTxt->clear();
        live.CarrierWidthTxt->clear();
        live.TimingLock->SetValue(0);
        positive->SetChannel(4, 0);
        negative->SetChannel(6, 0);
        window->areas().refreshTick->AfficheMesures();
        clock.advance(100'000);
        EXPECT_EQ(label("SRtrouveTxt"), "250 kS/s");
        EXPECT_EQ(label("CarrierWidthTxt"), "338 Khz");
        EXPECT_EQ(live.TimingLock->Value(), 71) << "4096 at the AGC2 reference 56";
        EXPECT_EQ(positive->GetChannel(4), 36);
        EXPECT_EQ(negative->GetChannel(6), -5);
    }
    EXPECT_EQ(label("stDeviationSymbolrate"), "0S");
    EXPECT_EQ(label("EtatIQswapTxt"), "OFF");
    EXPECT_NEAR(window->state().FoundSymbolRate, 250'000, 10);
    EXPECT_EQ(window->state().SymbolRateOffset, 0);
    // The ticks' displays wrote no carrier or search register; CARCFG only as the loop panel showed it
    // (the lock's loop presets write the loop out once).
    for (const auto& [reg, value] : frontEnd.demodulator->writes()) {
        EXPECT_TRUE(reg != 0xF216 && (reg < 0xF24C || reg > 0xF24E)) << std::hex << reg << " := " << int{value};
        if (reg == 0xF238) {
            EXPECT_EQ(value, carcfg);
        }
    }
    for (const std::string& line : window->memoLines())
        EXPECT_TRUE(line.find("Could not") == std::string::npos && line.find("problème") == std::string::npos &&
                    line.find("problem") == std::string::npos)
            << line;
    EXPECT_TRUE(board.messages.empty()) << board.messages.front();
}

// The tuner's register writes and the changes of the board's outputs in the one order they happened, each
// with how many demodulator writes came before it: that places the demodulator's writes in the same order.
// The listeners put in place forward to the carrier model as the board's own do.
struct BoardEventLog {
    struct Event {
        bool gpio = false;            // else a tuner write
        uint8_t reg = 0, value = 0;   // tuner write
        sim::GpioOutputs outputs;     // output change
        size_t demodWritesBefore = 0; // demodulator writes made before this event
    };
    std::mutex mutex;
    std::vector<Event> events;

    std::vector<Event> snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }

    // The logs start empty; the tuner's and the channel's listeners record into `log`.
    static void listen(const std::shared_ptr<BoardEventLog>& log, sim::FrontEnd& frontEnd, sim::ChannelA& channel)
    {
        frontEnd.demodulator->clearWrites();
        frontEnd.tuners.tuner->clearWrites();
        channel.clearGpioHistory();
        const std::weak_ptr<sim::CarrierModel> model = frontEnd.carrier;
        const std::weak_ptr<sim::Demodulator> chip = frontEnd.demodulator;
        const std::weak_ptr<sim::TunerRegisterModel> tuner = frontEnd.tuners.tuner;
        auto demodWrites = [chip] {
            const auto c = chip.lock();
            return c ? c->writes().size() : size_t{0};
        };
        frontEnd.tuners.tuner->setWriteListener([log, model, tuner, demodWrites] {
            if (const auto t = tuner.lock()) {
                const auto writes = t->writes();
                if (!writes.empty()) {
                    std::lock_guard lock(log->mutex);
                    log->events.push_back({false, writes.back().first, writes.back().second, {}, demodWrites()});
                }
            }
            if (const auto m = model.lock())
                m->tunerWritten();
        });
        channel.setGpioListener([log, model, demodWrites](const sim::GpioOutputs& outputs) {
            {
                std::lock_guard lock(log->mutex);
                log->events.push_back({true, 0, 0, outputs, demodWrites()});
            }
            if (const auto m = model.lock())
                m->gpioChanged(outputs);
        });
        std::lock_guard lock(log->mutex);
        log->events.clear(); // the channel's call with the outputs as they stand
    }
};

TEST_F(SimBoardLocked, AFrequencyPresetForInputBTunesFirstThenSwitchesTheInputTheSecondSupplyAndItsTone)
{
    ASSERT_TRUE(window->state().BoardEdition.Pro2.load());
    receiver::ConfigSettingsTable& settings = window->state().ConfigSettings;
    settings.set("Freq8Value", "01300000");
    settings.set("Freq8Offset", "00000000");
    settings.set("Freq8Doppler", "no");
    settings.set("Freq8Fplug", "B");
    settings.set("Freq8LNBvoltage", "18");
    settings.set("Freq8_22kHz", "On");

    sim::FrontEnd& frontEnd = board.library->board().bridge(0).frontEnd();
    sim::ChannelA& channel = board.channelA();
    ASSERT_TRUE(frontEnd.tuners.tuner && frontEnd.carrier);
    const sim::GpioOutputs before = channel.outputs();
    ASSERT_FALSE(before.lnbBOn);
    const auto log = std::make_shared<BoardEventLog>();
    BoardEventLog::listen(log, frontEnd, channel);

    auto* button = window->findChild<widgets::TzGradBtn*>("Freq8Btn");
    ASSERT_TRUE(button && button->OnClick);
    button->OnClick(button);
    EXPECT_EQ(window->state().ActiveFreqPreset, 8);
    EXPECT_EQ(window->findChild<widgets::MaskEdit*>("mskFrequency")->Text(), "01300000");

    const std::vector<BoardEventLog::Event> events = log->snapshot();
    const std::vector<std::pair<uint16_t, uint8_t>> demodWrites = frontEnd.demodulator->writes();

    // The tuning: the dividers (tuner 1's registers 2 to 5). The input switch: the RF input path (register 9).
    std::optional<size_t> lastDivider, firstInputPath, firstSupplyChange;
    for (size_t i = 0; i < events.size(); ++i) {
        const BoardEventLog::Event& e = events[i];
        if (!e.gpio && e.reg >= 2 && e.reg <= 5)
            lastDivider = i;
        if (!e.gpio && e.reg == 9 && !firstInputPath)
            firstInputPath = i;
        if (e.gpio && !firstSupplyChange && (e.outputs.lnbBOn != before.lnbBOn || e.outputs.lnbB18V != before.lnbB18V))
            firstSupplyChange = i;
    }
    std::optional<size_t> firstTone, lastInputBTone;
    for (size_t k = 0; k < demodWrites.size(); ++k) {
        const uint16_t reg = demodWrites[k].first;
        if ((reg == 0xF702 || reg == 0xF742) && !firstTone)
            firstTone = k;
        if (reg == 0xF702)
            lastInputBTone = k;
        EXPECT_NE(reg, 0xF742) << "input A's tone left alone";
    }
    ASSERT_TRUE(lastDivider && firstInputPath && firstSupplyChange && firstTone && lastInputBTone);

    // (1) The tuner is written before the input, the supply and the tone change.
    EXPECT_LT(*lastDivider, *firstInputPath);
    EXPECT_LT(*lastDivider, *firstSupplyChange);
    EXPECT_LE(events[*lastDivider].demodWritesBefore, *firstTone) << "the tone register written before the tuning";

    // (2) Input B's own supply at 18 V, input A's as it was; input B's tone (path 1's DISTXCFG) sent.
    const sim::GpioOutputs after = channel.outputs();
    EXPECT_TRUE(after.lnbBOn);
    EXPECT_TRUE(after.lnbB18V);
    EXPECT_EQ(after.lnbOn, before.lnbOn);
    EXPECT_EQ(after.lnb18V, before.lnb18V);
    ASSERT_FALSE(channel.gpioHistory().empty());
    EXPECT_EQ(channel.gpioHistory().back().outputs, after);
    EXPECT_EQ(demodWrites[*lastInputBTone].second, 0) << "tone on";
    EXPECT_TRUE(board.messages.empty()) << board.messages.front();
}

} // namespace
} // namespace ondrel::testing
