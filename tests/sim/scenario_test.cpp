/*
 * Checks how scenario text becomes a Scenario, and how bad text is refused. Most tests write an
 * INI text to the temporary folder, pass its path to loadScenario, and compare either the filled
 * structure or the error string. Values are given in the file's units and checked in the stored
 * ones, such as milliseconds against microseconds. The last test also passes scenarios built in
 * code to Board::create, which must give the same reason without a file name and line. Its loads
 * run on a second thread, so that a blocked read ends the run instead of stalling it.
 */
#include "sim/scenario.h"

#include "sim/board.h"
#include "sim/stream_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

using namespace ondrel::sim;

namespace {

// The unnamed stream is destroyed at the end of its statement, so the text is flushed and the file
// closed before the path is returned. Writing the same name again replaces the old content, which
// lets loops reuse one file. Nothing is removed here; a caller that wants the file gone deletes
// it.
std::string writeTemp(const std::string& name, const std::string& text)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

} // namespace

TEST(SimScenario, LoadsDevicesBridgesAndLibrary)
{
    const auto path = writeTemp("ondrel_scenario_ok.ini", R"([library]
version = 0x030216
driver_version_fails = 1
[device0]
description = Rendax B
serial = AB12B
bridge = 0
channel = B
[device1]
description = Some other FTDI device
serial = FT0001
[device2]
description = Rendax A
serial = AB12A
bridge = 0
held = 1
[bridge0]
eeprom_user_area = 01 02 ff
ts_file = stream.ts
ts_rate = 0
unplug_at_ms = 1500
)");
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario(path, s, error)) << error;
    EXPECT_EQ(s.libraryVersion, 0x030216u);
    EXPECT_TRUE(s.driverVersionFails);
    ASSERT_EQ(s.devices.size(), 3u);
    EXPECT_EQ(s.devices[0].channel, 'B');
    // Device 1 names no bridge, and -1 stands for that.
    EXPECT_EQ(s.devices[1].bridge, -1);
    EXPECT_TRUE(s.devices[2].heldElsewhere);
    // Devices 0 and 2 share bridge 0, so three devices still make a single bridge.
    ASSERT_EQ(s.bridges.size(), 1u);
    EXPECT_EQ(s.bridges[0].eepromUserArea, (std::vector<uint8_t>{1, 2, 0xFF}));
    // A relative ts_file is taken from the scenario file's own folder, here the temporary one. The
    // test does not create stream.ts, so loading does not depend on its presence.
    EXPECT_EQ(s.bridges[0].tsFile, (std::filesystem::temp_directory_path() / "stream.ts").string());
    EXPECT_EQ(s.bridges[0].tsByteRate, 0u);
    // The key is in milliseconds and the field in microseconds: 1500 x 1000.
    EXPECT_EQ(s.bridges[0].unplugAtMicros, 1'500'000);
}

TEST(SimScenario, RefusesWhatItDoesNotUnderstand)
{
    // Each text has one error: an unknown channel, a word for a 0/1 value, a [device1] without
    // [device0], a bad hex digit, an unknown section and an unknown key.
    const std::vector<std::string> bad = {
        "[device0]\nchannel = C\n",
        "[device0]\nheld = yes\n",
        "[device1]\ndescription = x\n", // numbering gap
        "[bridge0]\neeprom_user_area = 0g\n",
        "[elsewhere]\nx = 1\n",
        "[library]\ncolour = 1\n",
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(loadScenario(writeTemp("ondrel_scenario_bad.ini", bad[i]), s, error)) << bad[i];
        EXPECT_FALSE(error.empty());
    }
    Scenario s;
    std::string error;
    // A file that cannot be opened is a failed load too, not an empty scenario.
    EXPECT_FALSE(loadScenario("/nonexistent/ondrel.ini", s, error));
}

TEST(SimScenario, ReadsCarriersAndTheirBridges)
{
    const auto path = writeTemp("ondrel_scenario_carriers.ini", R"([bridge0]
lo_error_ppm = -2.5
[carrier0]
input = B
frequency_khz = 1100000
symbol_rate = 1500000
mode = dvbs2
code_rate = 8PSK 2/3
frame = short
pilots = 0
rolloff = 0.20
cn_db = 9.5
level_dbm = -72.5
lnb_volts = 18
tone = 1
ts_file = clip.ts
timing_offset = -1500
timing_lock = -300
equaliser = 1 2 3 4 5 6 7 8 -1 -2 -3 -4 -5 -6 -7 -128
iq_swapped = 1
outages = 5000:1000, 2000:150
cn_steps = 3000:2.5, 4000:9
[carrier3]
bridge = 1
mode = dvbs
code_rate = 5/6
)");
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario(path, s, error)) << error;
    // No [bridge1] section is in the file; carrier 3 naming bridge 1 is enough to create it.
    // Carrier 0 names none and goes to bridge 0.
    ASSERT_EQ(s.bridges.size(), 2u) << "a carrier's bridge exists";
    EXPECT_EQ(s.bridges[0].loErrorPpm, -2.5);
    EXPECT_FALSE(s.bridges[1].loErrorPpm);
    ASSERT_EQ(s.bridges[0].carriers.size(), 1u);
    const CarrierSetup& a = s.bridges[0].carriers[0];
    EXPECT_EQ(a.input, 'B');
    EXPECT_EQ(a.frequencyKhz, 1'100'000u);
    EXPECT_EQ(a.symbolRate, 1'500'000u);
    // The name "8PSK 2/3" is turned into its DVB-S2 MODCOD number, 13.
    EXPECT_EQ(a.modcod, 13);
    EXPECT_TRUE(a.shortFrames);
    EXPECT_FALSE(a.pilots);
    EXPECT_EQ(a.rolloff, 0.2);
    EXPECT_EQ(a.cnDb, 9.5);
    EXPECT_EQ(a.levelDbm, -72.5);
    EXPECT_EQ(a.lnbVolts, 18);
    EXPECT_TRUE(a.tone);
    EXPECT_EQ(a.tsFile, (std::filesystem::temp_directory_path() / "clip.ts").string());
    EXPECT_EQ(a.timingOffset, -1500);
    EXPECT_EQ(a.timingLock, -300);
    EXPECT_EQ(a.equaliser, (std::array<int8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3, -4, -5, -6, -7, -128}));
    EXPECT_TRUE(a.iqSwapped);
    // Outages in time order, in microseconds; the C/N as the steps give it.
    ASSERT_EQ(a.outages.size(), 2u);
    // The file lists 5000:1000 before 2000:150, so the entries were sorted by start: 2000 ms
    // becomes 2,000,000 and its length of 150 ms becomes 150,000.
    EXPECT_EQ(a.outages[0].start, 2'000'000);
    EXPECT_EQ(a.outages[0].length, 150'000);
    // An outage includes its start and excludes its end: 2,000,000 + 150,000 = 2,150,000 is the
    // first microsecond back on air.
    EXPECT_FALSE(a.onAirAt(2'149'999));
    EXPECT_TRUE(a.onAirAt(2'150'000));
    // Before the first step cn_db holds (9.5). A step applies from its own microsecond on, until
    // the next one replaces it.
    EXPECT_EQ(a.cnDbAt(2'999'999), 9.5);
    EXPECT_EQ(a.cnDbAt(3'000'000), 2.5);
    EXPECT_EQ(a.cnDbAt(4'500'000), 9.0);
    // The search is strictly later than the given time, so the C/N step at 4,000,000 itself is
    // passed over and the outage starting at 5,000,000 is found. That outage ends at 6,000,000,
    // the last change there is, so asking from there gives -1.
    EXPECT_EQ(a.nextChangeAfter(4'000'000), 5'000'000);
    EXPECT_EQ(a.nextChangeAfter(6'000'000), -1);
    ASSERT_EQ(s.bridges[1].carriers.size(), 1u);
    const CarrierSetup& b = s.bridges[1].carriers[0];
    // Carrier sections may skip numbers, unlike device sections; the section's number is kept as
    // the index while the carrier sits at position 0 of its bridge.
    EXPECT_EQ(b.index, 3);
    EXPECT_FALSE(b.dvbs2);
    // The rate 5/6 is stored as the number 3, not as a ratio.
    EXPECT_EQ(b.dvbsRate, 3);
    EXPECT_EQ(b.frequencyKhz, 1'255'000u) << "the default carrier's values where the section says nothing";
    // The built-in board carries the default carrier; a file without carriers has none.
    EXPECT_EQ(defaultScenario().bridges[0].carriers.size(), 1u);
}

TEST(SimScenario, EveryNumberIsBoundedWithAClearError)
{
    // Pairs of a file text and a part of the expected error. Several values sit just past a limit:
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits, -9223372036854775809 is one below
    // the 64-bit minimum, and the largest 64-bit number of milliseconds would overflow when
    // multiplied into microseconds. The equaliser is tried with 3 and 17 values, and with 128, one
    // above a signed byte.
    const std::pair<const char*, const char*> bad[] = {
        // Each bridge costs a 1 MiB stream queue: the numbers of bridges and sections are bounded.
        {"[device0]\nbridge = 2147483647\n", "bridge: must be a whole number from -1 to 63"},
        {"[device0]\nbridge = 64\n", "bridge: must be"},
        {"[bridge64]\nts_rate = 1\n", "[bridge64] sections are numbered from 0 to 63"},
        {"[carrier0]\nbridge = 2000000000\n", "bridge: must be"},
        {"[bridge0]\nunplug_at_ms = 9223372036854775807\n", "unplug_at_ms: must be"},
        {"[bridge0]\nunplug_at_ms = -2\n", "unplug_at_ms: must be"},
        {"[bridge0]\nts_rate = -1\n", "ts_rate: must be"},
        {"[bridge0]\neeprom_user_area_size = 2e9\n", "eeprom_user_area_size: not a number"},
        {"[bridge0]\neeprom_user_area_size = 100000\n", "eeprom_user_area_size: must be"},
        {"[bridge0]\nusb_round_trip_us = -5\n", "usb_round_trip_us: must be"},
        {"[bridge0]\nnack_address = 0x1D0\n", "nack_address: must be"},
        {"[bridge0]\nlo_error_ppm = 1e9\n", "lo_error_ppm: must be"},
        {"[device0]\ntype = 4294967296\n", "type: must be"},
        {"[device0]\nheld = 2\n", "held: must be"},
        {"[library]\nversion = -9223372036854775809\n", "version: must be"},
        {"[carrier0]\nsymbol_rate = 0\n", "symbol_rate: must be"},
        {"[carrier0]\nfrequency_khz = 99999999999\n", "frequency_khz: must be"},
        {"[carrier0]\nmodcod = 29\n", "modcod: must be"},
        {"[carrier0]\ncn_db = nan\n", "cn_db: must be"},
        {"[carrier0]\nlevel_dbm = 1e400\n", "level_dbm: must be"},
        {"[carrier0]\nrolloff = 0.3\n", "rolloff: must be 0.35, 0.25 or 0.20"},
        {"[carrier0]\nlnb_volts = 14\n", "lnb_volts: must be 0, 13 or 18"},
        {"[carrier0]\ninput = C\n", "input: must be A or B"},
        {"[carrier0]\nmode = dvbt\n", "mode: must be"},
        {"[carrier0]\nframe = medium\n", "frame: must be"},
        {"[carrier0]\ncolour = 1\n", "colour: unknown key"},
        {"[carrier0]\nmode = dvbs\ncode_rate = 9/10\n", "code_rate: a DVB-S carrier takes"},
        {"[carrier0]\ncode_rate = 16APSK 1/2\n", "code_rate: no DVB-S2 MODCOD"},
        {"[carrier0]\nmodcod = 11\nframe = short\n", "9/10 has no short frame"},
        {"[carrier0]\ntiming_lock = 32768\n", "timing_lock: must be"},
        {"[carrier0]\ntiming_offset = 2000000\n", "timing_offset: must be"},
        {"[carrier0]\nequaliser = 1 2 3\n", "equaliser: takes 16 values"},
        {"[carrier0]\nequaliser = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", "equaliser: takes 16 values"},
        {"[carrier0]\nequaliser = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 128\n", "equaliser: must be"},
        {"[carrier0]\niq_swapped = 2\n", "iq_swapped: must be"},
        {"[carrier0]\ntone = maybe\n", "tone: must be"},
        {"[carrier0]\noutages = 1000\n", "outages: takes <ms>:<length ms>"},
        {"[carrier0]\noutages = 1000:0\n", "outages: must be"},
        {"[carrier0]\ncn_steps = 1000:41\n", "cn_steps: must be"},
        {"[carrier0]\ncn_steps = -5:3\n", "cn_steps: must be"},
    };
    for (const auto& [text, reason] : bad) {
        SCOPED_TRACE(text);
        Scenario s;
        std::string error;
        EXPECT_FALSE(loadScenario(writeTemp("ondrel_scenario_bounds.ini", text), s, error));
        // A search rather than an exact match, since the message also carries the file's path and
        // line in front.
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(SimScenario, LongLinesAreReadWhole)
{
    // Forty outages and forty C/N steps: each line is far longer than an INI reader's usual 200 bytes.
    std::string outages;
    std::string steps;
    for (int i = 1; i <= 40; ++i) {
        // Entry i starts at i x 100 s and lasts i ms; its C/N step follows 50 s later, so the two
        // lists never share a time.
        outages += (i > 1 ? ", " : "") + std::to_string(i * 100'000) + ":" + std::to_string(i);
        steps += (i > 1 ? ", " : "") + std::to_string(i * 100'000 + 50'000) + ":" + std::to_string(i % 30) + ".5";
    }
    const std::string text = "[carrier0]\noutages = " + outages + "\ncn_steps = " + steps + "\nlevel_dbm = -60\n";
    ASSERT_GT(outages.size(), 379u);
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario(writeTemp("ondrel_scenario_long.ini", text), s, error)) << error;
    const CarrierSetup& c = s.bridges.at(0).carriers.at(0);
    ASSERT_EQ(c.outages.size(), 40u);
    // The 40th outage starts at 4,000,000 ms, which is 4,000,000,000 microseconds and does not fit
    // a signed 32-bit number.
    EXPECT_EQ(c.outages.back().start, 4'000'000'000);
    EXPECT_EQ(c.outages.back().length, 40'000);
    // The 40th step is at 4,050,000 ms, and 40 % 30 = 10 gives "10.5".
    EXPECT_EQ(c.cnDbAt(4'050'000'000), 10.5) << "the last step, at the end of its line";
    EXPECT_EQ(c.levelDbm, -60.0) << "the line after a long one is a line of its own";

    // A line beyond 1 MiB is refused with its number rather than cut.
    const std::string overlong = "[carrier0]\nlevel_dbm = -60\noutages = 1000:1" + std::string(1 << 20, ' ') + "\n";
    EXPECT_FALSE(loadScenario(writeTemp("ondrel_scenario_overlong.ini", overlong), s, error));
    EXPECT_NE(error.find(":3: longer than 1048576 characters"), std::string::npos) << error;
}

namespace {

// A clock fixed at 0 whose sleeps return at once, for boards that are expected to fail at
// creation.
class StillTime final : public Time {
public:
    int64_t nowMicros() override { return 0; }
    void sleepMicros(int64_t) override {}
};

// Runs `load`, which must end promptly; a read that waits on a pipe or never ends stops the test (a guard
// only: it fails when the reading hung, never because the machine is slow).
void WithinGuard(const std::function<void()>& load)
{
    // launch::async forces a thread of its own; a deferred task would never report ready to
    // wait_for.
    auto done = std::async(std::launch::async, load);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "reading a stream file hung: it cannot be cancelled, the test stops here\n");
        // The destructor of a future from std::async waits for its task, so leaving the function
        // would hang as well; ending the process is the way out.
        std::abort();
    }
    // Passes on an exception thrown inside the load.
    done.get();
}

} // namespace

// A stream file the board could not hold or that never ends is refused with the key's line and the reason:
// when the scenario is read, and by the board itself for a scenario made in code.
TEST(SimScenario, AStreamFileThatIsNoRegularFileOrTooLargeIsRefusedPromptly)
{
    // The process number keeps test runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("ondrel_stream_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "pipe.ts").string();
    // Nobody writes to this pipe, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (folder / "large.ts").string();
    std::ofstream(large).close();
    std::filesystem::resize_file(large, largestStreamFileBytes + 1); // sparse: nothing written
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"a named pipe", fifo, "not a regular file: " + fifo},
        {"a device", "/dev/zero", "not a regular file: /dev/zero"},
        {"a folder", folder.string(), "not a regular file: " + folder.string()},
        {"one byte over the limit", large, "larger than 268435456 bytes: " + large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool carrier : {false, true}) {
            SCOPED_TRACE(carrier ? "carrier" : "bridge");
            const std::string key = carrier ? "[carrier0] ts_file: " : "[bridge0] ts_file: ";
            const std::string ini = writeTemp("ondrel_scenario_stream_file_" + std::to_string(::getpid()) + ".ini",
                                              (carrier ? "[carrier0]\nlevel_dbm = -50\n" : "[bridge0]\nts_rate = 1000\n") +
                                                  std::string("ts_file = ") + c.path + "\n");
            WithinGuard([&] {
                Scenario s;
                std::string error;
                EXPECT_FALSE(loadScenario(ini, s, error));
                EXPECT_EQ(error, ini + ":3: " + key + c.reason);
            });
            WithinGuard([&] {
                Scenario s = defaultScenario();
                if (carrier) {
                    s.bridges[0].carriers[0].tsFile = c.path;
                } else {
                    // With the carriers removed, the bridge's own stream file is the one under
                    // test.
                    s.bridges[0].carriers.clear();
                    s.bridges[0].tsFile = c.path;
                }
                StillTime time;
                std::string error;
                EXPECT_FALSE(Board::create(time, s, error));
                // There is no file to point at, so the message starts directly with the section
                // and key.
                EXPECT_EQ(error, key + c.reason);
            });
            std::filesystem::remove(ini);
        }
    }
    std::filesystem::remove_all(folder);
}
