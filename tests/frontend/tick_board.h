#pragma once
// The default simulated board (Rendax-Pro, STV0910 + STV6120, one DVB-S2 carrier at 1,255,000 kHz and
// 250 kS/s) in virtual time with its front end brought up as start-up does, the tuning controls of
// TuningBoard, and the refresh tick with its lock tracking and controls. The stream reader is a recorder
// (the tests set the byte total themselves), the programme areas' lamp and radios are plain controls.
// Registers can be forced to a value whatever the carrier model answers.
#include "tuning_board.h"

#include "frontend/lock_tracking.h"
#include "hardware/clock.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "frontend/refresh_view.h"
#include "frontend/tick_displays.h"
#include "sim/carrier_model.h"
#include "widgets/image_led.h"
#include "widgets/scope.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::testing {

// The stream reader as the tick sees it: what was asked of it.
struct RecordingReader : frontend::StreamReaderControl {
    bool exists = true;
    bool suspended = true; // created paused
    Lines calls;
    bool Exists() const override { return exists; }
    bool Suspended() const override { return suspended; }
    void Suspend() override
    {
        suspended = true;
        calls.emplace_back("Suspend");
    }
    void Resume() override
    {
        suspended = false;
        calls.emplace_back("Resume");
    }
    // A reader that never acknowledges: each wait lasts its whole bound.
    EventWaitResult AwaitRunning(int64_t bound) override { return {false, WaitMicroseconds(uint32_t(bound))}; }
    EventWaitResult AwaitParked(int64_t bound) override { return {false, WaitMicroseconds(uint32_t(bound))}; }
};

// The displays the tick runs: each runs what a test put under its name in `on`, and nothing otherwise.
struct ScriptedDisplays final : frontend::TickDisplays {
    std::map<std::string, std::function<void()>> on;
    bool initialised = true; // what traceInitialised answers

    void AfficheRFlevelSTV0903() override { run("AfficheRFlevelSTV0903"); }
    void AfficheMER() override { run("AfficheMER"); }
    void AfficheNoise() override { run("AfficheNoise"); }
    void AfficheVber() override { run("AfficheVber"); }
    void AfficheErreurs() override { run("AfficheErreurs"); }
    void CnToneTick() override { run("CnToneTick"); }
    void AfficheFec() override { run("AfficheFec"); }
    void AfficheAndOptimiseModCod() override { run("AfficheAndOptimiseModCod"); }
    void AfficheTimingLock() override { run("AfficheTimingLock"); }
    void AfficheEqualizer() override { run("AfficheEqualizer"); }
    void getIQswapState() override { run("getIQswapState"); }
    void suspendConstellation() override { run("suspendConstellation"); }
    void resumeConstellation() override { run("resumeConstellation"); }
    bool traceInitialised() const override { return initialised; }
    void InitTraceDerot() override { run("InitTraceDerot"); }
    void dessineTraceDerot() override { run("dessineTraceDerot"); }
    void ShowUdpForwarding() override { run("ShowUdpForwarding"); }

private:
    void run(const std::string& name)
    {
        const auto it = on.find(name);
        if (it == on.end() || !it->second)
            return;
        const std::function<void()> display = it->second; // a display may give its name a new one while it runs
        display();
    }
};

// The carrier model with some registers forced to a value.
class ForcedRegisters final : public sim::DemodulatorBehaviour {
public:
    explicit ForcedRegisters(std::shared_ptr<sim::CarrierModel> model) : model_(std::move(model)) {}
    void written(uint16_t address, uint8_t value) override { model_->written(address, value); }
    std::optional<uint8_t> answer(uint16_t address) override
    {
        if (const auto it = forced.find(address); it != forced.end())
            return it->second;
        return model_->answer(address);
    }
    std::map<uint16_t, uint8_t> forced; // absolute register addresses

private:
    std::shared_ptr<sim::CarrierModel> model_;
};

struct TickBoard : TuningBoard {
    // The default board, or `scenario`, from `startMicros` on (an hour: the tick count is well above 0).
    explicit TickBoard(const sim::Scenario& scenario = sim::defaultScenario(), int64_t startMicros = 3'600'000'000)
        : TuningBoard(scenario)
    {
        clock.advance(startMicros - clock.nowMicros());
        forced = std::make_shared<ForcedRegisters>(frontEnd().carrier);
        chip().setBehaviour(forced);

        // The front end as start-up brings it up, the automatic DVB mode of the board's configuration.
        frontend::FrontEndInit init(*demod, state, frontend::FrontEndView{}, [this](uint8_t kind, uint8_t address) {
            return hw::ProbeTuner(hw::TunerBus{master->i2c, demod->DemodI2cAddress}, kind, address);
        });
        init.InitDemod();
        tuner->SetGainBarByKind();
        tuner->InitTunerByKind();
        tuning.RgLNB->SetItemIndex(0);
        inputs->setVoltageLNBClick();
        inputs->LowSRonoff();
        searchControls.AlgoDeRecherche->SetItemIndex(frontend::AlgoColdStart);
        search->ChangeAlgoRecherche();
        tuner->ApplyTunerSetters();
        init.InitSTV0903TS();
        searchControls.DVBmodeRg->SetItemIndex(2);

        view.lockLedOn = [this](frontend::LockLed led) {
            const widgets::ImageLed* lamp = led == frontend::LockLed::CarrierLock  ? controls.LedCar_lock
                                            : led == frontend::LockLed::TimingLock ? controls.LedTimingLock
                                                                                   : controls.LedLockDefinitif;
            return frontend::LampOn(*lamp);
        };
        for (const char* name : {"AfficheFec", "AfficheAndOptimiseModCod", "dessineTraceDerot", "InitTraceDerot"})
            displays.on[name] = [this, name] { hooks.emplace_back(name); };
        refresh.reader = &reader;
        refresh.LedGetTSthreadON = &LedGetTSthreadON;
        refresh.ChoixCodecVideo = &ChoixCodecVideo;
        refresh.RgFormat = &RgFormat;
        refresh.zScope1 = &zScope1;
        refresh.graphBuilt = [this] { return graphBuilt; };
        refresh.awaitGraphSettled = [this](int64_t bound) {
            clock.advance(std::min(graphSettlesAfterMicros, bound));
            return EventWaitResult{graphSettlesAfterMicros <= bound, true};
        };
        refresh.pictureShown = [this] { return pictureShown; };
        refresh.ResizeVideo = [this](int& width, int& height) {
            width = nativeSize.first;
            height = nativeSize.second;
        };
        refresh.settingsPanelShowing = [this] { return settingsShowing; };
        refresh.streamBytesArrived = [this](uint64_t& bytes) {
            bytes = channelArrivals.value_or(0);
            return channelArrivals.has_value();
        };
        ChoixCodecVideo.SetItems({"Mpeg2", "H264", "H265"});
        ChoixCodecVideo.SetItemIndex(1);
        ChoixCodecVideo.OnClick = [this](QWidget*) {
            codecChanges.push_back(ChoixCodecVideo.ItemIndex());
            codecChangeTimes.push_back(clock.nowMicros());
        };
        RgFormat.SetItems({"4/3", "16/9", "1/1", "auto"});
        RgFormat.SetItemIndex(3);

        lock = std::make_unique<frontend::LockTracking>(*demod, state, tuning, searchControls, controls, *search,
                                                        *inputs, view, refresh, displays);
        tick = std::make_unique<frontend::RefreshTick>(*demod, master->gpio, state, tuning, searchControls, controls,
                                                       *tuner, *lock, view, refresh, displays);
        forget();
    }

    // Tunes the board's carrier through the entries, as the presets do.
    void tuneToCarrier()
    {
        enterSymbolRate("00250");
        enterFrequency("01255000");
    }
    sim::CarrierModel& model() { return *frontEnd().carrier; }
    // Runs a tick `periodMs` after the last one's start.
    void tickAfter(int64_t periodMs = 100)
    {
        const int64_t due = lastTick + periodMs * 1000;
        if (clock.nowMicros() < due)
            clock.advance(due - clock.nowMicros());
        lastTick = clock.nowMicros();
        tick->AfficheMesures();
    }
    // Ticks every 100 ms until `done`, at most `ticks` times; whether it came.
    bool tickUntil(const std::function<bool()>& done, int ticks = 50)
    {
        for (int i = 0; i < ticks && !done(); ++i)
            tickAfter();
        return done();
    }
    void force(uint16_t path1Reg, uint8_t value) { forced->forced[demod->PathRegister(path1Reg)] = value; }
    void release(uint16_t path1Reg) { forced->forced.erase(demod->PathRegister(path1Reg)); }
    frontend::StreamLockLamp streamLamp() const { return frontend::StreamLockLampOf(*controls.zLedTSdataStatus); }

    std::shared_ptr<ForcedRegisters> forced;
    QWidget decodingPanel;
    frontend::RefreshControls controls{&tunerPanel, &settingsPanel, &decodingPanel, &instrumentsPanel, &debugPanel};
    frontend::RefreshView refresh;
    ScriptedDisplays displays;
    RecordingReader reader;
    widgets::ImageLed LedGetTSthreadON{&decodingPanel, "LedGetTSthreadON"};
    widgets::RadioGroup ChoixCodecVideo{&decodingPanel};
    widgets::RadioGroup RgFormat{&decodingPanel};
    widgets::TzScope zScope1{&decodingPanel};
    bool graphBuilt = true;
    int64_t graphSettlesAfterMicros = 1'000'000; // how long a rebuilt graph takes to settle
    bool pictureShown = false;
    std::pair<int, int> nativeSize{320, 240};
    bool settingsShowing = false;
    std::optional<uint64_t> channelArrivals; // what reached the stream channel (none: it cannot tell)
    std::vector<int> codecChanges;
    std::vector<int64_t> codecChangeTimes;
    int64_t lastTick = 0;
    std::unique_ptr<frontend::LockTracking> lock;
    std::unique_ptr<frontend::RefreshTick> tick;
};

} // namespace ondrel::testing
