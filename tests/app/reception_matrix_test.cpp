// The reception matrix: the whole window on the simulated board in virtual time, from start-up with the
// configuration's presets (frequency preset 1 with its input, LNB supply and tone; symbol-rate preset 1;
// the DVB mode), for carriers of every standard, rate and frame, offsets, both inputs, the tone modes,
// outages and fades. Each case checks the lock lamps, the programme list and the datagrams the reader sends
// to 127.0.0.1 against the carrier's own packets: none corrupted, doubled or lost within a run of the
// lock, none from a time the carrier was off the air.
#include "app/areas.h"
#include "frontend/constellation.h"
#include "frontend/front_end_init.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "support/qt_environment.h"

#include "app/main_window.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/stream_controls.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/carrier_model.h"
#include "sim/default_clip.h"
#include "sim/sim_library.h"
#include "sim/ts_looper.h"
#include "stream/playback/playback_graph.h"
#include "widgets/image_led.h"
#include "widgets/video_panel_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <optional>
#include <map>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int64_t Ms = 1000;
constexpr size_t Packet = 188;

// Board time that the test's thread moves: its own waits and advance() move it, 10 ms at a time, each
// step waiting for the other threads whose waits it ends (the stream reader's polls, channel B's reads)
// to wake, and for the stream's consumers to take what the step brought, so that the reader takes the
// stream step by step as on a board, whatever the window's own waits and however busy the machine is:
// the waits are for events, each with a guard against a hang far beyond any machine's slowness, whose
// failure says what hung.
class PacedClock final : public Clock {
public:
    int64_t nowMicros() override { return now_.load(std::memory_order_acquire); }
    void sleepMicros(int64_t us) override
    {
        if (us <= 0)
            return;
        if (std::this_thread::get_id() == owner_) {
            advance(us);
            return;
        }
        std::unique_lock lock(mutex_);
        const int64_t end = nowMicros() + us;
        const auto self = std::this_thread::get_id();
        const auto waiting = waiting_.emplace(end, self);
        while (!moved_.wait_for(lock, std::chrono::milliseconds(20), [&] { return nowMicros() >= end && held_ != self; }))
            if (free_.load()) {
                now_.store(std::max(nowMicros(), end), std::memory_order_release);
                held_ = {};
                break;
            }
        waiting_.erase(waiting);
        lock.unlock();
        woken_.notify_all();
    }
    void advance(int64_t us)
    {
        const int64_t target = nowMicros() + us;
        while (nowMicros() < target) {
            std::unique_lock lock(mutex_);
            now_.store(std::min(target, nowMicros() + 10'000), std::memory_order_release);
            moved_.notify_all();
            if (!woken_.wait_for(lock, HangGuard, [&] { return !DueLocked(); }))
                ADD_FAILURE() << "a thread waiting on the board's time hung: it did not wake within "
                              << HangGuard.count() << " s of its wait's end";
            lock.unlock();
            // A reader busy with what arrived takes it before time moves on.
            const auto guard = std::chrono::steady_clock::now() + HangGuard;
            while (settled_ && !settled_()) {
                if (std::chrono::steady_clock::now() > guard) {
                    ADD_FAILURE() << "the stream reader hung: it did not take what channel B holds within "
                                  << HangGuard.count() << " s";
                    settled_ = nullptr; // one failure, not one per step
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
    // From now on a thread that waits while the test's thread is held up (the shut-down joining the reader)
    // moves the time itself after a while.
    void SetFree() { free_ = true; }
    // Whether the stream's consumers have taken what the last step brought (checked by the test's thread,
    // which serves their calls onto it meanwhile).
    void SetSettled(std::function<bool()> settled) { settled_ = std::move(settled); }
    // A thread held up as a busy machine's scheduler can hold one: its waits on the board's time do not end
    // while time moves on, until Release.
    void Hold(std::thread::id thread)
    {
        std::lock_guard lock(mutex_);
        held_ = thread;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = {};
        }
        moved_.notify_all();
    }
    // The thread waits on the board's time (held, or until a time still to come): only moving the time
    // wakes it.
    bool Asleep(std::thread::id thread)
    {
        std::lock_guard lock(mutex_);
        for (const auto& [end, who] : waiting_)
            if (who == thread && (end > nowMicros() || who == held_))
                return true;
        return false;
    }

private:
    // A thread whose wait has ended (and that is not held) has not woken yet.
    bool DueLocked() const
    {
        for (const auto& [end, who] : waiting_) {
            if (end > now_.load(std::memory_order_acquire))
                return false;
            if (who != held_)
                return true;
        }
        return false;
    }

    static constexpr std::chrono::seconds HangGuard{30};
    const std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<int64_t> now_{1'000'000};
    std::mutex mutex_;
    std::condition_variable moved_, woken_;
    std::multimap<int64_t, std::thread::id> waiting_; // the ends of the other threads' waits under way
    std::thread::id held_;
    std::function<bool()> settled_;
    std::atomic<bool> free_{false};
};

// The datagrams that reach a port of 127.0.0.1, taken by a thread of their own as they come.
class Datagrams {
public:
    Datagrams()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Room for what the reader may send while this thread waits for a processor.
        const int size = 64 << 20;
        if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            (void)::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size); // as much as allowed
        const timeval wake{0, 20'000};
        (void)::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Datagrams()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    bool Bound() const { return bound_; }
    uint16_t Port() const { return port_; }
    std::vector<std::vector<uint8_t>> Taken()
    {
        std::lock_guard lock(mutex_);
        return taken_;
    }
    size_t Count()
    {
        std::lock_guard lock(mutex_);
        return taken_.size();
    }

private:
    void Run()
    {
        std::vector<uint8_t> buffer(65536);
        while (!stop_) {
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                continue;
            std::lock_guard lock(mutex_);
            taken_.emplace_back(buffer.begin(), buffer.begin() + n);
        }
    }

    int fd_ = -1;
    bool bound_ = false;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> taken_;
    std::thread thread_;
};

// The carrier's own stream, as its transmitter sends it from the board's start: packet k goes out at
// k x 188 x 8 / bit rate seconds.
class CarrierPackets {
public:
    explicit CarrierPackets(double bitRate) : bitRate_(bitRate)
    {
        const auto clip = sim::DefaultClip();
        std::string error;
        looper_ = sim::TsLooper::create(std::vector<uint8_t>(clip.begin(), clip.end()), bitRate, error);
        EXPECT_TRUE(looper_) << error;
    }
    const uint8_t* At(size_t k)
    {
        while (bytes_.size() < (k + 1) * Packet) {
            const size_t from = bytes_.size();
            bytes_.resize(from + 4096 * Packet);
            looper_->read(bytes_.data() + from, 4096 * Packet);
        }
        return bytes_.data() + k * Packet;
    }
    int64_t TimeOf(size_t k) const { return static_cast<int64_t>(k * Packet * 8 * 1e6 / bitRate_); }
    static bool Null(const uint8_t* p) { return ((p[1] & 0x1F) << 8 | p[2]) == 0x1FFF; }

private:
    double bitRate_;
    std::unique_ptr<sim::TsLooper> looper_;
    std::vector<uint8_t> bytes_;
};

// Where the received packets sit in the carrier's stream: runs of consecutive packets. Null packets
// carry nothing and look all alike: they are passed over on both sides. A packet found nowhere ahead of
// the previous one (or without its sync byte) is corrupt, invented or doubled: it is noted with the number
// of runs before it. (The bridge's queue overflows while the reader is paused, as a chip's does; the
// reader forwards the block that spans the bytes lost, as it reads it.)
struct Runs {
    struct Run {
        size_t first = 0, last = 0; // packet numbers in the carrier's stream
    };
    std::vector<Run> runs;
    std::vector<size_t> corrupt; // for each packet not found: how many runs came before it
    std::string fault;           // a datagram that is not whole packets
};

Runs Place(const std::vector<std::vector<uint8_t>>& datagrams, CarrierPackets& carrier, size_t searchLimit)
{
    std::vector<const uint8_t*> got;
    for (const auto& d : datagrams) {
        if (d.size() % Packet != 0)
            return {{}, {}, "a datagram of " + std::to_string(d.size()) + " bytes"};
        for (size_t i = 0; i < d.size(); i += Packet)
            if (d[i] != 0x47 || !CarrierPackets::Null(d.data() + i))
                got.push_back(d.data() + i);
    }
    const auto nextFull = [&](size_t k) {
        while (CarrierPackets::Null(carrier.At(k)))
            ++k;
        return k;
    };
    Runs r;
    size_t next = 0; // the carrier's packet that continues the current run
    for (size_t i = 0; i < got.size(); ++i) {
        if (!r.runs.empty() && std::memcmp(carrier.At(next), got[i], Packet) == 0) {
            r.runs.back().last = next;
            next = nextFull(next + 1);
            continue;
        }
        // A table packet recurs (same section, same continuity count): a run is placed where the packets
        // that follow match as well.
        const auto matchesFrom = [&](size_t k) {
            for (size_t j = i; j < std::min(got.size(), i + 8); ++j, k = nextFull(k + 1))
                if (std::memcmp(carrier.At(k), got[j], Packet) != 0)
                    return false;
            return true;
        };
        bool placed = false;
        for (size_t k = next; got[i][0] == 0x47 && k < next + searchLimit && !placed; ++k) {
            if (std::memcmp(carrier.At(k), got[i], Packet) == 0 && matchesFrom(k)) {
                r.runs.push_back({k, k});
                next = nextFull(k + 1);
                placed = true;
            }
        }
        if (!placed)
            r.corrupt.push_back(r.runs.size());
    }
    return r;
}

struct Case {
    const char* name;
    sim::CarrierSetup carrier;
    std::string dvbMode = "AUTO";      // [modulation] DVBmode
    int64_t entryOffsetKhz = 0;        // the entry's frequency minus the carrier's
    std::string input = "A";           // Freq1Fplug
    std::string lnb = "0";             // Freq1LNBvoltage
    std::string tone = "Off";          // Freq1_22kHz
    bool locks = true;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

sim::CarrierSetup DvbS(int rateIndex, uint32_t symbolRate)
{
    sim::CarrierSetup c;
    c.dvbs2 = false;
    c.dvbsRate = rateIndex; // 1/2 2/3 3/4 5/6 6/7 7/8
    c.symbolRate = symbolRate;
    return c;
}

// MODCODs: 4 QPSK 1/2, 7 QPSK 3/4, 13 8PSK 2/3, 14 8PSK 3/4, 16 8PSK 8/9, 19 16APSK 3/4.
sim::CarrierSetup DvbS2(int modcod, uint32_t symbolRate, bool shortFrames = false)
{
    sim::CarrierSetup c;
    c.modcod = modcod;
    c.symbolRate = symbolRate;
    c.shortFrames = shortFrames;
    return c;
}

template <typename Change>
sim::CarrierSetup With(sim::CarrierSetup c, Change change)
{
    change(c);
    return c;
}

std::vector<Case> Cases()
{
    const auto offAir = [](std::vector<sim::CarrierSetup::Outage> o) {
        return With(DvbS2(7, 1'000'000), [&](sim::CarrierSetup& c) { c.outages = o; });
    };
    return {
        // DVB-S QPSK: each rate in each mode, each symbol rate in each mode.
        {"DvbS_1_2_1000_Auto", DvbS(0, 1'000'000)},
        {"DvbS_3_4_2000_Auto", DvbS(2, 2'000'000)},
        {"DvbS_7_8_27500_Auto", DvbS(5, 27'500'000)},
        {"DvbS_1_2_27500_DvbS", DvbS(0, 27'500'000), "DVBS"},
        {"DvbS_3_4_1000_DvbS", DvbS(2, 1'000'000), "DVBS"},
        {"DvbS_7_8_2000_DvbS", DvbS(5, 2'000'000), "DVBS"},
        // DVB-S2: QPSK, 8PSK and 16APSK, long and short frames, from 33 to 27,500 kS/s.
        {"DvbS2_Qpsk_3_4_Long_33", DvbS2(7, 33'000)},
        {"DvbS2_8psk_2_3_Short_250", DvbS2(13, 250'000, true)},
        {"DvbS2_Qpsk_1_2_Short_1500", DvbS2(4, 1'500'000, true)},
        {"DvbS2_16apsk_3_4_Long_1500", DvbS2(19, 1'500'000)},
        {"DvbS2_8psk_3_4_Long_4000", DvbS2(14, 4'000'000)},
        {"DvbS2_Qpsk_1_2_Long_27500", DvbS2(4, 27'500'000)},
        {"DvbS2_8psk_8_9_Short_27500", DvbS2(16, 27'500'000, true)},
        // Offsets inside the search window, above and below the entry, at a low and a normal rate.
        {"Above_250", DvbS2(7, 250'000), "AUTO", -100},
        {"Below_250", DvbS2(7, 250'000), "AUTO", 100},
        {"Above_4000", DvbS2(7, 4'000'000), "AUTO", -1'000},
        {"Below_4000", DvbS(2, 4'000'000), "AUTO", 1'000},
        // The inputs, the LNB supply and the tone.
        {"InputB", With(DvbS2(7, 1'000'000), [](auto& c) { c.input = 'B'; }), "AUTO", 0, "B"},
        {"Supply18VAndTone", With(DvbS2(7, 1'000'000), [](auto& c) { c.lnbVolts = 18, c.tone = true; }), "AUTO", 0,
         "A", "18", "On"},
        {"ToneModeTsInputA", With(DvbS2(7, 1'000'000), [](auto& c) { c.anyTone = true; }), "AUTO", 0, "A", "0", "TS"},
        {"ToneModeTsInputB", With(DvbS2(7, 1'000'000), [](auto& c) { c.input = 'B', c.anyTone = true; }), "AUTO", 0,
         "B", "0", "TS"},
        // Outages and fades, 10 s after the board's start (start-up takes some 4 s of board time).
        {"Outage150ms", offAir({{10'000 * Ms, 150 * Ms}})},
        {"Outage1s", offAir({{10'000 * Ms, 1'000 * Ms}})},
        {"Outage5s", offAir({{10'000 * Ms, 5'000 * Ms}})},
        {"FadeUnderTheThreshold",
         With(DvbS2(7, 1'000'000), [](auto& c) { c.cnSteps = {{10'000 * Ms, 3.0}, {11'000 * Ms, 12.0}}; })},
        {"UnderTheThresholdFromTheStart", With(DvbS2(7, 1'000'000), [](auto& c) { c.cnDb = 1.0; }), "AUTO", 0, "A",
         "0", "Off", false},
    };
}

// A look at the window.
struct Seen {
    int64_t time = 0;
    bool definitive = false, fec = false, streamLamp = false, readerRunning = false, all = false;
};

class ReceptionMatrix : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        const Case& k = GetParam();
        // The process id keeps copies of one case run side by side apart.
        configName = "ondrelConfigMatrix" + std::string(k.name) + "_" + std::to_string(::getpid()) + ".ini";
        configPath = (QCoreApplication::applicationDirPath() + "/").toStdString() + configName;
        const int64_t entry = k.carrier.frequencyKhz + k.entryOffsetKhz;
        std::ofstream(configPath) << "[modulation]\nDVBmode=" << k.dvbMode << "\n"
                                  << "[buttons]\nudp_switch=1\n"
                                  << "[UDP]\nTS_AddrUDP=127.0.0.1\nTS_LocalIP=127.0.0.1\n"
                                  << "[SRPresetButtons]\nSR1Value=" << k.carrier.symbolRate / 1000 << "\n"
                                  << "[FreqPresetButtons]\nFreq1Value=" << entry << "\nFreq1Offset=00000000\n"
                                  << "Freq1Fplug=" << k.input << "\nFreq1LNBvoltage=" << k.lnb
                                  << "\nFreq1_22kHz=" << k.tone << "\n";

        sim::Scenario scenario = sim::defaultScenario();
        scenario.bridges[0].carriers = {k.carrier};
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        ASSERT_TRUE(library) << error;
        const auto record = [this](const std::string& m) { messages.push_back(m); };
        devices = std::make_unique<hw::BridgeDevices>(*library, record, [](const std::string&) {});
        window = std::make_unique<app::MainWindow>(*devices, std::vector<std::string>{configName}, record);
        // While the reader runs, each step of time waits for it to take what the steps brought, so that
        // what it has captured, forwarded and shown by a time of the board does not depend on the machine:
        // the bridge's queue down to a block and what a few steps bring (at most 256 KiB). Its calls onto
        // the main thread are served meanwhile.
        const uint32_t stepBytes = static_cast<uint32_t>(k.carrier.usefulBitRate() / 8 / 100);
        const uint32_t settledQueue = std::min<uint32_t>(1316 + 4 * stepBytes, 256 * 1024);
        clock.SetSettled([this, settledQueue] {
            Look();
            if (window)
                window->areas().streamControls->DrainMailbox();
            if (!window || !window->state().TsThreadRunning.load())
                return true;
            // A reader that is paused, has ended, or waits on the board's time (a poll, the rest of a block)
            // takes nothing more until time moves: the step is over for it.
            const stream::TGetTSThread* reader = window->areas().streamControls->Outputs().FGetTSThread();
            if (!reader || reader->Suspended() || reader->Finished() || clock.Asleep(reader->ThreadId()))
                return true;
            uint32_t queued = 0;
            return !library->board().bridge(0).channelB().queueStatus(queued) || queued <= settledQueue;
        });
        // The window's own timers run on the machine's time: the test runs their handlers itself on the
        // board's (the refresh tick every 100 ms, the programme list's analysis every 250 ms while its timer
        // is on), so that a busy machine, whose steps take longer, does not run them more often.
        constexpr int Never = 24 * 3600 * 1000;
        window->areas().refreshTick->tmrUpdate.setInterval(Never);
        window->areas().constellation->TmrConstell.setInterval(Never);
        window->areas().programmeList->TmrAnalyseDVB->setInterval(Never);
        ASSERT_TRUE(window->FormCreate());
        // The stream goes to this test's own port on 127.0.0.1.
        ASSERT_TRUE(datagrams.Bound());
        window->state().ConfigSettings.set("TS_Port", std::to_string(datagrams.Port()));
        window->areas().streamControls->Outputs().InitTS_UDP();
        window->show();
    }
    void TearDown() override
    {
        clock.SetSettled(nullptr);
        clock.SetFree();
        if (window)
            window->close();
        window.reset();
        std::remove(configPath.c_str());
    }

    sim::CarrierModel& model() { return *library->board().bridge(0).frontEnd().carrier; }
    int64_t sinceStart() { return clock.nowMicros() - model().startMicros(); }

    // Ticks every 100 ms of board time (the programme list's analysis every 250 ms) until `done` or until
    // `untilMs` after the board's start; each tick's view is kept.
    bool RunUntil(int64_t untilMs, const std::function<bool()>& done = [] { return false; })
    {
        app::ProgrammeListArea& list = *window->areas().programmeList;
        while (sinceStart() < untilMs * Ms && !done()) {
            if (clock.nowMicros() < lastTick + 100 * Ms)
                clock.advance(lastTick + 100 * Ms - clock.nowMicros());
            lastTick = clock.nowMicros();
            window->areas().refreshTick->AfficheMesures();
            QCoreApplication::processEvents();
            if (list.TmrAnalyseDVB->isActive() && lastTick >= lastAnalysis + 250 * Ms) {
                lastAnalysis = lastTick;
                list.AnalyseDVBTimer();
            }
            Look();
        }
        return done();
    }
    // The window as it stands now: after every tick, and at every step of time, also within a tick's pauses.
    void Look()
    {
        if (!window)
            return;
        const frontend::RefreshControls& lamps = *window->areas().refreshControls;
        const Seen now{sinceStart(), lamps.LedLockDefinitif->Tag() == 1, lamps.LedViterbiOuLDPC->Tag() == 1,
                       lamps.LedTS_OK->Tag() == 1, window->state().TsThreadRunning.load(), AllLampsOn()};
        const auto same = [](const Seen& a, const Seen& b) {
            return a.time == b.time && a.definitive == b.definitive && a.fec == b.fec &&
                   a.streamLamp == b.streamLamp && a.readerRunning == b.readerRunning && a.all == b.all;
        };
        if (seen.empty() || !same(seen.back(), now)) // a step that waits for the reader looks many times
            seen.push_back(now);
    }

    bool AllLampsOn()
    {
        const frontend::RefreshControls& lamps = *window->areas().refreshControls;
        for (const widgets::ImageLed* lamp : {lamps.LedCar_lock, lamps.LedTimingLock, lamps.LedLockDefinitif,
                                              lamps.LedViterbiOuLDPC, lamps.LedTS_OK, lamps.LedTSDataPresent})
            if (lamp->Tag() != 1)
                return false;
        return window->state().TsThreadRunning.load();
    }
    bool ProgrammeListed()
    {
        const std::vector<std::string> lines = window->areas().programmeList->Memo2Lines();
        return std::find(lines.begin(), lines.end(), "Program1: Ondrel Sim") != lines.end();
    }
    // The first look from `fromMs` on that shows `what`; -1: none.
    int64_t FirstSeen(int64_t fromMs, bool Seen::*what, bool value = true) const
    {
        int64_t first = -1;
        for (const Seen& s : seen)
            if (s.time >= fromMs * Ms && s.*what == value && (first < 0 || s.time < first))
                first = s.time;
        return first;
    }
    std::string Why()
    {
        const frontend::RefreshControls& lamps = *window->areas().refreshControls;
        std::string why = "at " + std::to_string(sinceStart() / 1000) + " ms: '" + model().whyNotLocked(0) + "', " +
                          window->findChild<QLabel*>("DemodStateTxt")->text().toStdString() + ", lamps";
        for (const widgets::ImageLed* lamp : {lamps.LedCar_lock, lamps.LedTimingLock, lamps.LedLockDefinitif,
                                              lamps.LedViterbiOuLDPC, lamps.LedTS_OK, lamps.LedTSDataPresent})
            why += " " + std::to_string(lamp->Tag());
        why += ", reader " + std::to_string(window->state().TsThreadRunning.load()) + ", datagrams " +
               std::to_string(datagrams.Count()) + ", programmes " +
               ::testing::PrintToString(window->areas().programmeList->Memo2Lines());
        return why;
    }

    PacedClock clock;
    ScopedClock scoped{clock};
    Datagrams datagrams;
    std::string configName, configPath;
    std::unique_ptr<sim::SimLibrary> library;
    std::vector<std::string> messages;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<app::MainWindow> window;
    int64_t lastTick = 0, lastAnalysis = 0;
    std::vector<Seen> seen;
};

// DVB-S2 from this rate on is not forwarded (the reader's limit).
bool Forwarded(const sim::CarrierSetup& c) { return !c.dvbs2 || c.symbolRate < 27'500'000; }

TEST_P(ReceptionMatrix, LocksListsAndForwardsTheCarriersPackets)
{
    const Case& k = GetParam();
    const sim::CarrierSetup& c = k.carrier;
    // The search period of the carrier, a second of stream, the programme list.
    const int64_t settleMs = 12'000 + static_cast<int64_t>(3 * 40'000 * 1e3 / c.symbolRate);
    if (!k.locks) {
        RunUntil(settleMs);
        EXPECT_EQ(FirstSeen(0, &Seen::definitive), -1) << "a lock reported";
        EXPECT_FALSE(model().state().demodLocked);
        EXPECT_EQ(datagrams.Count(), 0u);
        return;
    }
    // 'TS' tone mode: the tone of the input in use (input B: path 1's DISTXCFG) is off until the reader
    // runs; the other input's is left alone.
    sim::Demodulator& chip = *library->board().bridge(0).frontEnd().demodulator;
    const uint16_t toneUsed = k.input == "B" ? 0xF702 : 0xF742, toneOther = k.input == "B" ? 0xF742 : 0xF702;
    const uint8_t otherTone = chip.reg(toneOther);
    if (k.tone == "TS") {
        EXPECT_EQ(chip.reg(toneUsed) & 0x03, 2) << "no tone before the reader runs";
    }
    const auto streaming = [&] {
        return AllLampsOn() && ProgrammeListed() && (!Forwarded(c) || datagrams.Count() >= 20);
    };
    const int64_t lastChange = c.outages.empty() ? (c.cnSteps.empty() ? 0 : c.cnSteps.back().at / Ms)
                                                 : (c.outages.back().start + c.outages.back().length) / Ms;
    ASSERT_TRUE(RunUntil(settleMs, streaming))
        << Why();
    if (k.tone == "TS") {
        EXPECT_EQ(chip.reg(toneUsed) & 0x03, 0) << "the tone on while the reader runs";
        EXPECT_EQ(chip.reg(toneOther), otherTone) << "the other input's tone left alone";
    }
    const std::string state = window->findChild<QLabel*>("DemodStateTxt")->text().toStdString();
    EXPECT_EQ(state, c.dvbs2 ? "DVB-S2" : "DVB-S");

    if (!c.outages.empty() || !c.cnSteps.empty()) {
        const int64_t changeMs = (c.outages.empty() ? c.cnSteps.front().at : c.outages.front().start) / Ms;
        ASSERT_LT(sinceStart(), changeMs * Ms) << "streaming before the carrier changes";
        RunUntil(lastChange + 2'000);
        if (!c.outages.empty()) {
            // Unlocked and the reader paused while off the air; locked within 1 s of the return, and the
            // reader resumed.
            std::string trace, last;
            for (const Seen& t : seen) {
                const std::string lamps = std::string(t.definitive ? "L" : "-") + (t.fec ? "F" : "-") +
                                          (t.readerRunning ? "R" : "-") + (t.all ? "A" : "-");
                if (t.time >= (changeMs - 300) * Ms && t.time <= (lastChange + 2'100) * Ms && lamps != last)
                    trace += " " + std::to_string(t.time / 1000) + lamps;
                last = lamps;
            }
            SCOPED_TRACE("changes seen (ms, Lock, Fec, Reader, All):" + trace);
            // A lock lost and found again between two reads of the demodulator's state is not seen: a short
            // outage may show only as the stream's loss.
            // A loss shorter than two tick periods may fall between the tick's reads and go unseen (the
            // search finds the carrier again by itself); a longer one is always seen.
            const int64_t off = FirstSeen(changeMs, &Seen::all, false);
            const int64_t length = c.outages.front().length;
            if (length >= 200 * Ms || off != -1) {
                EXPECT_GE(off, changeMs * Ms);
                EXPECT_LE(off, changeMs * Ms + 1'000 * Ms);
                EXPECT_NE(FirstSeen(changeMs, &Seen::readerRunning, false), -1) << "the reader paused";
            }
            // Every lamp on and the reader resumed: the tick's two pauses of 0.5 s on a lost stream and its
            // pause of 0.5 s on a found one come on top of the search. A search begun while the carrier
            // was still off finds it only at its next try, up to a second later (seen after a short outage
            // whose loss the tick noticed late): 2 s covers that try.
            const int64_t back = FirstSeen(lastChange, &Seen::all);
            ASSERT_NE(back, -1) << Why();
            EXPECT_LE(back - lastChange * Ms, 2'000 * Ms) << "locked again " << (back - lastChange * Ms) / 1000
                                                          << " ms after the return";
        } else {
            // FEC and stream lost under the threshold (the tick under way may miss the FEC lamp's fall while
            // it pauses on the lost stream), regained after it.
            const int64_t lost = FirstSeen(changeMs, &Seen::all, false);
            EXPECT_NE(lost, -1);
            EXPECT_LT(lost, lastChange * Ms);
            EXPECT_NE(FirstSeen(lastChange, &Seen::fec), -1);
        }
        // Twenty blocks sent after the return: counted where the reader sends them (the receiving thread may
        // still be taking the blocks of before the outage on a busy machine).
        const stream::UdpSender& udp = window->areas().streamControls->Outputs().TsUdpClient();
        const uint64_t sentBefore = udp.Sent();
        ASSERT_TRUE(RunUntil(lastChange + 5'000, [&] { return AllLampsOn() && udp.Sent() >= sentBefore + 20; }))
            << Why();
    }
    // Every block sent has been taken before the blocks are looked at.
    if (Forwarded(c)) {
        const uint64_t sent = window->areas().streamControls->Outputs().TsUdpClient().Sent();
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30); // a hang guard only
        while (datagrams.Count() < sent && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The datagrams: 1316-byte blocks of the carrier's packets, in order, none doubled or corrupt; runs of
    // the lock, each broken only where the carrier was off the air.
    const std::vector<std::vector<uint8_t>> taken = datagrams.Taken();
    clock.SetFree();
    window->close();
    if (!Forwarded(c)) {
        EXPECT_TRUE(taken.empty());
        return;
    }
    for (const auto& d : taken)
        ASSERT_EQ(d.size(), 1316u);
    CarrierPackets carrier(c.usefulBitRate());
    const size_t limit = static_cast<size_t>(c.usefulBitRate() * 30 / (Packet * 8)); // 30 s of packets
    Runs runs = Place(taken, carrier, limit);
    ASSERT_TRUE(runs.fault.empty()) << runs.fault;
    // What piled up in the bridge's queue before the reader first ran (up to the queue's overflow) may come
    // first; the check starts with the run under way a second after the window first showed the stream.
    const int64_t shownAt = FirstSeen(0, &Seen::all);
    ASSERT_NE(shownAt, -1);
    size_t passed = 0;
    while (runs.runs.size() > 1 && carrier.TimeOf(runs.runs.front().last) < shownAt + 1'000 * Ms) {
        runs.runs.erase(runs.runs.begin());
        ++passed;
    }
    for (const size_t before : runs.corrupt)
        EXPECT_LE(before, passed) << "a packet that is not the carrier's, after " << before << " runs";
    // The span without a stream: the outage, or the fade under the threshold.
    std::optional<std::pair<int64_t, int64_t>> gap;
    if (!c.outages.empty())
        gap = {c.outages.front().start, c.outages.front().start + c.outages.front().length};
    else if (c.cnSteps.size() == 2)
        gap = {c.cnSteps[0].at, c.cnSteps[1].at};
    std::string shown;
    for (const Runs::Run& r : runs.runs)
        shown += " [" + std::to_string(carrier.TimeOf(r.first) / 1000) + " ms, " +
                 std::to_string(carrier.TimeOf(r.last) / 1000) + " ms: " + std::to_string(r.last - r.first + 1) +
                 " packets]";
    SCOPED_TRACE("runs of the carrier's stream received:" + shown);
    if (!gap) {
        EXPECT_EQ(runs.runs.size(), 1u) << "none lost";
    } else {
        ASSERT_EQ(runs.runs.size(), 2u) << "one run before the carrier's change, one after";
        EXPECT_LT(carrier.TimeOf(runs.runs[0].last), gap->first) << "nothing of the gap";
        EXPECT_GE(carrier.TimeOf(runs.runs[1].first), gap->second) << "nothing of the gap";
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(Carriers, ReceptionMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Slow carriers: a minute of stream at a few tens of kbit/s, where the reader completes a block only every
// few ticks. The playback graph is built once after the lock (for the programme's codecs) and never again
// while the bytes flow; the picture keeps coming; the bytes lamp stays lit and the rate shown is never
// "0 kb/s" once the programme plays. A stream that stops while the carrier stays locked is rebuilt once,
// after the carrier's window; an outage (the lock lost with the stream) is waited out on the same graph.
class SlowCarrier : public ReceptionMatrix {
protected:
    void SetUp() override
    {
        ReceptionMatrix::SetUp();
        if (HasFatalFailure())
            return;
        // The ticks are this test's, in board time, also while it waits for pictures.
        window->areas().refreshTick->tmrUpdate.stop();
        // Each move of the video codec radio is counted: a rebuild moves it away and back.
        widgets::RadioGroup* codec = window->areas().selection->ChoixCodecVideo;
        codec->OnClick = [this, handler = codec->OnClick](QWidget* sender) {
            ++codecMoves_;
            handler(sender);
        };
        // Each step of board time moves on only once the reader has taken what channel B holds (it is
        // idle most of the time at these rates), however long the machine holds it up: a reader the
        // machine holds up must not look like a stream that stopped. The graphs are counted at every step.
        clock.SetSettled([this] {
            GraphsSeen();
            Look();
            return ReaderCaughtUp();
        });
    }

    // The reader has taken what channel B holds and handed it on, as far as it can before board time
    // moves: it waits on that time (its queue polls, a read's wait for the rest of a block, or a test that
    // holds it up), is paused or has ended, or waits for a call onto this thread (the loop serves it).
    bool ReaderCaughtUp()
    {
        stream::StreamOutputs& outputs = window->areas().streamControls->Outputs();
        const stream::TGetTSThread* reader = outputs.FGetTSThread();
        return !window->state().TsThreadRunning.load() || !reader || reader->Suspended() || reader->Finished() ||
               outputs.Mailbox().Pending() > 0 || clock.Asleep(reader->ThreadId());
    }

    // Graphs built since the count was last cleared, each once (a new graph may take the place of the last
    // at its address).
    int GraphsSeen()
    {
        stream::TDirectShowGraph* graph = stream::PlaybackGraph.get();
        if (graph && graph->FGraphBuilder && !g_object_get_data(G_OBJECT(graph->FGraphBuilder), "seen")) {
            g_object_set_data(G_OBJECT(graph->FGraphBuilder), "seen", graph);
            ++graphs_;
        }
        return graphs_;
    }

    widgets::VideoPanelWidget& Video() { return *window->findChild<widgets::VideoPanelWidget*>("pnlVideo"); }
    bool BytesLamp() { return window->areas().refreshControls->LedBytesReceived->Tag() == 1; }

    // Locked and playing, the graphs counted from the lock on; how many were built until the first picture.
    int PlayAfterLock()
    {
        EXPECT_TRUE(RunUntil(40'000, [&] { return window->areas().refreshControls->LedLockDefinitif->Tag() == 1; }))
            << Why();
        GraphsSeen(); // the graph start-up built is no rebuild
        graphs_ = 0;
        const int64_t lockedMs = sinceStart() / Ms;
        EXPECT_TRUE(RunUntil(lockedMs + 30'000, [&] { return AllLampsOn() && Video().HasPicture() && BytesLamp(); }))
            << Why() << ", graphs " << graphs_ << ", pictures " << Video().FramesPresented();
        return graphs_;
    }

    // The graph plays on GStreamer's clock, in real time, what the board's minute brought in a few seconds:
    // whether a picture after the first `shown` comes (an event; the bound only ends a graph that is stuck).
    bool PictureAfter(uint64_t shown)
    {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Video().FramesPresented() <= shown && std::chrono::steady_clock::now() < bound) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }

        return Video().FramesPresented() > shown;
    }

    void Close()
    {
        clock.SetFree();
        window->close();
        EXPECT_TRUE(messages.empty()) << messages.front();
    }

    int graphs_ = 0;
    int codecMoves_ = 0;
};

// A feed that brings nothing: channel B falls silent while the carrier stays locked.
struct SilentFeed final : sim::StreamFeed {
    void deliver(int64_t, int64_t, const Sink&) override {}
    int64_t waitFor(int64_t, uint64_t) override { return -1; }
};

std::vector<Case> SlowCases()
{
    return {
        {"DvbS2_Qpsk_1_2_Long_33", DvbS2(4, 33'000)},
        {"DvbS2_Qpsk_1_2_Long_66", DvbS2(4, 66'000)},
    };
}

TEST_P(SlowCarrier, OneGraphAndThePictureKeepsComing)
{
    const Case& k = GetParam();
    QLabel* rate = window->findChild<QLabel*>("ByteReceivedTxt");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(PlayAfterLock(), 1) << "one graph for the programme's codecs";
    ASSERT_FALSE(HasFailure());

    // A minute of the carrier, looked at every 10 s.
    const stream::UdpSender& udp = window->areas().streamControls->Outputs().TsUdpClient();
    const uint64_t sentBefore = udp.Sent();
    const int64_t playingMs = sinceStart() / Ms;
    graphs_ = 0;
    std::string zeroRates;
    int lampFalls = 0;
    bool lampOn = true;
    for (int64_t until = playingMs + 10'000; until <= playingMs + 60'000; until += 10'000) {
        const uint64_t pictures = Video().FramesPresented();
        RunUntil(until, [&] {
            lampFalls += lampOn && !BytesLamp();
            lampOn = BytesLamp();
            if (rate->text() == "0 kb/s" || rate->text() == "000 kb/s")
                zeroRates += " " + std::to_string(sinceStart() / Ms) + " ms: " + rate->text().toStdString();
            return false;
        });
        EXPECT_TRUE(PictureAfter(pictures)) << "no picture from " << until - 10'000 << " ms on";
    }
    EXPECT_EQ(graphs_, 0) << "the graph was rebuilt while the bytes flowed";
    EXPECT_EQ(lampFalls, 0);
    EXPECT_TRUE(zeroRates.empty()) << "no rate shown at" << zeroRates;
    EXPECT_TRUE(AllLampsOn()) << Why();
    // Every block of the minute was forwarded: the carrier's rate, give or take the blocks under way.
    const double blocks = k.carrier.usefulBitRate() * 60 / (8 * 1316.0);
    EXPECT_NEAR(double(udp.Sent() - sentBefore), blocks, 3) << "datagrams sent in the minute";
    Close();
}

// The stream stops while the carrier stays locked (channel B falls silent): the lamp falls and the
// decoding is rebuilt once (the codec away and back: two graphs), no sooner than the carrier's window and
// within a second after it; when the bytes come back the lamp rises and the picture with it.
class SlowCarrierStop : public SlowCarrier {};

std::vector<Case> SlowStopCases()
{
    return {
        {"Stop_33", DvbS2(4, 33'000)},
        {"Stop_66", DvbS2(4, 66'000)},
    };
}

TEST_P(SlowCarrierStop, IsRebuiltOnceAfterTheWindow)
{
    ASSERT_EQ(PlayAfterLock(), 1);
    const uint32_t windowMs = window->areas().refreshTick->StreamWindowMs();
    RunUntil(sinceStart() / Ms + 5'000);
    ASSERT_TRUE(BytesLamp());
    graphs_ = 0;
    codecMoves_ = 0;
    sim::ChannelB& channel = library->board().bridge(0).channelB();
    channel.setFeed(std::make_shared<SilentFeed>());
    const int64_t stoppedMs = sinceStart() / Ms;
    int64_t fellMs = -1;
    RunUntil(stoppedMs + windowMs + 5'000, [&] {
        if (fellMs < 0 && !BytesLamp())
            fellMs = sinceStart() / Ms;
        return false;
    });
    ASSERT_NE(fellMs, -1) << "the lamp never fell";
    // The last block may have come up to a block's time before the feed fell silent.
    EXPECT_GE(fellMs - stoppedMs, int64_t(windowMs) - 400) << "fell before the window";
    EXPECT_LE(fellMs - stoppedMs, int64_t(windowMs) + 1'000);
    EXPECT_EQ(codecMoves_, 2) << "one rebuild: the codec away and back";
    EXPECT_GE(graphs_, 1);
    EXPECT_TRUE(AllLampsOn()) << "the carrier stays locked: " << Why();

    channel.setFeed(library->board().bridge(0).frontEnd().carrier);
    EXPECT_TRUE(RunUntil(sinceStart() / Ms + 10'000, [&] { return BytesLamp(); })) << "the bytes came back";
    const uint64_t pictures = Video().FramesPresented();
    RunUntil(sinceStart() / Ms + 10'000);
    EXPECT_TRUE(PictureAfter(pictures));
    EXPECT_EQ(codecMoves_, 2) << "nothing rebuilt when the bytes came back";
    Close();
}

INSTANTIATE_TEST_SUITE_P(Slow, SlowCarrierStop, ::testing::ValuesIn(SlowStopCases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// An outage takes the lock with the stream: the reader pauses, the lamp falls once and nothing is rebuilt;
// on the carrier's return the same graph plays on.
class SlowCarrierOutage : public SlowCarrier {};

std::vector<Case> SlowOutageCases()
{
    // Off the air once the programme plays (the lock comes 10 to 20 s after the board's start).
    const auto offAir = [](uint32_t symbolRate, int64_t atMs) {
        return With(DvbS2(4, symbolRate), [&](sim::CarrierSetup& c) { c.outages = {{atMs * Ms, 2'000 * Ms}}; });
    };
    return {
        {"Outage2s_33", offAir(33'000, 45'000)},
        {"Outage2s_66", offAir(66'000, 35'000)},
    };
}

TEST_P(SlowCarrierOutage, IsWaitedOutOnTheSameGraph)
{
    const sim::CarrierSetup::Outage outage = GetParam().carrier.outages.front();
    ASSERT_EQ(PlayAfterLock(), 1);
    RunUntil(outage.start / Ms - 5'000);
    ASSERT_LT(sinceStart(), outage.start - 4'000 * Ms) << "playing before the outage";
    graphs_ = 0;
    int lampFalls = 0;
    bool lampOn = true;
    RunUntil((outage.start + outage.length) / Ms + 10'000, [&] {
        lampFalls += lampOn && !BytesLamp();
        lampOn = BytesLamp();
        return false;
    });
    EXPECT_EQ(lampFalls, 1);
    EXPECT_EQ(graphs_, 0) << "an outage is no reason to rebuild";
    EXPECT_TRUE(AllLampsOn() && BytesLamp()) << Why();
    EXPECT_TRUE(PictureAfter(Video().FramesPresented()));
    Close();
}

INSTANTIATE_TEST_SUITE_P(Slow, SlowCarrierOutage, ::testing::ValuesIn(SlowOutageCases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The reader held up (a busy machine's scheduler, a lock, a disk) for longer than the carrier's window
// while channel B goes on receiving: the bytes reach the channel, so the bytes lamp stays lit and the
// decoding is not rebuilt; once the reader goes on it takes what the channel kept, and the picture goes on.
class SlowCarrierHeldReader : public SlowCarrier {};

std::vector<Case> HeldReaderCases()
{
    return {
        {"DvbS_1_2_125", DvbS(0, 125'000)},          // a window of 183 ms
        {"DvbS2_Qpsk_1_2_Long_66", DvbS2(4, 66'000)}, // 835 ms
    };
}

TEST_P(SlowCarrierHeldReader, IsNoStoppedStream)
{
    ASSERT_EQ(PlayAfterLock(), 1);
    RunUntil(sinceStart() / Ms + 3'000);
    ASSERT_TRUE(BytesLamp());
    const uint32_t windowMs = window->areas().refreshTick->StreamWindowMs();
    const stream::TGetTSThread* reader = window->areas().streamControls->Outputs().FGetTSThread();
    ASSERT_NE(reader, nullptr);
    graphs_ = 0;
    codecMoves_ = 0;
    int lampFalls = 0;
    bool lampOn = true;
    const auto watchLamp = [&] {
        lampFalls += lampOn && !BytesLamp();
        lampOn = BytesLamp();
        return false;
    };
    // Held for three windows, and at least a second (the issue seen: a third of a second on a 183 ms window).
    const int64_t heldMs = std::max<int64_t>(3 * windowMs, 1'000);
    clock.Hold(reader->ThreadId());
    RunUntil(sinceStart() / Ms + 100, watchLamp); // it is asleep, held, from here on
    const uint32_t taken = window->state().TsBytesTotal.load();
    RunUntil(sinceStart() / Ms + heldMs, watchLamp);
    EXPECT_EQ(window->state().TsBytesTotal.load(), taken) << "the reader was held up";
    clock.Release();
    RunUntil(sinceStart() / Ms + 3'000, watchLamp);
    EXPECT_GT(window->state().TsBytesTotal.load(), taken) << "the reader went on";
    EXPECT_EQ(lampFalls, 0) << "the bytes lamp fell while the channel received (window " << windowMs << " ms)";
    EXPECT_EQ(codecMoves_, 0) << "the decoding was rebuilt";
    EXPECT_EQ(graphs_, 0);
    EXPECT_TRUE(AllLampsOn() && BytesLamp()) << Why();
    EXPECT_TRUE(PictureAfter(Video().FramesPresented()));
    Close();
}

INSTANTIATE_TEST_SUITE_P(Slow, SlowCarrierHeldReader, ::testing::ValuesIn(HeldReaderCases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

INSTANTIATE_TEST_SUITE_P(Slow, SlowCarrier, ::testing::ValuesIn(SlowCases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// DVB-S2 at 27,500 kS/s and above is not forwarded over UDP: the UDP lamp is off and the log says so once;
// DVB-S at the same rate is forwarded and says nothing.
class FastCarrier : public ReceptionMatrix {};

std::vector<Case> FastCases()
{
    return {
        {"Udp_DvbS2_27500", DvbS2(4, 27'500'000)},
        {"Udp_DvbS_27500", DvbS(0, 27'500'000), "DVBS"},
    };
}

TEST_P(FastCarrier, TheUdpLampAndLogSayWhetherTheStreamIsForwarded)
{
    const sim::CarrierSetup& c = GetParam().carrier;
    const widgets::ImageLed& lamp = *window->areas().streamControls->LedUDP;
    ASSERT_EQ(lamp.Tag(), 1) << "connected at start-up";
    ASSERT_TRUE(RunUntil(20'000, [&] {
        return AllLampsOn() && ProgrammeListed() && (!Forwarded(c) || datagrams.Count() >= 20);
    })) << Why();
    RunUntil(sinceStart() / Ms + 2'000);
    const std::vector<std::string> lines = window->memoLines();
    const auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    const std::string stopped = "UDP output stopped: DVB-S2 at 27500 kS/s and above is not forwarded";
    EXPECT_EQ(count(stopped), Forwarded(c) ? 0 : 1);
    EXPECT_EQ(count("UDP output resumed"), 0);
    EXPECT_EQ(lamp.Tag(), Forwarded(c) ? 1 : 0);
    if (!Forwarded(c)) {
        EXPECT_EQ(datagrams.Count(), 0u);
    }
    clock.SetFree();
    window->close();
}

INSTANTIATE_TEST_SUITE_P(Fast, FastCarrier, ::testing::ValuesIn(FastCases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
} // namespace ondrel::testing
