/*
 * Brings the USB bridge up in two stages that share devices_ and state_. OpenChannels checks the
 * driver library, walks the device list to open channel A for I2C and channel B for TS, then logs
 * the driver version. StartI2c needs channel A open: it starts the MPSSE engine, drops leftover
 * bytes and reads the board edition from the GPIO lines, using the device description kept by the
 * first stage. Failures that end the start-up come back as a BringUpOutcome; the others are only
 * logged or shown.
 */
#include "bridge_bring_up.h"

#include "hardware/clock.h"

#include <cstdio>

namespace ondrel::app {

// The Express text counts only while channel A is closed; the other three match even when it is
// open, so the caller itself must keep from opening a second device.
bool IsChannelADescription(const std::string& d, bool channelAOpen)
{
    return d == "USB <-> NIM tuner A" || d == "Rendax_Pro_TS2 A" || d == "Rendax A" ||
           (d == "Rendax-Express A" && !channelAOpen);
}

bool IsChannelBDescription(const std::string& d, bool channelBOpen)
{
    return d == "USB <-> NIM tuner B" || d == "Rendax_Pro_TS2 B" || d == "Rendax B" ||
           (d == "Rendax-Express B" && !channelBOpen);
}

bool EditionNeedsLowGpio(uint8_t high, const std::string& description)
{
    // The low byte matters only when bit 2 of the high byte is clear and the board is a Pro, the
    // one branch of DecodeBoardEdition that looks at it.
    return !(high & 0x04) && description.starts_with("Rendax_Pro");
}

// Bit 2 of the high byte picks the branch. High 0x04 with "Rendax A" sets Plus, as bit 3 is clear,
// and Plain; 0x0C sets Plain alone. With bit 2 clear, "Rendax_Pro_TS2 A" sets Pro, and Pro2 as
// well when bit 7 of the low byte is clear: 0x7F gives Pro2, 0x80 does not.
receiver::Edition DecodeBoardEdition(uint8_t high, std::optional<uint8_t> low, const std::string& description)
{
    receiver::Edition e;
    if (high & 0x04) {
        e.Plus = !(high & 0x08);
        e.Plain = description.starts_with("Rendax");
    } else if (description.starts_with("Rendax_Pro")) {
        e.Pro = true;
        e.Pro2 = low && !(*low & 0x80);
    }
    return e;
}

std::string EditionMemoLine(const receiver::Edition& e)
{
    // Flags can be set together (Pro2 with Pro, Plus with Plain), so the more specific one is
    // tested first.
    if (e.Pro2)
        return "                     RendaxPro2 detected";
    if (e.Pro)
        return "                     RendaxPro detected";
    if (e.Plus)
        return "                        Rendax+ detected";
    if (e.Plain)
        return "                        Rendax detected";
    return "                     Rendax basic detected";
}

void BridgeBringUp::OpenA()
{
    if (devices_.OpenDeviceA(state_.DeviceIndexA) == d2xx::status::ok)
        devices_.DeviceOpenA = true;
}

void BridgeBringUp::OpenB()
{
    if (devices_.OpenDeviceB(state_.DeviceIndexB) != d2xx::status::ok)
        return;
    devices_.DeviceOpenB = true;
    devices_.SetLatencyTimerB(ChannelBLatencyMs);
}

BringUpOutcome BridgeBringUp::OpenChannels()
{
    BringUpOutcome outcome = CheckLibrary();
    if (outcome.result != BringUpResult::Ok)
        return outcome;
    outcome = ChooseChannels();
    if (outcome.result != BringUpResult::Ok)
        return outcome;
    CheckDriverVersion();
    return outcome;
}

BringUpOutcome BridgeBringUp::CheckLibrary()
{
    uint32_t version = 0;
    if (devices_.GetLibraryVersion(version) != d2xx::status::ok)
        return {BringUpResult::LibraryMissing, "Driver FTDI or DLL not found"};
    io_.memo("DLL version: " + FormatVersion(version));
    io_.repaint();
    return {};
}

BringUpOutcome BridgeBringUp::ChooseChannels()
{
    io_.memo(Rule('x', 70));
    io_.memo(std::string(20, ' ') + "USB channels detection" + std::string(32, ' '));
    io_.memo(Rule('-', 70));

    devices_.GetFTDeviceCount();
    state_.I2cChannelFound = false;
    if (devices_.DeviceCount == 0) {
        io_.memo("No USB device");
        return {BringUpResult::FatalStop, "No USB device"};
    }
    devices_.ShowDeviceErrors = false;
    io_.memo("we have found " + std::to_string(devices_.DeviceCount) + " device(s)");

    std::string serialA, serialB;
    state_.FirstChannelDescription.clear();

    // Logs whether device i is one of ours; on success records its serial for the pairing.
    auto takeIfOurs = [&](uint32_t i, const std::string& description, const std::string& serial,
                          std::string& keptSerial, const char* serialLabel) {
        devices_.CreateDeviceInfoList();
        devices_.GetDeviceInfoDetail(i);
        const d2xx::Handle handle = devices_.DeviceInfo.DeviceHandle;
        // The handle, not the description, decides: zero means the device is not open in this
        // program, and then keptSerial stays as it was.
        if (handle != 0) {
            io_.memo("OK, we will use it with Handle: " + std::to_string(handle));
            // Only the first device taken sets this text, which ReadBoardEdition uses later; it is
            // channel B's when that one is listed first.
            if (state_.FirstChannelDescription.empty())
                state_.FirstChannelDescription = description;
            keptSerial = serial;
            io_.memo(serialLabel + serial);
        } else {
            io_.memo("we will not use it");
        }
    };

    for (uint32_t i = 0; i < devices_.DeviceCount; ++i) {
        io_.memo(Rule('.', 44));
        io_.memo("device " + std::to_string(i) + ":");

        // A serial that cannot be read pairs with nothing (never with the previous device's serial).
        std::string serial;
        // Both text calls answer through DeviceText, so the serial is copied before the
        // description overwrites it.
        if (devices_.GetFTDeviceSerialNo(i) == d2xx::status::ok)
            serial = devices_.DeviceText;

        if (devices_.GetFTDeviceDescription(i) != d2xx::status::ok) {
            char line[64];
            std::snprintf(line, sizeof line, "Device N° %d is not available", static_cast<int>(i + 1));
            io_.memo(line);
            continue;
        }
        const std::string description = devices_.DeviceText;
        io_.memo("device named: " + description);

        // Either channel may be listed first. While no serial is kept for B, a device is taken for
        // A on its description alone; otherwise both must belong to one chip, so that two
        // connected receivers are not mixed.
        if (IsChannelADescription(description, devices_.DeviceOpenA) &&
            (serialB.empty() || SameBridgeChip(serial, serialB))) {
            io_.memo("For I2C, we can use this device");
            if (!state_.I2cChannelFound) {
                // OpenA opens whatever DeviceIndexA names, so the index is set first and put back
                // if the open fails; a later matching device can then be tried.
                const uint32_t previous = state_.DeviceIndexA;
                state_.DeviceIndexA = i;
                OpenA();
                if (!devices_.DeviceOpenA)
                    state_.DeviceIndexA = previous;
                else
                    devices_.Loss.Name('A', description, serial);
            }
        }
        // Once A is open this also runs for the devices after it; their handle decides in
        // takeIfOurs whether serialA changes.
        if (devices_.DeviceOpenA) {
            takeIfOurs(i, description, serial, serialA, "Serial number for A: ");
            state_.I2cChannelFound = true;
        }

        if (IsChannelBDescription(description, devices_.DeviceOpenB) &&
            (serialA.empty() || SameBridgeChip(serial, serialA))) {
            io_.memo("For TS, we can use this device");
            if (!devices_.DeviceOpenB) {
                const uint32_t previous = state_.DeviceIndexB;
                state_.DeviceIndexB = i;
                OpenB();
                if (!devices_.DeviceOpenB)
                    state_.DeviceIndexB = previous;
                else
                    devices_.Loss.Name('B', description, serial);
            }
            takeIfOurs(i, description, serial, serialB, "Serial number for  B: ");
        }
        state_.ChannelsClosed = false;
    }

    // Only channel A is required: without channel B the start-up still goes on.
    if (!state_.I2cChannelFound)
        return {BringUpResult::FatalStop, "Device already used, No Handle for the device, we quit"};
    return {};
}

void BridgeBringUp::CheckDriverVersion()
{
    uint32_t version = 0;
    // A version that cannot be read is logged and judged as 0.
    if (devices_.GetDriverVersion(version) != d2xx::status::ok)
        version = 0;
    io_.memo(Rule('.', 44));
    io_.memo("USB driver version: " + FormatVersion(version));
    if (DriverTooOld(version))
        io_.message("FTDI USB driver too old!");
    io_.repaint();
}

BringUpOutcome BridgeBringUp::StartI2c(hw::I2cMaster& master)
{
    BringUpOutcome outcome = InitI2cController(master.engine);
    if (outcome.result != BringUpResult::Ok)
        return outcome;
    // The engine must be running before its queue is checked, and leftover bytes must be gone
    // before the GPIO read waits for its own answer.
    CheckMpsseQueue(master.engine);
    ReadBoardEdition(master.gpio);
    return outcome;
}

BringUpOutcome BridgeBringUp::InitI2cController(hw::MpsseEngine& engine)
{
    io_.memo(Rule('x', 70));
    io_.memo(std::string(20, ' ') + "I2C initialisation" + std::string(32, ' '));
    io_.memo(Rule('-', 70));
    engine.I2cClockDivisor = MainI2cClockDivisor;
    // The pauses let the bridge settle; an imprecise clock only makes them longer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        (void)WaitMicroseconds(200'000);
        if (engine.InitMpsseI2c()) {
            io_.memo("I2C controler INIT success");
            return {};
        }
    }
    return {BringUpResult::FatalStop, "I2C controler INIT FAILED"};
}

void BridgeBringUp::CheckMpsseQueue(hw::MpsseEngine& engine)
{
    // A queue status that cannot be read says as little about an empty engine as waiting bytes do.
    const bool empty = devices_.GetQueueStatusA() == d2xx::status::ok && devices_.QueueBytesA == 0;
    io_.memo(empty ? "OK MPSSE is empty" : "ERROR _ MPSSE should be empty");
    (void)WaitMicroseconds(30'000);
    // Whatever came meanwhile is no answer to anything the receiver asks from now on (an engine that does
    // not know a set-up command echoes it as invalid, possibly after the check above): it is dropped, so
    // that the edition read below gets its own answer. A failed purge shows there as a failed read.
    {
        // The lock covers the check and the purge together, so that no other holder of it can send
        // a command in between and lose the answer to the purge.
        const std::lock_guard lock(engine.I2cLock);
        if (devices_.GetQueueStatusA() == d2xx::status::ok && devices_.QueueBytesA > 0)
            (void)devices_.PurgeRxA();
    }
    io_.memo("Init MPSSE I2C done!");
    io_.memo(Rule('x', 70));
}

void BridgeBringUp::ReadBoardEdition(hw::Gpio& gpio)
{
    state_.BoardEdition.clear();
    // A high byte that cannot be read gives no edition flag.
    const std::optional<uint8_t> high = gpio.ReadHighGpio();
    receiver::Edition edition;
    if (high) {
        std::optional<uint8_t> low;
        if (EditionNeedsLowGpio(*high, state_.FirstChannelDescription)) {
            // If this read fails, the edition is still stored, without Pro2.
            low = gpio.ReadLowGpio();
            if (!low)
                io_.memo("Board edition: the low GPIO byte could not be read");
        }
        edition = DecodeBoardEdition(*high, low, state_.FirstChannelDescription);
    } else {
        io_.memo("Board edition unknown: the high GPIO byte could not be read");
    }
    state_.BoardEdition.store(edition);
    io_.memo(EditionMemoLine(edition));
    io_.memo(Rule('x', 70));
}

} // namespace ondrel::app
