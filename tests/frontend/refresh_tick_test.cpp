// The refresh tick and its lock tracking on the default simulated board, in virtual time: the tick's edge
// cases, the stream lock that resumes and pauses the reader, one search restart per lost lock, one
// decoding rebuild per fall of the bytes, the received frequency against the carrier, the picture format,
// and a tick that never re-enters itself, stops at the shut-down and goes on quietly over a board that
// reads garbage or has gone.
#include "tick_board.h"

#include "hardware/demod_registers.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

namespace ondrel::testing {
namespace {

namespace reg = hw::demodreg;
using frontend::StreamLockLamp;

std::string Text(const QLabel* label) { return label->text().toStdString(); }

// A clock that stands still: a tick run on it takes no time (Δt 0).
struct StoppedClock final : Clock {
    explicit StoppedClock(int64_t at) : at_(at) {}
    int64_t nowMicros() override { return at_; }
    void sleepMicros(int64_t) override {}

private:
    int64_t at_;
};

// Runs `work` on a stopped clock, then gives the board its clock back.
void WithTimeStopped(TickBoard& b, const std::function<void()>& work)
{
    StoppedClock stopped(b.clock.nowMicros());
    installClock(&stopped);
    work();
    installClock(&b.clock);
}

// The board locked on its carrier with the stream flowing and the reader resumed.
void LockStream(TickBoard& b)
{
    b.tuneToCarrier();
    ASSERT_TRUE(b.tickUntil([&] { return b.state.TsThreadRunning && b.state.TsPresent; }))
        << b.model().whyNotLocked(0) << " " << Text(b.searchControls.DemodStateTxt);
}

// The refresh tick's edge cases, each on a board of its own.
struct EdgeCase {
    const char* name;
    std::function<void(TickBoard&)> run; // sets up, ticks and checks
};

const EdgeCase edgeCases[] = {
    {"TSSTATUS with bit 7 but not bit 0 is no stream lock",
     [](TickBoard& b) {
         LockStream(b);
         b.reader.calls.clear();
         b.force(reg::TSSTATUS, 0x80);
         b.tickAfter();
         EXPECT_EQ(b.streamLamp(), StreamLockLamp::Unlocked);
         EXPECT_EQ(b.reader.calls, Lines{"Suspend"});
         EXPECT_FALSE(b.state.TsThreadRunning);
         EXPECT_FALSE(b.state.TsPresent);
         EXPECT_FALSE(frontend::LampOn(*b.controls.LedTSDataPresent));
         EXPECT_TRUE(b.state.LockTimePending);
     }},
    {"a lock time of 100 s or more shows dashes",
     [](TickBoard& b) {
         b.tuneToCarrier();
         b.state.LockTimeStart = TickCountMs() - 100'000;
         ASSERT_TRUE(b.tickUntil([&] { return b.streamLamp() == StreamLockLamp::Locked; }));
         EXPECT_EQ(Text(b.searchControls.LockTimeTxt), "- - - - ms");
         EXPECT_FALSE(b.state.LockTimePending);
     }},
    {"a lock time below 100 s shows in ms",
     [](TickBoard& b) {
         b.tuneToCarrier();
         const uint32_t start = b.state.LockTimeStart; // the search start
         ASSERT_TRUE(b.tickUntil([&] { return b.streamLamp() == StreamLockLamp::Locked; }));
         // Measured at the lock, before the reader's 500 ms.
         const std::string shown = Text(b.searchControls.LockTimeTxt);
         ASSERT_TRUE(shown.ends_with(" ms")) << shown;
         const uint32_t elapsed = TickCountMs() - start;
         EXPECT_LE(std::stoul(shown), elapsed - 500);
         EXPECT_GE(std::stoul(shown), elapsed - 600);
     }},
    {"the first cycle time reads ???ms: the previous tick count starts at 0",
     [](TickBoard& b) {
         for (int i = 0; i < 10; ++i)
             b.tickAfter();
         EXPECT_EQ(Text(b.controls.DeltaAfficheTimeTxt), "???ms");
         for (int i = 0; i < 10; ++i)
             b.tickAfter();
         EXPECT_EQ(Text(b.controls.DeltaAfficheTimeTxt), "100ms");
     }},
    {"ten ticks of exactly 10000 ms read ???ms, of 9990 ms 999ms",
     [](TickBoard& b) {
         for (int i = 0; i < 10; ++i)
             b.tickAfter();
         for (int i = 0; i < 10; ++i)
             b.tickAfter(1000);
         EXPECT_EQ(Text(b.controls.DeltaAfficheTimeTxt), "???ms");
         for (int i = 0; i < 9; ++i)
             b.tickAfter(1000);
         b.tickAfter(990);
         EXPECT_EQ(Text(b.controls.DeltaAfficheTimeTxt), "999ms");
     }},
    {"a tick with a delta t of 0 leaves the stream rate as it was",
     [](TickBoard& b) {
         b.tickAfter();
         WithTimeStopped(b, [&] {
             b.tick->AfficheMesures();
             b.searchControls.ByteReceivedTxt->setText("kept");
             b.state.TsBytesTotal = b.state.TsBytesTotal + 5000;
             b.tick->AfficheMesures();
         });
         EXPECT_EQ(Text(b.searchControls.ByteReceivedTxt), "kept");
         EXPECT_TRUE(frontend::LampOn(*b.controls.LedBytesReceived)); // the bytes still count
     }},
    {"8 to 100 bytes per tick change neither lamp nor photo button",
     [](TickBoard& b) {
         for (const bool on : {false, true}) {
             b.controls.LedBytesReceived->SetTag(on ? 1 : 0);
             b.controls.ClickPhoto->setEnabled(on);
             for (uint32_t bytes = 8; bytes <= 100; ++bytes) {
                 b.state.TsBytesTotal = b.state.TsBytesTotal + bytes;
                 b.tickAfter();
                 ASSERT_EQ(frontend::LampOn(*b.controls.LedBytesReceived), on) << bytes;
                 ASSERT_EQ(b.controls.ClickPhoto->isEnabled(), on) << bytes;
             }
         }
         b.state.TsBytesTotal = b.state.TsBytesTotal + 7;
         b.tickAfter();
         EXPECT_FALSE(frontend::LampOn(*b.controls.LedBytesReceived));
         b.state.TsBytesTotal = b.state.TsBytesTotal + 101;
         b.tickAfter();
         EXPECT_TRUE(frontend::LampOn(*b.controls.LedBytesReceived));
         EXPECT_TRUE(b.controls.ClickPhoto->isEnabled());
     }},
    {"Auto with S2 Header runs neither the DVB-S nor the DVB-S2 block",
     [](TickBoard& b) {
         LockStream(b);
         ASSERT_EQ(b.state.DemodLockMode, 2);
         b.state.DemodLockMode = 1;
         b.force(reg::DMDSTATE, 0x20); // S2 header, the definitive lock still read
         b.hooks.clear();
         b.tickAfter();
         EXPECT_EQ(Text(b.searchControls.DemodStateTxt), "S2 Header");
         EXPECT_TRUE(frontend::LampOn(*b.controls.LedLockDefinitif));
         EXPECT_EQ(b.state.DemodLockMode, 1);
         for (const char* block : {"AfficheFec", "AfficheAndOptimiseModCod"})
             EXPECT_EQ(std::count(b.hooks.begin(), b.hooks.end(), block), 0) << block;
     }},
};

TEST(RefreshTickEdges, Table)
{
    for (const EdgeCase& c : edgeCases) {
        SCOPED_TRACE(c.name);
        TickBoard b;
        c.run(b);
    }
}

TEST(RefreshTick, LockGainedResumesTheReaderAndLostPausesIt)
{
    TickBoard b;
    b.tuning.Rg22kHz->SetItemIndex(2); // "TS": the tone follows the reader
    b.forget();
    b.channelA().clearGpioHistory();
    b.tuneToCarrier();
    ASSERT_TRUE(b.tickUntil([&] { return b.state.TsThreadRunning.load(); })) << b.model().whyNotLocked(0);

    // Gained: the reader resumed once, the stream present, every lamp lit, the mode and lock time shown.
    EXPECT_EQ(b.reader.calls, Lines{"Resume"});
    EXPECT_FALSE(b.reader.suspended);
    EXPECT_TRUE(b.state.TsPresent);
    EXPECT_EQ(b.streamLamp(), StreamLockLamp::Locked);
    for (const widgets::ImageLed* lamp :
         {b.controls.LedTimingLock, b.controls.LedCar_lock, b.controls.LedLockDefinitif, b.controls.ledFEC,
          b.controls.LedViterbiOuLDPC, b.controls.LedTS_OK, b.controls.LedTSDataPresent, &b.LedGetTSthreadON})
        EXPECT_TRUE(frontend::LampOn(*lamp)) << lamp->objectName().toStdString();
    EXPECT_EQ(Text(b.searchControls.DemodStateTxt), "DVB-S2");
    EXPECT_EQ(Text(b.searchControls.InfoProgramTxt), "DVB-S2");
    EXPECT_EQ(Text(b.controls.TimingLockTxt), "timing locked");
    EXPECT_EQ(Text(b.searchControls.StVber), "LDPC");
    EXPECT_EQ(b.state.DemodLockMode, 2);
    EXPECT_TRUE(Text(b.searchControls.LockTimeTxt).ends_with(" ms"));
    EXPECT_NE(Text(b.searchControls.LockTimeTxt), "- - - - ms");
    EXPECT_GT(b.controls.PanelCarrierLock->value(), 90); // LDI 0x70
    // The once-per-lock and once-per-rise actions.
    for (const char* once : {"SetLDPCmode", "AfficheAndOptimiseModCod"})
        EXPECT_EQ(std::count(b.hooks.begin(), b.hooks.end(), once), 1) << once;
    // The board's second stream LED went on, and the tone register of path 2 took 0 (the tone on).
    const std::vector<sim::GpioEvent> gpio = b.channelA().gpioHistory();
    ASSERT_FALSE(gpio.empty());
    EXPECT_TRUE(gpio.back().outputs.led2On);
    EXPECT_FALSE(gpio.back().outputs.led1On);
    const Writes tone = b.demodWrites();
    EXPECT_NE(std::find(tone.begin(), tone.end(), std::pair<uint16_t, uint8_t>{reg::P2_DISTXCFG, 0}), tone.end());

    // Lost: the reader paused, the stream gone, the lamps out, the LEDs and the tone off again.
    b.reader.calls.clear();
    b.forget();
    b.force(reg::TSSTATUS, 0);
    b.force(reg::DSTATUS, 0);
    b.tickAfter();
    EXPECT_EQ(b.reader.calls, Lines{"Suspend"});
    EXPECT_FALSE(b.state.TsThreadRunning);
    EXPECT_FALSE(b.state.TsPresent);
    EXPECT_EQ(b.state.DemodLockMode, 0);
    EXPECT_EQ(b.streamLamp(), StreamLockLamp::Unlocked);
    for (const widgets::ImageLed* lamp :
         {b.controls.LedLockDefinitif, b.controls.LedTS_OK, b.controls.LedTSDataPresent, &b.LedGetTSthreadON})
        EXPECT_FALSE(frontend::LampOn(*lamp)) << lamp->objectName().toStdString();
    EXPECT_EQ(Text(b.searchControls.ByteReceivedTxt), "0 kb/s"); // "000 kb/s", then this tick's rate
    EXPECT_FALSE(b.channelA().gpioHistory().back().outputs.led2On);
    const Writes after = b.demodWrites();
    EXPECT_NE(std::find(after.begin(), after.end(), std::pair<uint16_t, uint8_t>{reg::P2_DISTXCFG, 2}), after.end());
    EXPECT_EQ(Text(b.searchControls.FecTxt), "   ??????   ");
    EXPECT_EQ(b.searchControls.GgVber->value(), 100);
}

TEST(RefreshTick, OneSearchRestartPerLostLock)
{
    // The carrier goes off the air twice for 1.5 s (longer than the tick's pauses on a lost stream), 20 s
    // and 30 s into the board's hour (the tick board starts there); the demodulator loses it and finds it
    // again.
    constexpr int64_t hour = 3'600'000'000;
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].carriers[0].outages = {{hour + 20'000'000, 1'500'000}, {hour + 30'000'000, 1'500'000}};
    TickBoard b(scenario);
    LockStream(b);
    const int64_t boardStart = b.model().startMicros();
    ASSERT_LT(b.clock.nowMicros(), boardStart + hour + 20'000'000) << "locked before the first outage";
    // Each tick's trace: the definitive lock lamp and the searches counted so far.
    std::vector<std::pair<bool, int32_t>> trace;
    const auto runUntil = [&](int64_t sinceStart) {
        while (b.clock.nowMicros() < boardStart + sinceStart) {
            b.tickAfter();
            trace.emplace_back(frontend::LampOn(*b.controls.LedLockDefinitif), b.state.SearchCount);
        }
    };
    const int32_t before = b.state.SearchCount;
    runUntil(hour + 20'000'000);
    for (const int64_t outage : {hour + 20'000'000, hour + 30'000'000}) {
        const size_t first = trace.size();
        runUntil(outage + 1'500'000);
        EXPECT_TRUE(std::any_of(trace.begin() + static_cast<ptrdiff_t>(first), trace.end(),
                                [](const auto& t) { return !t.first; }))
            << "unlocked while off the air";
        runUntil(outage + 4'000'000); // the restarted search locks again
        EXPECT_TRUE(trace.back().first) << "locked again after the outage at " << outage;
    }
    EXPECT_EQ(b.state.SearchCount, before + 2);
    // The count rose on the first unlocked tick of each loss only.
    int rises = 0;
    int32_t count = before;
    for (const auto& [locked, searches] : trace) {
        if (searches != count) {
            EXPECT_FALSE(locked);
            ++rises;
            count = searches;
        }
    }
    EXPECT_EQ(rises, 2);
}

TEST(RefreshTick, OneDecodingRebuildPerFallOfTheBytes)
{
    TickBoard b;
    LockStream(b);
    // What the decoder set-up finds on the board's carrier (QPSK 3/4, long frames with pilots): its bytes
    // are said to have stopped after 192 ms without them, two ticks.
    b.state.Modcod = 7;
    b.state.ModcodFrame = 1;
    const auto bytesFor = [&](int ticks, uint32_t perTick) {
        for (int i = 0; i < ticks; ++i) {
            b.state.TsBytesTotal = b.state.TsBytesTotal + perTick;
            b.tickAfter();
        }
    };
    bytesFor(3, 4000);
    ASSERT_TRUE(frontend::LampOn(*b.controls.LedBytesReceived));
    EXPECT_TRUE(b.controls.ClickPhoto->isEnabled());
    EXPECT_EQ(Text(b.searchControls.ByteReceivedTxt), "320 kb/s");

    // The bytes stop: H264 (item 1) goes to Mpeg2 and back once the graph built for it has settled, 100 ms
    // later at most, once however long they stay away.
    bytesFor(5, 0);
    EXPECT_EQ(b.codecChanges, (std::vector<int>{0, 1}));
    ASSERT_EQ(b.codecChangeTimes.size(), 2u);
    EXPECT_EQ(b.codecChangeTimes[1] - b.codecChangeTimes[0], 100'000);
    EXPECT_FALSE(b.controls.ClickPhoto->isEnabled());
    // They come back and fall again: one more rebuild, back as soon as the graph has settled.
    b.graphSettlesAfterMicros = 30'000;
    bytesFor(2, 4000);
    bytesFor(3, 0);
    EXPECT_EQ(b.codecChanges, (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(b.codecChangeTimes.size(), 4u);
    EXPECT_EQ(b.codecChangeTimes[3] - b.codecChangeTimes[2], 30'000);

    // No rebuild over a graph that was never built, nor while the reader's lamp is off.
    b.codecChanges.clear();
    b.graphBuilt = false;
    bytesFor(2, 4000);
    bytesFor(2, 0);
    b.graphBuilt = true;
    b.LedGetTSthreadON.SetTag(0);
    b.state.TsThreadRunning = false;
    b.reader.exists = false; // nothing resumes it
    bytesFor(2, 4000);
    bytesFor(2, 0);
    EXPECT_EQ(b.codecChanges, std::vector<int>{});
}

TEST(RefreshTick, AReaderHeldUpWhileTheChannelReceivesRebuildsNothing)
{
    TickBoard b;
    LockStream(b);
    b.state.Modcod = 7; // QPSK 3/4, long frames with pilots: a window of 192 ms, two ticks
    b.state.ModcodFrame = 1;
    b.channelArrivals = 0;
    const auto ticks = [&](int n, uint32_t taken, uint32_t arrived) {
        for (int i = 0; i < n; ++i) {
            b.state.TsBytesTotal = b.state.TsBytesTotal + taken;
            *b.channelArrivals += arrived;
            b.tickAfter();
        }
    };
    ticks(3, 4000, 4000);
    ASSERT_TRUE(frontend::LampOn(*b.controls.LedBytesReceived));
    // The reader takes nothing for a second while the bytes reach the channel: no fall, no rebuild.
    ticks(10, 0, 4000);
    EXPECT_TRUE(frontend::LampOn(*b.controls.LedBytesReceived));
    EXPECT_TRUE(b.controls.ClickPhoto->isEnabled());
    EXPECT_EQ(b.codecChanges, std::vector<int>{});
    ticks(1, 40'000, 4000); // it takes what the channel kept
    // The channel opened again counts from 0: that tick says nothing of its own.
    b.channelArrivals = 100;
    ticks(1, 4000, 4000);
    EXPECT_EQ(b.codecChanges, std::vector<int>{});
    // The bytes stop reaching the channel: one rebuild after the window, as without the channel's count.
    ticks(3, 0, 0);
    EXPECT_FALSE(frontend::LampOn(*b.controls.LedBytesReceived));
    EXPECT_EQ(b.codecChanges, (std::vector<int>{0, 1}));
}

TEST(RefreshTick, OnASlowCarrierTheDecodingIsRebuiltOnlyWhenTheStreamStops)
{
    // 33 kS/s DVB-S2 QPSK 1/2: a block every 330 ms, a long frame a second; stopped after 1.67 s without
    // bytes, not after a tick.
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].carriers[0].symbolRate = 33'000;
    scenario.bridges[0].carriers[0].modcod = 4;
    TickBoard b(scenario);
    b.enterSymbolRate("00033");
    b.enterFrequency("01255000");
    ASSERT_TRUE(b.tickUntil([&] { return b.state.TsThreadRunning && b.state.TsPresent; }, 200))
        << b.model().whyNotLocked(0);
    b.state.Modcod = 4; // as the decoder set-up finds it
    b.state.ModcodFrame = 1;
    for (int t = 0; t <= 600; ++t) {
        if (t % 10 == 0 || t % 10 == 3 || t % 10 == 7) // three blocks a second, as they complete
            b.state.TsBytesTotal = b.state.TsBytesTotal + 1316;
        b.tickAfter();
    }
    EXPECT_TRUE(b.codecChanges.empty()) << "rebuilt while the bytes flowed";
    EXPECT_TRUE(frontend::LampOn(*b.controls.LedBytesReceived));
    EXPECT_EQ(Text(b.searchControls.ByteReceivedTxt), "30 kb/s"); // the last 1.7 s: five blocks

    // The stream stops (the lock holds): one rebuild, on the seventeenth tick without bytes.
    int ticks = 0;
    while (b.codecChanges.empty() && ticks < 50) {
        b.tickAfter();
        ++ticks;
    }
    EXPECT_EQ(ticks, 17);
    for (int i = 0; i < 30; ++i)
        b.tickAfter();
    EXPECT_EQ(b.codecChanges, (std::vector<int>{0, 1}));
    EXPECT_FALSE(frontend::LampOn(*b.controls.LedBytesReceived));
}

struct FrequencyCase {
    const char* name;
    double loErrorPpm;   // how far the board's tuner reference is off
    double calibration;  // the receiver's correction
    const char* entered; // frequency entry
    const char* offset;  // LNB offset entry
    const char* sign;    // its sign
    int64_t carrierKhz;  // where the carrier is, as entered
};

TEST(RefreshTick, ReceivedFrequencyWithinOneKilohertzOfTheCarrier)
{
    const FrequencyCase cases[] = {
        {"the board's calibration", 0.5, 0.5, "01255000", "00000000", "-", 1'255'000},
        {"a reference 20 ppm low", 20.0, 20.0, "01255000", "00000000", "-", 1'255'000},
        {"a reference 15 ppm high", -15.0, -15.0, "01255000", "00000000", "-", 1'255'000},
        {"an exact reference", 0.0, 0.0, "01255000", "00000000", "-", 1'255'000},
        {"tuned 30 kHz off", 0.5, 0.5, "01255030", "00000000", "-", 1'255'000},
        {"a down-converter, offset subtracted", 0.5, 0.5, "10491500", "09236500", "-", 10'491'500},
        {"an up-converter, offset added", 0.5, 0.5, "00145000", "01110000", "+", 145'000},
    };
    for (const FrequencyCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario scenario = sim::defaultScenario();
        scenario.bridges[0].loErrorPpm = c.loErrorPpm;
        TickBoard b(scenario);
        b.state.CalibrationPpm = c.calibration;
        b.tuning.OffsetSignBtn->setText(c.sign);
        b.enterSymbolRate("00250");
        b.enterFrequency(c.entered, c.offset);
        ASSERT_TRUE(b.tickUntil([&] { return frontend::LampOn(*b.controls.LedLockDefinitif); }))
            << b.model().whyNotLocked(0);
        b.tickAfter();
        const std::string shown = Text(b.controls.StFreqReal);
        ASSERT_TRUE(shown.ends_with(" kHz")) << shown;
        EXPECT_NEAR(std::stoll(shown), c.carrierKhz, 1) << shown;

        // "Copy Freq found" enters what was found.
        b.controls.CopyFreqBtn->click();
        EXPECT_NEAR(b.tuning.mskFrequency->Text().toLongLong(), c.carrierKhz, 1);
        EXPECT_EQ(b.tuning.mskFrequency->Text().size(), 8);
    }
}

TEST(RefreshTick, AdaptOffsetTakesTheSignOfWhatWasFound)
{
    struct Case {
        const char* entered;
        const char* offset;
        const char* sign;
        const char* adaptedSign;
        int64_t adaptedOffset;
    };
    for (const Case& c : {Case{"10491500", "09236500", "-", "-", 9'236'500}, Case{"00145000", "01110000", "+", "+", 1'110'000},
                          Case{"00145000", "01110000", "-", "-", 0}}) {
        SCOPED_TRACE(std::string(c.entered) + c.sign + c.offset);
        TickBoard b;
        b.state.CalibrationPpm = 0.5;
        b.tuning.OffsetSignBtn->setText(c.sign);
        b.enterSymbolRate("00250");
        b.enterFrequency(c.entered, c.offset);
        // Only while the definitive lock holds.
        b.controls.CorrectLNBFreqBtn->click();
        EXPECT_EQ(b.tuning.MskLNBOffset->Text().toStdString(), c.offset);
        if (c.adaptedOffset == 0) {
            // 145,000 - 1,110,000 is no tuner frequency: nothing locks, nothing is adapted.
            EXPECT_FALSE(b.tickUntil([&] { return frontend::LampOn(*b.controls.LedLockDefinitif); }, 10));
            continue;
        }
        ASSERT_TRUE(b.tickUntil([&] { return frontend::LampOn(*b.controls.LedLockDefinitif); }));
        b.tickAfter();
        b.controls.CorrectLNBFreqBtn->click();
        EXPECT_EQ(b.tuning.OffsetSignBtn->text().toStdString(), c.adaptedSign);
        EXPECT_NEAR(b.tuning.MskLNBOffset->Text().toLongLong(), c.adaptedOffset, 1);
        EXPECT_EQ(b.tuning.MskLNBOffset->Text().size(), 8);
    }
}

TEST(RefreshTick, PictureFormatFromTheVideoPanelsPicture)
{
    struct Case {
        int width, height;
        const char* format;
        int item;
        const char* shownHeight;
    };
    for (const Case& c : {Case{320, 240, "4/3", 0, "240"}, Case{720, 576, "4/3", 0, "576"},
                          Case{1920, 1088, "16/9", 1, "1080"}, Case{640, 640, "1/1", 2, "640"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TickBoard b;
        b.nativeSize = {c.width, c.height};
        b.tickAfter();
        EXPECT_EQ(Text(b.controls.FormatTxt), "?") << "no picture yet";
        b.graphBuilt = false;
        b.pictureShown = true;
        b.tickAfter();
        EXPECT_EQ(Text(b.controls.FormatTxt), "?") << "no graph";
        b.graphBuilt = true;
        b.tickAfter();
        EXPECT_EQ(Text(b.controls.FormatTxt), c.format);
        EXPECT_EQ(b.RgFormat.ItemIndex(), c.item);
        EXPECT_EQ(Text(b.controls.largeurTxt), std::to_string(c.width));
        EXPECT_EQ(Text(b.controls.hauteurTxt), c.shownHeight);
        EXPECT_EQ(b.state.DetectedFormatText, c.format);
        EXPECT_EQ(b.state.DetectedFormatIndex, static_cast<uint32_t>(c.item));
        // Found once: a new size is not looked at until the format is asked for again.
        b.nativeSize = {100, 100};
        b.tickAfter();
        EXPECT_EQ(Text(b.controls.FormatTxt), c.format);
    }
}

TEST(RefreshTick, ALostPictureKeepsTheLastFormat)
{
    TickBoard b;
    b.pictureShown = true;
    b.nativeSize = {720, 576};
    b.tickAfter();
    ASSERT_EQ(Text(b.controls.FormatTxt), "4/3");
    // The lock is lost and the programme chosen again: the radio goes back to "auto" while the decoder
    // shows what is no picture; the format found last stays until a picture comes.
    for (const auto& [width, height] : {std::pair{16, 16}, std::pair{320, 0}, std::pair{0, 0}, std::pair{720, 16}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        b.RgFormat.SetItemIndex(3);
        b.controls.FormatTxt->setText("?");
        b.nativeSize = {width, height};
        b.tickAfter();
        EXPECT_EQ(Text(b.controls.FormatTxt), "?");
        EXPECT_EQ(b.RgFormat.ItemIndex(), 3);
        EXPECT_EQ(Text(b.controls.largeurTxt), "720");
        EXPECT_EQ(Text(b.controls.hauteurTxt), "576");
        EXPECT_EQ(b.state.DetectedFormatText, "4/3");
    }
    b.nativeSize = {1920, 1080};
    b.tickAfter();
    EXPECT_EQ(Text(b.controls.FormatTxt), "16/9");
}

TEST(RefreshTick, PowerScopeAndItsScale)
{
    TickBoard b;
    b.tickAfter();
    const int i = std::stoi(Text(b.controls.IValTxt));
    EXPECT_NEAR(i, b.chip().pathReg(2, 0xF407), 1); // the model reads AGC1REF +- 1
    EXPECT_EQ(b.zScope1.Beam1()[0], i);
    b.controls.CBoxOscilloScale->setChecked(true);
    EXPECT_EQ(b.zScope1.Max(), 128);
    EXPECT_EQ(b.zScope1.GridYstep(), 13);
    b.controls.CBoxOscilloScale->setChecked(false);
    EXPECT_EQ(b.zScope1.Max(), 256);
    EXPECT_EQ(b.zScope1.GridYstep(), 25);
}

TEST(RefreshTick, NeverReentersAndRunsNothingOnceTheShutDownHasBegun)
{
    TickBoard b;
    int rfLevels = 0;
    int mers = 0;
    Lines constellation;
    b.displays.on["suspendConstellation"] = [&] { constellation.emplace_back("suspend"); };
    b.displays.on["resumeConstellation"] = [&] { constellation.emplace_back("resume"); };
    // A step that runs the event loop (as a message box does) in which the timer fires again.
    b.displays.on["AfficheRFlevelSTV0903"] = [&] {
        ++rfLevels;
        EXPECT_TRUE(b.state.ConstellDrawPending);
        b.tick->AfficheMesures();
    };
    b.displays.on["AfficheMER"] = [&] { ++mers; };
    b.tickAfter();
    EXPECT_EQ(rfLevels, 1);
    EXPECT_EQ(mers, 1);
    EXPECT_EQ(constellation, (Lines{"suspend", "resume"}));
    EXPECT_FALSE(b.state.ConstellDrawPending);

    // The shut-down begins inside a step: the rest of the tick is left, the constellation still resumed.
    constellation.clear();
    b.displays.on["AfficheRFlevelSTV0903"] = [&] {
        ++rfLevels;
        b.tick->Stop();
    };
    b.tickAfter();
    EXPECT_EQ(rfLevels, 2);
    EXPECT_EQ(mers, 1);
    EXPECT_EQ(constellation, (Lines{"suspend", "resume"}));
    EXPECT_FALSE(b.state.ConstellDrawPending);
    EXPECT_FALSE(b.tick->Running());
    // From now on nothing: no tick, no register read, no timer.
    b.forget();
    b.tickAfter();
    b.tick->Start();
    EXPECT_FALSE(b.tick->Running());
    EXPECT_EQ(rfLevels, 2);
    EXPECT_TRUE(b.channelA().busLog().empty());
}

TEST(RefreshTick, WhateverTheRegistersReadTheTickGoesOn)
{
    const std::set<std::string> modes = {"S2 Header", "DVB-S2", "DVB-S", "searching"};
    const std::set<std::string> timings = {"timing no locked", "timing in process of being locked", "timing locked"};
    TickBoard b;
    b.searchControls.FecSQPSKrg->SetItemIndex(3);
    for (const uint8_t v : {0x00, 0xFF, 0x80, 0x7F, 0x55, 0xAA, 0x20, 0x08}) {
        SCOPED_TRACE(int(v));
        for (const uint16_t r : {reg::DMDSTATE, reg::DSTATUS, reg::VSTATUSVIT, reg::PDELSTATUS1, reg::PDELSTATUS2,
                                 reg::DMDMODCOD, reg::PLHMODCOD, reg::TSSTATUS, reg::LDI, reg::CFR2, reg::CFR1,
                                 reg::CFR0, reg::POWERI, reg::POWERQ})
            b.force(r, v);
        for (const int dvbMode : {0, 1, 2}) {
            b.searchControls.DVBmodeRg->SetItemIndex(dvbMode);
            b.tickAfter();
            b.tickAfter();
            EXPECT_TRUE(modes.contains(Text(b.searchControls.DemodStateTxt)));
            EXPECT_TRUE(timings.contains(Text(b.controls.TimingLockTxt)));
            EXPECT_GE(b.controls.PanelCarrierLock->value(), 0);
            EXPECT_LE(b.controls.PanelCarrierLock->value(), 100);
        }
    }
}

TEST(RefreshTick, ADeviceGoneShowsBlackAndTheTickGoesOnQuietly)
{
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].unplugAtMicros = 3'700'000'000; // after the hour the board starts at, and a lock
    TickBoard b(scenario);
    LockStream(b);
    b.clock.advance(3'710'000'000 - b.clock.nowMicros());
    b.memo.clear();
    b.tickAfter();
    // The reader reports its device gone: the lamp goes black and LedTSDataPresent off.
    b.lock->ShowStreamDeviceLost();
    EXPECT_EQ(b.streamLamp(), StreamLockLamp::DeviceGone);
    EXPECT_FALSE(frontend::LampOn(*b.controls.LedTSDataPresent));
    for (int i = 0; i < 50; ++i)
        b.tickAfter();
    EXPECT_EQ(b.streamLamp(), StreamLockLamp::DeviceGone); // nothing read over it
    EXPECT_LE(b.memo.size(), 2u) << "no line per tick";
    EXPECT_EQ(Text(b.controls.DeltaAfficheTimeTxt), "100ms") << "the tick goes on";
}

// A board unplugged before its lock or while it streams: one line names the lost device; from then on the
// tick reads one register, which goes to the board once a second, logs nothing and spends no time.
TEST(RefreshTick, ALostBoardIsSaidOnceAndTriedOnceASecond)
{
    struct Case {
        const char* name;
        bool lockFirst;
    };
    for (const Case c : {Case{"unplugged before the lock", false}, Case{"unplugged while it streams", true}}) {
        SCOPED_TRACE(c.name);
        TickBoard b;
        Lines notices;
        b.devices->Loss.Name('A', "Rendax_Pro_TS2 A", "RP2X0001A"); // as start-up names it
        b.devices->Loss.SetNotice([&](const std::string& line) { notices.push_back(line); });
        b.refresh.frontEndLost = [&] { return b.devices->Loss.Lost('A'); };
        if (c.lockFirst)
            LockStream(b);
        else
            b.tuneToCarrier();
        b.tickAfter();
        b.channelA().unplug();
        b.tickAfter(); // finds it gone
        b.memo.clear();
        b.channelA().resetUsbCounters();
        const int64_t start = b.clock.nowMicros();
        for (int i = 0; i < 100; ++i) // ten seconds
            b.tickAfter();
        EXPECT_EQ(notices, Lines{"USB device lost: \"Rendax_Pro_TS2 A\" (serial RP2X0001A) does not answer any more "
                                 "(I/O error); plug the receiver in again and restart the program"});
        EXPECT_EQ(b.memo, Lines{}) << "nothing is logged over a lost board";
        const uint64_t transfers = b.channelA().usbCounters().total();
        EXPECT_GE(transfers, 9u) << "it is tried once a second";
        EXPECT_LE(transfers, 20u) << "tried more often than once a second";
        EXPECT_LT(b.clock.nowMicros() - start, 100 * 100'000 + 100'000) << "the ticks took time of their own";
    }
}

} // namespace
} // namespace ondrel::testing

namespace ondrel::testing {
namespace {

// At a real board's USB cost a steady locked tick makes the same register accesses in the same order
// whether each I2C transaction is sent whole or byte by byte (so batching changes the cost, never what
// the tick does).
TEST(RefreshTick, SteadyTickSameAccessesWholeOrByteByByte)
{
    TickBoard b;
    LockStream(b);
    b.channelA().setRoundTripMicros(125);
    b.tickAfter();
    const auto oneTick = [&](bool batched) {
        b.master->engine.setBatched(batched);
        b.channelA().clearBusLog();
        b.tickAfter();
        std::vector<std::tuple<uint8_t, bool, uint16_t>> accesses;
        for (const Access& a : Accesses(b.channelA().busLog()))
            accesses.emplace_back(a.device, a.write, a.reg);
        return accesses;
    };
    const auto byByte = oneTick(false);
    const auto whole = oneTick(true);
    EXPECT_GE(byByte.size(), 15u) << "a steady tick reads its measurements";
    EXPECT_EQ(whole, byByte);
}

} // namespace
} // namespace ondrel::testing
