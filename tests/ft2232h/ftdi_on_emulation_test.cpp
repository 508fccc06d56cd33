// The libftdi back-end, libftdi itself included, on an emulated FT2232H: listing and opening, the
// queue-status call and reads on a slow stream, the cost of a register read beside the simulated
// back-end, the EEPROM user area, a device that goes away, and the order in which closing and the end of
// the library release libusb's objects.
#include "ft2232h/emulated_bus.h"

#include "app/config/calibration_record.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "hardware/d2xx/ftdi_library.h"
#include "hardware/i2c_master.h"
#include "sim/calibration_encoder.h"
#include "sim/sim_library.h"

#include <gtest/gtest.h>

#include <libusb.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

using namespace ondrel;
namespace status = d2xx::status;

namespace {

struct EmulatedBoard : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    std::shared_ptr<emu::EmulatedFt2232h> chip;
    std::unique_ptr<d2xx::Library> library;

    void Plug(emu::Ft2232hSetup setup = {}, d2xx::StreamReads reads = d2xx::StreamReads::asynchronous)
    {
        chip = emu::EmulatedBus::instance().plug(std::move(setup));
        library = d2xx::createFtdiLibrary(reads);
        ASSERT_TRUE(library);
    }
    d2xx::Handle Open(uint32_t index)
    {
        d2xx::Handle handle = 0;
        EXPECT_EQ(library->open(index, handle), status::ok);
        return handle;
    }
    int64_t Elapsed(int64_t since) { return clock.nowMicros() - since; }

    ~EmulatedBoard() override
    {
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
};

// A chip whose channel B carries `rate` bytes per second.
emu::Ft2232hSetup StreamAt(uint64_t rate)
{
    emu::Ft2232hSetup setup;
    setup.bridge.tsByteRate = rate;
    return setup;
}

} // namespace

TEST_F(EmulatedBoard, ListsAndOpensBothChannelsThroughLibftdi)
{
    Plug();
    uint32_t count = 0;
    ASSERT_EQ(library->deviceCount(count), status::ok);
    ASSERT_EQ(count, 2u);
    const char* descriptions[] = {"Rendax_Pro_TS2 A", "Rendax_Pro_TS2 B"};
    const char* serials[] = {"RP2X0001A", "RP2X0001B"};
    for (uint32_t i = 0; i < 2; ++i) {
        std::string text;
        ASSERT_EQ(library->description(i, text), status::ok);
        EXPECT_EQ(text, descriptions[i]);
        ASSERT_EQ(library->serialNumber(i, text), status::ok);
        EXPECT_EQ(text, serials[i]);
    }
    const d2xx::Handle a = Open(0);
    const d2xx::Handle b = Open(1);
    d2xx::DeviceDetail detail;
    ASSERT_EQ(library->deviceInfoDetail(1, detail), status::ok);
    EXPECT_EQ(detail.handle, b);
    EXPECT_EQ(detail.type, d2xx::deviceTypeFt2232h);
    d2xx::Handle again = 0;
    EXPECT_EQ(library->open(0, again), status::deviceNotOpened); // this program has it already
    EXPECT_EQ(library->close(a), status::ok);
    EXPECT_EQ(library->close(b), status::ok);

    // Every USB call of this process reached the emulation: the system's libusb is not even loaded.
    EXPECT_GT(emu::EmulatedBus::instance().calls(), 0u);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        EXPECT_EQ(line.find("libusb-1.0"), std::string::npos) << line;
}

TEST_F(EmulatedBoard, OpenFailuresGiveTheirStatus)
{
    struct Case {
        const char* name;
        emu::Ft2232hSetup setup;
        uint32_t index;
        d2xx::Status expected;
    };
    emu::Ft2232hSetup heldA, heldB, refused;
    heldA.heldElsewhere[0] = true;
    heldB.heldElsewhere[1] = true;
    refused.openRefused = true;
    const Case cases[] = {
        {"another program holds channel A", heldA, 0, status::deviceNotOpened},
        {"another program holds channel B: A still opens", heldB, 0, status::ok},
        {"another program holds channel B", heldB, 1, status::deviceNotOpened},
        {"no permission on the device", refused, 0, status::deviceNotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plug(c.setup);
        uint32_t count = 0;
        ASSERT_EQ(library->deviceCount(count), status::ok);
        d2xx::Handle handle = 0;
        EXPECT_EQ(library->open(c.index, handle), c.expected);
        EXPECT_EQ(handle != 0, c.expected == status::ok);
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
}

TEST_F(EmulatedBoard, QueueStatusOnASlowStreamMakesOneShortRead)
{
    // 20 kB/s on channel B with the chip's 16 ms latency timer, one synchronous read at a time: a call
    // that read until it had a buffer full would wait seconds here.
    Plug(StreamAt(20'000), d2xx::StreamReads::synchronous);
    const d2xx::Handle b = Open(1);
    ASSERT_EQ(chip->latencyTimer(1), 16);
    const uint32_t packetMicros = 125 + 10 + 1000; // a transfer's cost, one packet, the poll's time-out
    uint32_t bytes = 0, previous = 0;
    for (int call = 0; call < 40; ++call) {
        chip->resetCounters();
        const int64_t start = clock.nowMicros();
        ASSERT_EQ(library->queueStatus(b, bytes), status::ok);
        EXPECT_LE(Elapsed(start), packetMicros) << call;
        EXPECT_EQ(chip->counters(1).bulkIn, 1u) << call;
        EXPECT_GE(bytes, previous);
        EXPECT_LE(bytes - previous, 510u); // at most one packet's data per call
        previous = bytes;
        clock.sleepMicros(8000); // the stream reader's pause between polls
    }
    EXPECT_GT(bytes, 0u);
}

TEST_F(EmulatedBoard, QueueStatusWithQueuedTransfersCostsNoBoardTime)
{
    // The same slow stream through queued transfers: a queue-status call only counts what the finished
    // transfers brought; the chip's short packets after its latency timer end them one by one.
    Plug(StreamAt(20'000));
    const d2xx::Handle b = Open(1);
    uint32_t bytes = 0, previous = 0;
    for (int call = 0; call < 40; ++call) {
        const int64_t start = clock.nowMicros();
        ASSERT_EQ(library->queueStatus(b, bytes), status::ok);
        EXPECT_EQ(Elapsed(start), 0) << call;
        EXPECT_GE(bytes, previous);
        previous = bytes;
        clock.sleepMicros(8000);
    }
    // 320 ms of the stream, less what the chip and the transfer being filled still hold.
    EXPECT_GE(bytes, 20'000u * 300 / 1000);
    EXPECT_EQ(chip->receiveBuffer().bytesLost(), 0u);
}

TEST_F(EmulatedBoard, ReadsNeverWaitLongerThanAsked)
{
    struct Case {
        const char* name;
        uint64_t rate;
        uint32_t timeoutMs, want;
    };
    const Case cases[] = {
        {"a silent stream", 1, 100, 1316},
        {"a slow stream", 2'000, 100, 1316},
        {"a slow stream, no time-out", 2'000, 0, 1316},
        {"a fast stream", 1'000'000, 100, 1316},
    };
    for (const auto reads : {d2xx::StreamReads::asynchronous, d2xx::StreamReads::synchronous})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(reads == d2xx::StreamReads::asynchronous ? "queued transfers" : "one read at a time");
        Plug(StreamAt(c.rate), reads);
        const d2xx::Handle b = Open(1);
        ASSERT_EQ(library->setTimeouts(b, c.timeoutMs, 100), status::ok);
        std::vector<uint8_t> buffer(c.want);
        uint32_t got = 0;
        const int64_t start = clock.nowMicros();
        ASSERT_EQ(library->read(b, buffer.data(), c.want, got), status::ok);
        EXPECT_LE(Elapsed(start), std::max<int64_t>(int64_t{c.timeoutMs} * 1000, 1'200));
        if (c.rate >= 1'000'000) {
            EXPECT_EQ(got, c.want);
        }
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
}

TEST_F(EmulatedBoard, RegisterTransfersCostNoMoreUsbTransfersThanOnTheSimulatedBoard)
{
    // USB transfers of one register read and one register write: writes, reads (the simulated board's
    // queue-status polls) and driver reads that the simulated board counts as transfers of their own.
    struct Cost {
        uint64_t writes = 0, polls = 0, reads = 0, control = 0;
    };
    struct Costs {
        Cost read, write;           // byte by byte
        Cost wholeRead, wholeWrite; // each transaction sent whole
        uint8_t value = 0;
    };
    auto measure = [](d2xx::Library& backEnd, const std::function<Cost()>& transfers, const std::function<void()>& reset) {
        hw::BridgeDevices devices(backEnd, nullptr, nullptr);
        devices.ShowDeviceErrors = false;
        hw::I2cMaster master(devices, nullptr);
        master.engine.I2cClockDivisor = 149;
        master.engine.setBatched(false); // first the byte-by-byte path's transfers, poll by poll
        EXPECT_EQ(devices.OpenDeviceA(0), status::ok);
        devices.DeviceOpenA = true;
        EXPECT_TRUE(master.engine.InitMpsseI2c());
        Costs costs;
        reset();
        EXPECT_TRUE(master.i2c.ReadDemodRegister(0xD2, 0xF100, costs.value));
        costs.read = transfers();
        reset();
        EXPECT_TRUE(master.i2c.WriteDemodRegister(0xD2, 0xF536, 0x5A));
        costs.write = transfers();
        master.engine.setBatched(true);
        reset();
        uint8_t value = 0;
        EXPECT_TRUE(master.i2c.ReadDemodRegister(0xD2, 0xF100, value));
        EXPECT_EQ(value, costs.value);
        costs.wholeRead = transfers();
        reset();
        EXPECT_TRUE(master.i2c.WriteDemodRegister(0xD2, 0xF536, 0x5B));
        costs.wholeWrite = transfers();
        return costs;
    };

    std::string error;
    auto simulated = sim::SimLibrary::create(sim::defaultScenario(), error);
    ASSERT_TRUE(simulated) << error;
    sim::ChannelA& simA = simulated->board().bridge(0).channelA();
    const Costs sim = measure(
        *simulated,
        [&] {
            const auto c = simA.usbCounters();
            return Cost{c.writes, c.statusPolls, c.reads, 0};
        },
        [&] { simA.resetUsbCounters(); });

    chip = emu::EmulatedBus::instance().plugScenario(sim::defaultScenario()).at(0);
    library = d2xx::createFtdiLibrary();
    const Costs ftdi = measure(
        *library,
        [&] {
            const auto c = chip->counters(0);
            return Cost{c.bulkOut, c.bulkIn, 0, c.control};
        },
        [&] { chip->resetCounters(); });

    EXPECT_EQ(ftdi.value, sim.value);
    EXPECT_EQ(ftdi.value, 0x51); // the STV0910's identity
    // The same writes and polls; each poll's one bulk read brings the answer, which the driver read then
    // takes from the queue without a transfer of its own.
    for (auto [f, s] : {std::pair{ftdi.read, sim.read}, std::pair{ftdi.write, sim.write}}) {
        EXPECT_GT(s.reads, 0u);
        EXPECT_EQ(f.writes, s.writes);
        EXPECT_EQ(f.polls, s.polls);
        EXPECT_EQ(f.reads + f.control, 0u);
    }
    // Sent whole: one write and one waiting read, which on the chip is one bulk read.
    for (auto [f, s] : {std::pair{ftdi.wholeRead, sim.wholeRead}, std::pair{ftdi.wholeWrite, sim.wholeWrite}}) {
        EXPECT_EQ(s.writes, 1u);
        EXPECT_EQ(s.polls, 0u);
        EXPECT_EQ(s.reads, 1u);
        EXPECT_EQ(f.writes, 1u);
        EXPECT_EQ(f.polls, 1u); // the bulk read
        EXPECT_EQ(f.reads + f.control, 0u);
    }
}

TEST_F(EmulatedBoard, EepromUserAreaHoldsTheCalibrationRecord)
{
    emu::Ft2232hSetup setup;
    const auto record = sim::EncodeCalibrationPpm(-1.25);
    ASSERT_TRUE(record);
    setup.bridge.eepromUserArea.assign(record->begin(), record->end());
    Plug(setup);
    const d2xx::Handle a = Open(0);

    uint32_t size = 0;
    ASSERT_EQ(library->eepromUserAreaSize(a, size), status::ok);
    EXPECT_EQ(size, 170u); // 256 bytes less the header, the three strings and the checksum
    chip->resetCounters();

    // The start-up's read: the size, then 150 bytes; the record decodes to its correction.
    hw::BridgeDevices devices(*library, nullptr, nullptr);
    devices.DeviceHandleA = a;
    const app::EepromUserAreaRead read = app::ReadEepromUserAreaA(devices);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes.size(), 150u);
    EXPECT_EQ(std::vector<uint8_t>(read.bytes.begin(), read.bytes.begin() + 14),
              std::vector<uint8_t>(record->begin(), record->end()));
    EXPECT_EQ(read.bytes[14], 0xFF);
    EXPECT_EQ(app::ReadEEpromAndDecodPPM(read).ppm, -1.25);
    EXPECT_EQ(chip->counters(0).control, 0u); // the EEPROM is read once per open channel

    // A request larger than the area gives the whole area.
    std::vector<uint8_t> all(400);
    uint32_t got = 0;
    ASSERT_EQ(library->eepromUserAreaRead(a, all.data(), 400, got), status::ok);
    EXPECT_EQ(got, 170u);
}

TEST_F(EmulatedBoard, EepromWithoutUsableLayout)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> eeprom;
        d2xx::Status expected;
    };
    std::vector<uint8_t> badPointer = emu::BuildEepromImage("FTDI", "Rendax_Pro_TS2", "RP2X0001", {});
    badPointer[0x10] = 0x40;
    const Case cases[] = {
        {"no EEPROM (reads as all ones)", std::vector<uint8_t>(256, 0xFF), status::eepromNotPresent},
        {"no string descriptor where the header points", badPointer, status::eepromNotProgrammed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emu::Ft2232hSetup setup;
        setup.eeprom = c.eeprom;
        Plug(setup);
        const d2xx::Handle a = Open(0);
        uint32_t size = 7, got = 7;
        uint8_t buffer[150];
        EXPECT_EQ(library->eepromUserAreaSize(a, size), c.expected);
        EXPECT_EQ(size, 7u);
        EXPECT_EQ(library->eepromUserAreaRead(a, buffer, 150, got), c.expected);
        EXPECT_EQ(got, 0u);
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
}

TEST_F(EmulatedBoard, ADeviceThatGoesAwayFailsEveryTransferAtOnce)
{
    Plug(StreamAt(1'000'000));
    const d2xx::Handle a = Open(0);
    const d2xx::Handle b = Open(1);
    ASSERT_EQ(library->setTimeouts(b, 100, 100), status::ok);
    chip->unplug();
    const int64_t start = clock.nowMicros();
    uint8_t buffer[1316];
    uint32_t n = 0;
    EXPECT_EQ(library->queueStatus(b, n), status::ioError);
    EXPECT_EQ(library->read(b, buffer, 1316, n), status::ioError);
    EXPECT_EQ(library->purge(b, d2xx::purgeRx), status::ioError);
    EXPECT_EQ(library->write(a, buffer, 3, n), status::ioError);
    EXPECT_EQ(library->setLatencyTimer(a, 1), status::ioError);
    EXPECT_LT(Elapsed(start), 10'000); // no call waits for a device that cannot answer
    EXPECT_EQ(library->close(a), status::ok);
    EXPECT_EQ(library->close(b), status::ok);
    uint32_t count = 9;
    ASSERT_EQ(library->deviceCount(count), status::ok);
    EXPECT_EQ(count, 0u);
}

// The stream channel's queued transfers are freed while their device handle and libusb context exist:
// when the program closes the channel, when the device went away first, and when the library ends with
// the channel still open (the program's exit). The stand-in stops the program when they are not.
TEST_F(EmulatedBoard, TransfersAreFreedBeforeTheirHandleAndContextEnd)
{
    enum class End { closed, goneThenClosed, libraryEnds };
    const std::pair<End, const char*> ends[] = {
        {End::closed, "channel B closed"},
        {End::goneThenClosed, "device gone, then channel B closed"},
        {End::libraryEnds, "the library ends with channel B open"},
    };
    for (const auto reads : {d2xx::StreamReads::asynchronous, d2xx::StreamReads::asynchronousOnCaller})
    for (const auto& [end, name] : ends) {
        SCOPED_TRACE(name);
        SCOPED_TRACE(reads == d2xx::StreamReads::asynchronous ? "event thread" : "events on the caller");
        Plug(StreamAt(1'000'000), reads);
        const d2xx::Handle a = Open(0);
        const d2xx::Handle b = Open(1);
        ASSERT_EQ(library->setTimeouts(b, 100, 100), status::ok);
        uint8_t block[1316];
        uint32_t got = 0;
        ASSERT_EQ(library->read(b, block, sizeof block, got), status::ok);
        ASSERT_EQ(got, sizeof block); // transfers were queued and came back
        if (end == End::goneThenClosed) {
            chip->unplug();
            uint32_t queued = 0;
            EXPECT_EQ(library->queueStatus(b, queued), status::ioError);
        }
        if (end != End::libraryEnds) {
            EXPECT_EQ(library->close(b), status::ok);
            EXPECT_EQ(library->close(a), status::ok);
        }
        library.reset(); // every channel's and the lister's contexts end here at the latest
        emu::EmulatedBus::instance().clear();
    }
}

// The stand-in's own check, which the test above relies on: a transfer freed, or a device unreferenced,
// after what libusb would read then has been released stops the program with the reason.
TEST_F(EmulatedBoard, TheStandInStopsAReleaseOutOfOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Plug();
    enum class Misstep { freeAfterExit, freeAfterClose, unrefAfterExit };
    const std::tuple<Misstep, const char*, const char*> cases[] = {
        {Misstep::freeAfterExit, "transfer freed after libusb_exit", "a transfer freed after its context's libusb_exit"},
        {Misstep::freeAfterClose, "transfer freed after libusb_close", "a transfer freed after its device handle was closed"},
        {Misstep::unrefAfterExit, "device unreferenced after libusb_exit", "a device unreferenced after its context's libusb_exit"},
    };
    for (const auto& [misstep, name, message] : cases) {
        SCOPED_TRACE(name);
        const auto run = [misstep = misstep] {
            libusb_context* ctx = nullptr;
            libusb_device** list = nullptr;
            libusb_device_handle* handle = nullptr;
            unsigned char buffer[512];
            libusb_transfer* transfer = libusb_alloc_transfer(0);
            if (libusb_init(&ctx) != 0 || libusb_get_device_list(ctx, &list) < 1 || libusb_open(list[0], &handle) != 0 ||
                libusb_claim_interface(handle, 0) != 0 || !transfer) {
                std::fprintf(stderr, "the device could not be opened\n");
                return;
            }
            libusb_device* device = list[0];
            libusb_free_device_list(list, 0);
            libusb_fill_bulk_transfer(transfer, handle, 0x81, buffer, sizeof buffer, [](libusb_transfer*) {}, nullptr, 0);
            if (libusb_submit_transfer(transfer) != 0) {
                std::fprintf(stderr, "the transfer could not be submitted\n");
                return;
            }
            if (misstep == Misstep::freeAfterClose)
                libusb_close(handle);
            else
                libusb_exit(ctx);
            if (misstep == Misstep::unrefAfterExit)
                libusb_unref_device(device);
            else
                libusb_free_transfer(transfer);
        };
        EXPECT_DEATH(run(), message);
    }
}
