// The test bench's two I2C channels against a simulated board with two bridge chips: the command streams
// of the aux channel and of the bench's master, how each differs from the receiver's, the byte write on a
// closed channel, the GPIO forms of the bench, and the clearing of the second LNB supply's 18 V line.
#include "mpsse_fixture.h"

#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/bench/d2xx_unit_4devices.h"
#include "hardware/tuners/stvvglna.h"
#include "hardware/tuners/tuner_tables.h"

#include <functional>

namespace ondrel::testing {
namespace {

// Each chip appears as two consecutive entries, channel A then channel B, so index 0 opens the
// first chip's channel A and index 2 the second's. The open helpers rely on this order.
sim::Scenario TwoChips()
{
    sim::Scenario s;
    s.devices = {{"Rendax_Pro_TS2 A", "RP01A", 0, 'A'}, {"Rendax_Pro_TS2 B", "RP01B", 0, 'B'},
                 {"Rendax_Pro_TS1 A", "RP02A", 1, 'A'}, {"Rendax_Pro_TS1 B", "RP02B", 1, 'B'}};
    s.bridges.resize(2);
    s.bridges[0].gpioLowInputs = 0x48;
    s.bridges[1].gpioWiring = sim::GpioWiring::Aux;
    s.bridges[1].gpioLowInputs = 0xA8;
    for (sim::BridgeSetup& b : s.bridges)
        b.frontEnd.nimKind = 0; // bare buses: the tests attach their devices
    return s;
}

// The members are declared in dependency order: the clock is installed before the library exists,
// and the devices and the I2C object are built on references to what precedes them. Destruction
// runs in reverse, so keep this order when adding members.
class BenchBoard {
public:
    explicit BenchBoard(sim::Scenario scenario = TwoChips())
    {
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        // The lambda captures this, and both the devices and the I2C object report into the same
        // list, so a test that compares messages sees the two in the order they came.
        auto record = [this](const std::string& m) { messages.push_back(m); };
        devices = std::make_unique<hw::D2XXUnit4devices>(*library, record, record);
        // Device error texts are off by default, which leaves just the I2C object's own messages
        // in the list. The test of the device texts turns them on again.
        devices->ShowDeviceErrors = false;
        i2c = std::make_unique<hw::D2xx4I2C>(*devices, record);
    }

    sim::ChannelA& master() { return library->board().bridge(0).channelA(); }
    sim::ChannelA& aux() { return library->board().bridge(1).channelA(); }

    bool openMaster()
    {
        if (devices->OpenDeviceA(0) != d2xx::status::ok)
            return false;
        // Opening the handle and setting the open flag are separate steps here. A test that skips
        // this helper leaves the flag as constructed, which is how the closed channel case is set
        // up.
        devices->DeviceOpenA = true;
        return true;
    }
    bool openAux()
    {
        if (devices->OpenDeviceC(2) != d2xx::status::ok)
            return false;
        devices->DeviceOpenC = true;
        return true;
    }
    // Starts the channel at its divisor; the record begins after that.
    bool startMaster(uint16_t divisor = 74)
    {
        // The divisor has to be in place before the set-up, which sends it to the chip: 74 goes
        // out as 0x86 0x4A 0x00.
        i2c->master.engine.I2cClockDivisor = divisor;
        if (!openMaster() || !i2c->master.engine.InitMpsseI2c())
            return false;
        clear(master());
        return true;
    }
    bool startAux(uint16_t divisor = 149)
    {
        i2c->aux.engine.I2cClockDivisor = divisor;
        if (!openAux() || !i2c->InitMpsseI2cAux())
            return false;
        clear(aux());
        return true;
    }
    // A register file on the master channel's bus (`pointerBytes` 2: a demodulator, 1: a tuner or LNA).
    std::shared_ptr<sim::RegisterFileDevice> attachToMaster(uint8_t address, int pointerBytes)
    {
        auto device = std::make_shared<sim::RegisterFileDevice>(pointerBytes);
        master().attach(address, device);
        return device;
    }
    // Drops the recordings but not the state of the lines: right after startAux the outputs still
    // show the LEDs lit by the set-up.
    static void clear(sim::ChannelA& channel)
    {
        channel.clearTrace();
        channel.clearBusLog();
        channel.clearGpioHistory();
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::D2XXUnit4devices> devices;
    std::unique_ptr<hw::D2xx4I2C> i2c;
    std::vector<std::string> messages;
};

Bytes Triple(uint8_t image, uint8_t directions) { return {0x80, image, directions}; }

// The set-up after the synchronisation's 0xAA... 0xAB.
Bytes SetUpOf(const Bytes& trace)
{
    // Returns an empty result when no 0xAB was sent, so a failed synchronisation shows up as a
    // mismatch against the expected bytes rather than reading past the end.
    const auto firstAb = std::find(trace.begin(), trace.end(), 0xAB);
    return firstAb == trace.end() ? Bytes{} : Bytes(firstAb + 1, trace.end());
}

TEST(BenchDevices, EachOperationReportsWithItsDevicesText)
{
    BenchBoard board;
    hw::D2XXUnit4devices& d = *board.devices;
    d.ShowDeviceErrors = true;
    // Device C and D were never opened: every call on their handles fails as an invalid handle.
    const std::vector<std::pair<std::function<void()>, std::string>> calls = {
        {[&] { d.ReadDeviceC(4); }, "FT_Read C"},
        {[&] { const uint8_t b = 0xAA; d.WriteDeviceC(&b, 1); }, "FT_Write C"},
        {[&] { d.ResetDeviceC(); }, "FT_ResetDeviceC"},
        {[&] { d.ResetDeviceB(); }, "FT_ResetDeviceB"},
        {[&] { d.PurgeRxC(); }, "FT_Purge RX C"},
        {[&] { d.PurgeTxC(); }, "FT_Purge TX C"},
        {[&] { d.SetTimeoutsC(0, 1000); }, "FT_SetTimeouts C"},
        {[&] { d.GetQueueStatusC(); }, "FT_GetQueueStatus C"},
        {[&] { d.SetLatencyTimerC(1); }, "FT_SetLatencyTimer C"},
        {[&] { d.SetBitModeC(0, 2); }, "FT_SetBitMode C"},
        {[&] { d.SetUsbParametersC(64, 64); }, "FT_SetUSBParameters C"},
        {[&] { d.CloseDeviceC(); }, "FT_CloseC"},
        {[&] { d.CloseDeviceD(); }, "FT_CloseD"},
    };
    // The list is emptied before each call and compared whole, so a second message from one call
    // fails as surely as a wrong text.
    for (const auto& [call, text] : calls) {
        board.messages.clear();
        call();
        EXPECT_EQ(board.messages, (std::vector<std::string>{text + " - Invalid handle..."})) << text;
    }
    board.messages.clear();
    EXPECT_NE(d.OpenDeviceC(9), d2xx::status::ok);
    EXPECT_NE(d.OpenDeviceD(9), d2xx::status::ok);
    EXPECT_EQ(board.messages, (std::vector<std::string>{"FT_OpenC - Device not found...", "FT_OpenD - Device not found..."}));

    // A description that cannot be read shows nothing; the receiver's form does.
    board.messages.clear();
    EXPECT_NE(d.GetFTDeviceDescription(9), d2xx::status::ok);
    EXPECT_TRUE(board.messages.empty());
    // The cast selects the base class's form by static type. This works while the method is not
    // virtual; a virtual one would land in the bench's silent form again and the message below
    // would be missing.
    EXPECT_NE(static_cast<hw::BridgeDevices&>(d).GetFTDeviceDescription(9), d2xx::status::ok);
    EXPECT_EQ(board.messages, (std::vector<std::string>{"GetFTDeviceDescription - Device not found..."}));

    // Device C's handle is its own: opening it leaves device A's alone.
    ASSERT_EQ(d.OpenDeviceC(2), d2xx::status::ok);
    EXPECT_NE(d.DeviceHandleC, 0u);
    EXPECT_EQ(d.DeviceHandleA, 0u);
}

TEST(BenchI2c, AuxSetUpDrivesOnlyTheI2cLinesAndTheLowerHighLines)
{
    BenchBoard board;
    board.i2c->aux.engine.I2cClockDivisor = 149;
    ASSERT_TRUE(board.openAux());
    ASSERT_TRUE(board.i2c->InitMpsseI2cAux());

    EXPECT_EQ(SetUpOf(board.aux().trace()),
              (Bytes{0x8A, 0x97, 0x8D, 0x80, 0x13, 0x03, 0x82, 0x0F, 0x0F, 0x86, 0x95, 0x00, 0x85}))
        << hex(board.aux().trace());
    EXPECT_EQ(board.i2c->aux.engine.LowGpioImage, 0x13);
    EXPECT_EQ(board.aux().engineSettings().clockHz, 200'000u);
    EXPECT_TRUE(board.master().trace().empty()) << "the master channel is not touched";
    EXPECT_TRUE(board.messages.empty());
}

TEST(BenchI2c, AuxStartHoldsScaleWithTheDivisor)
{
    struct Case {
        uint16_t divisor;
        int high, sdaLow, bothLow;
    };
    // The holds are repeated commands, so their number sets the time each bus state lasts. At
    // divisor 74 the START is 3 + 6 + 6 = 15 triples, or 45 bytes; at 0 each state still gets one.
    for (const Case& c : {Case{0, 1, 1, 1}, Case{74, 3, 6, 6}, Case{149, 6, 11, 11}}) {
        SCOPED_TRACE(c.divisor);
        EXPECT_EQ(hw::StartHoldCounts(hw::BenchAuxProfile, c.divisor), (hw::StartHolds{c.high, c.sdaLow, c.bothLow}));
        // A fresh board for each divisor, because the divisor takes effect in the set-up and the
        // whole trace is compared.
        BenchBoard board;
        ASSERT_TRUE(board.startAux(c.divisor));
        ASSERT_TRUE(board.i2c->I2cStartAux());
        ASSERT_TRUE(board.i2c->FlushMpsseQueueAux());
        EXPECT_EQ(board.aux().trace(),
                  repeat(Triple(0x13, 0x13), c.high) + repeat(Triple(0x11, 0x13), c.sdaLow) +
                      repeat(Triple(0x10, 0x13), c.bothLow))
            << hex(board.aux().trace());
    }
    // The master channels keep their fixed holds whatever the divisor.
    EXPECT_EQ(hw::StartHoldCounts(hw::BenchMasterProfile, 149), (hw::StartHolds{4, 4, 1}));
    EXPECT_EQ(hw::StartHoldCounts(hw::ReceiverProfile, 0), (hw::StartHolds{4, 4, 1}));
}

TEST(BenchI2c, AuxStopAndByteWrite)
{
    BenchBoard board;
    ASSERT_TRUE(board.startAux());
    // A device must sit at 0x4E to acknowledge the address byte, or the write would not succeed.
    auto display = std::make_shared<sim::RegisterFileDevice>(1);
    board.aux().attach(0x4E, display);

    ASSERT_TRUE(board.i2c->I2cStartAux());
    ASSERT_TRUE(board.i2c->FlushMpsseQueueAux());
    board.aux().clearTrace();
    ASSERT_TRUE(board.i2c->I2cWriteByteAckAux(0x4E));
    // SDA released with only the clock driven while the acknowledge is read; driven again after.
    EXPECT_EQ(board.aux().trace(), (Bytes{0x11, 0x00, 0x00, 0x4E, 0x80, 0x10, 0x01, 0x27, 0x00, 0x87}))
        << hex(board.aux().trace());
    EXPECT_EQ(board.i2c->aux.engine.queueLength(), 3u); // 0x80 0x10 0x03, for the next flush
    board.aux().clearTrace();
    // The STOP empties the queue first; it ends with SCL and SDA released and line 4 still driven.
    ASSERT_TRUE(board.i2c->I2cStopAux());
    ASSERT_TRUE(board.i2c->FlushMpsseQueueAux());
    // The leftover 0x80 0x10 0x03 is absent from the front of this trace. SCL rises with SDA low
    // (0x11), then SDA rises while SCL is high (0x13), which forms the STOP.
    EXPECT_EQ(board.aux().trace(), repeat(Triple(0x11, 0x13), 4) + repeat(Triple(0x13, 0x13), 4) + Triple(0x13, 0x10))
        << hex(board.aux().trace());
}

TEST(BenchI2c, ByteWriteOnAClosedAuxChannelShowsTwoBoxesAndSendsNothing)
{
    BenchBoard board;
    EXPECT_FALSE(board.i2c->I2cWriteByteAckAux(0x4E));
    EXPECT_EQ(board.messages, (std::vector<std::string>{"pb scanoutC", "pb scanInC"}));
    EXPECT_TRUE(board.aux().trace().empty());
    // Nothing may stay queued either, or a later flush would send the stale byte once the channel
    // is open.
    EXPECT_EQ(board.i2c->aux.engine.queueLength(), 0u);
}

TEST(BenchI2c, MasterSetUpAndResetKeepTheStreamLedsLit)
{
    BenchBoard board;
    board.i2c->master.engine.I2cClockDivisor = 74;
    ASSERT_TRUE(board.openMaster());
    ASSERT_TRUE(board.i2c->master.engine.InitMpsseI2c());
    EXPECT_EQ(SetUpOf(board.master().trace()),
              (Bytes{0x8A, 0x97, 0x8D, 0x80, 0x03, 0x33, 0x82, 0x0F, 0xF1, 0x86, 0x4A, 0x00, 0x85}))
        << hex(board.master().trace());
    EXPECT_EQ(board.master().engineSettings().clockHz, 400'000u);
    sim::GpioOutputs out = board.master().outputs();
    EXPECT_TRUE(out.led1On && out.led2On);
    EXPECT_FALSE(out.lnbOn || out.frontEndReset);

    BenchBoard::clear(board.master());
    ASSERT_TRUE(board.i2c->master.gpio.PulseFrontEndReset());
    EXPECT_EQ(board.master().trace(), (Bytes{0x82, 0x0E, 0xF1, 0x82, 0x0F, 0xF1}));
    const auto history = board.master().gpioHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0].outputs.frontEndReset);
    EXPECT_FALSE(history[1].outputs.frontEndReset);
    EXPECT_TRUE(history[1].outputs.led1On && history[1].outputs.led2On);
}

TEST(BenchI2c, SecondSupplyTakesTheLowNibbleFromThePins)
{
    BenchBoard board;
    ASSERT_TRUE(board.startMaster());
    uint8_t value = 0x21; // 13 V
    ASSERT_TRUE(board.i2c->SetLowGpioHighNibble(value));
    // The pins: bus idle (lines 0 to 2 high) and input line 3 high.
    EXPECT_EQ(value, 0x2F);
    EXPECT_EQ(board.master().trace(), (Bytes{0x81, 0x80, 0x2F, 0x33})) << hex(board.master().trace());
    EXPECT_EQ(board.i2c->master.engine.LowGpioImage, 0x2F);
    EXPECT_TRUE(board.master().outputs().lnbBOn);
    EXPECT_FALSE(board.master().outputs().lnbB18V);
}

TEST(BenchI2c, GpioReadsFailWithoutAnAnswerAndNothingIsWritten)
{
    BenchBoard board;
    ASSERT_TRUE(board.startMaster());
    ASSERT_TRUE(board.startAux());
    // The engines go silent after both channels have started, so the failures below come from the
    // reads and not from the set-up.
    board.master().setEngineSilent(true);
    board.aux().setEngineSilent(true);

    uint8_t value = 0x31;
    EXPECT_FALSE(board.i2c->ReadLowGpio(value));
    EXPECT_FALSE(board.i2c->SetLowGpioHighNibble(value));
    EXPECT_EQ(value, 0x31);
    EXPECT_FALSE(board.master().outputs().lnbBOn);
    const Bytes trace = board.master().trace();
    // No low-line command may go out after a failed read, since its low nibble would not come from
    // the pins. The caller's value stays 0x31 as well.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 0x80), 0) << hex(trace);
    EXPECT_FALSE(board.i2c->ReadHighGpioAux(value));
    EXPECT_FALSE(board.i2c->ReadLowGpioAux(value));
}

TEST(BenchI2c, AuxGpioDrivesTheLedsAndReadsTheInputs)
{
    BenchBoard board;
    ASSERT_TRUE(board.startAux());
    // After the set-up the lower four LEDs are lit (high lines 0 to 3 driven high).
    EXPECT_EQ(board.aux().outputs().leds, 0x0F);

    ASSERT_TRUE(board.i2c->SetHighGpioAux());
    EXPECT_EQ(board.aux().trace(), (Bytes{0x82, 0x00, 0xFF}));
    EXPECT_EQ(board.aux().outputs().leds, 0x00);
    ASSERT_TRUE(board.i2c->aux.gpio.SetHighGpio(0x04, 0xFF));
    const auto history = board.aux().gpioHistory();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().outputs.leds, 0x04);
    EXPECT_FALSE(history.back().outputs.lnbOn || history.back().outputs.frontEndReset);

    BenchBoard::clear(board.aux());
    uint8_t high = 0, low = 0;
    ASSERT_TRUE(board.i2c->ReadHighGpioAux(high));
    EXPECT_EQ(high, 0x04);
    ASSERT_TRUE(board.i2c->ReadLowGpioAux(low));
    EXPECT_EQ(low & 0xF8, 0xA8) << "lines 3 to 7 are the board's inputs";
    // Line 4 raised in the command only; only SCL and SDA driven for the read.
    EXPECT_EQ(board.aux().trace(), (Bytes{0x83, 0x80, 0x13, 0x03, 0x81}));
    EXPECT_EQ(board.i2c->aux.engine.LowGpioImage, 0x13);
}

TEST(BenchI2c, TransfersBehindTheRepeaterDropTheSecondSupplyTo13V)
{
    BenchBoard board;
    ASSERT_TRUE(board.startMaster());
    board.attachToMaster(0xD2, 2);
    auto tuner = board.attachToMaster(0xC0, 1);
    uint8_t value = 0x31; // 18 V
    ASSERT_TRUE(board.i2c->SetLowGpioHighNibble(value));
    ASSERT_TRUE(board.master().outputs().lnbB18V);

    ASSERT_TRUE(board.i2c->master.i2c.WriteTunerRegister(0xD2, 0xC0, 0x01, 0x55));

    const auto history = board.master().gpioHistory();
    // The history still holds the supply's own switch as its first entry, so the first and last
    // entries show the line before and after the transfer.
    ASSERT_GE(history.size(), 2u);
    EXPECT_TRUE(history.front().outputs.lnbB18V);
    EXPECT_FALSE(history.back().outputs.lnbB18V);
    EXPECT_TRUE(history.back().outputs.lnbBOn);
    EXPECT_EQ(tuner->reg(0x01), 0x55);

    // A plain demodulator register write leaves the line alone.
    value = 0x31;
    ASSERT_TRUE(board.i2c->SetLowGpioHighNibble(value));
    ASSERT_TRUE(board.i2c->master.i2c.WriteDemodRegister(0xD2, 0xF536, 0x5A));
    EXPECT_TRUE(board.master().outputs().lnbB18V);
}

TEST(BenchI2c, RepeaterOpenedAtD0WithB8AndLnaWritesSpacedFiveMilliseconds)
{
    BenchBoard board;
    ASSERT_TRUE(board.startMaster());
    auto demod = board.attachToMaster(0xD0, 2);
    board.attachToMaster(0xC0, 1);
    uint8_t value = 0;
    ASSERT_TRUE(board.i2c->master.i2c.ReadTunerRegisterOpenAtD0(0xD0, 0xC0, 0x02, value));
    const std::vector<std::pair<uint32_t, uint8_t>> repeater = {{0xF12A, 0xB8}, {0xF12A, 0x48}};
    // The exact list also proves the order and that the repeater is closed again: 0xB8 before the
    // tuner read, 0x48 after it.
    EXPECT_EQ(demod->writes(), repeater);

    board.attachToMaster(0xD2, 2);
    board.attachToMaster(0xC8, 1);
    const int64_t before = board.clock.nowMicros();
    ASSERT_TRUE(hw::WriteStvvglnaRegisters({board.i2c->master.i2c, 0xD2}, 0xC8, hw::StvvglnaDefaults));
    // The lower bound is 4 * 5 ms + 10 ms = 30 ms on the virtual clock, so the test measures the
    // waits without spending them. It is a minimum because other steps may advance the clock too.
    EXPECT_GE(board.clock.nowMicros() - before, 4 * 5'000 + 10'000);
}

} // namespace
} // namespace ondrel::testing
