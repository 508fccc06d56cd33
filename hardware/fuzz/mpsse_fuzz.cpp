// libFuzzer target of the MPSSE answer reader and the I2C and GPIO routines behind it, fed arbitrary bytes
// from the bridge. A stand-in driver library takes everything written and answers from the input: each
// queue status call moves a few input bytes into the receive queue; when the input is used up, the device
// is gone (the queue status fails). The input also picks the routines and their arguments. Runs in virtual
// time. Checks what must hold whatever the bridge answers: a high GPIO byte written outside the reset pulse
// keeps the reset line high and takes the lines it does not change from the last byte written, never from
// what was read; a failed register read gives 0; a failed STB6100 block read leaves the block alone.
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "hardware/i2c_master.h"
#include "hardware/mpsse_commands.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace d2xx = ondrel::d2xx;
namespace st = ondrel::d2xx::status;
namespace mpsse = ondrel::hw::mpsse;

// Stops the run, naming the check that failed.
void Check(bool condition, unsigned line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: line %u of %s\n", line, __FILE__);
    std::abort();
}

class FuzzedBridge final : public d2xx::Library {
public:
    explicit FuzzedBridge(FuzzedDataProvider& input) : input_(input) {}

    d2xx::Status deviceCount(uint32_t& count) override { return count = 2, st::ok; }
    d2xx::Status serialNumber(uint32_t, std::string& serial) override { return serial = "FZ0001A", st::ok; }
    d2xx::Status description(uint32_t, std::string& text) override { return text = "Fuzzed A", st::ok; }
    d2xx::Status createDeviceInfoList(uint32_t& count) override { return count = 2, st::ok; }
    d2xx::Status deviceInfoDetail(uint32_t, d2xx::DeviceDetail& detail) override
    {
        detail = {};
        return st::ok;
    }
    d2xx::Status open(uint32_t, d2xx::Handle& handle) override { return handle = 1, st::ok; }
    d2xx::Status close(d2xx::Handle) override { return st::ok; }

    d2xx::Status read(d2xx::Handle, uint8_t* buffer, uint32_t n, uint32_t& got) override
    {
        got = 0;
        while (got < n && !queue_.empty()) {
            buffer[got++] = queue_.front();
            queue_.pop_front();
        }
        return st::ok;
    }
    d2xx::Status write(d2xx::Handle, const uint8_t* buffer, uint32_t n, uint32_t& written) override
    {
        lastWrite.assign(buffer, buffer + n);
        if (n == 3 && buffer[0] == mpsse::SetHigh)
            highWrites.push_back(buffer[1]);
        written = n;
        return st::ok;
    }
    d2xx::Status queueStatus(d2xx::Handle, uint32_t& bytes) override
    {
        if (input_.remaining_bytes() == 0 && queue_.empty())
            return st::ioError;
        const size_t arriving = input_.ConsumeIntegralInRange<size_t>(0, 3);
        for (const uint8_t b : input_.ConsumeBytes<uint8_t>(arriving))
            queue_.push_back(b);
        bytes = static_cast<uint32_t>(queue_.size());
        return st::ok;
    }
    d2xx::Status purge(d2xx::Handle, uint32_t mask) override
    {
        if (mask & d2xx::purgeRx)
            queue_.clear();
        return st::ok;
    }
    d2xx::Status resetDevice(d2xx::Handle) override { return st::ok; }
    d2xx::Status setTimeouts(d2xx::Handle, uint32_t, uint32_t) override { return st::ok; }
    d2xx::Status stopInTask(d2xx::Handle) override { return st::ok; }
    d2xx::Status restartInTask(d2xx::Handle) override { return st::ok; }
    d2xx::Status setLatencyTimer(d2xx::Handle, uint8_t) override { return st::ok; }
    d2xx::Status setBitMode(d2xx::Handle, uint8_t, uint8_t) override { return st::ok; }
    d2xx::Status setUsbParameters(d2xx::Handle, uint32_t, uint32_t) override { return st::ok; }
    d2xx::Status driverVersion(d2xx::Handle, uint32_t& version) override { return version = 0x00021216, st::ok; }
    d2xx::Status libraryVersion(uint32_t& version) override { return version = 0x00030215, st::ok; }
    d2xx::Status eepromUserAreaSize(d2xx::Handle, uint32_t& size) override { return size = 0, st::ok; }
    d2xx::Status eepromUserAreaRead(d2xx::Handle, uint8_t*, uint32_t, uint32_t& got) override
    {
        return got = 0, st::ok;
    }

    std::vector<uint8_t> lastWrite;
    std::vector<uint8_t> highWrites; // the values of the high GPIO byte writes, in order

private:
    FuzzedDataProvider& input_;
    std::deque<uint8_t> queue_;
};

constexpr uint8_t ResetLine = 0x01;

// The high byte writes since `from` keep the reset line high; the lines outside `changed` are those of
// `shadow`.
void CheckHighWrites(const FuzzedBridge& bridge, size_t from, uint8_t shadow, uint8_t changed, uint8_t outputs)
{
    for (size_t i = from; i < bridge.highWrites.size(); ++i) {
        const uint8_t value = bridge.highWrites[i];
        Check((value & ResetLine) != 0);
        Check((value & outputs & ~changed) == (shadow & outputs & ~changed));
    }
}

void RunOne(FuzzedDataProvider& input, FuzzedBridge& bridge, ondrel::hw::I2cMaster& master)
{
    auto& engine = master.engine;
    auto& i2c = master.i2c;
    auto& gpio = master.gpio;
    const uint8_t outputs = engine.profile().highDirections;
    const auto byte = [&input] { return input.ConsumeIntegral<uint8_t>(); };
    uint8_t value = 0xA5;

    switch (input.ConsumeIntegralInRange<int>(0, 17)) {
    case 0:
        (void)engine.InitMpsseI2c();
        break;
    case 1: {
        std::lock_guard lock(engine.I2cLock);
        (void)engine.SyncMpsse();
        break;
    }
    case 2: {
        // A transaction by hand: START, address, a byte in, STOP.
        std::lock_guard lock(engine.I2cLock);
        engine.clearAnswerLost();
        engine.ClearMpsseQueue();
        if (i2c.I2cStart() && i2c.I2cWriteByteAck(byte()))
            (void)i2c.I2cReadByte(value);
        (void)i2c.I2cStop();
        (void)engine.FlushMpsseQueue();
        break;
    }
    case 3: {
        const uint16_t reg = input.ConsumeIntegral<uint16_t>();
        if (!i2c.ReadDemodRegister(0xD0, reg, value))
            Check(value == 0);
        break;
    }
    case 4:
        (void)i2c.WriteDemodRegister(0xD0, input.ConsumeIntegral<uint16_t>(), byte());
        break;
    case 5:
        (void)i2c.ReadTunerRegister(0xD0, 0xC0, byte(), value);
        break;
    case 6:
        (void)i2c.WriteTunerRegister(0xD0, 0xC0, byte(), byte());
        break;
    case 7:
        (void)i2c.ReadTunerRegisterAtD2(0xC0, byte(), value);
        break;
    case 8:
        (void)i2c.ReadTunerRegisterOpenAtD0(0xD2, 0xC0, byte(), value);
        break;
    case 9: {
        std::array<uint8_t, 12> block;
        block.fill(0x5A);
        if (!i2c.ReadStb6100Block(0xC0, block))
            for (const uint8_t b : block)
                Check(b == 0x5A);
        break;
    }
    case 10:
        (void)i2c.I2cWriteSingleByte(0x78, byte());
        break;
    case 11:
        (void)i2c.I2cWriteRegister8(0x78, 0x00, byte());
        break;
    case 12:
        (void)gpio.ReadHighGpio();
        break;
    case 13:
        (void)gpio.ReadLowGpio();
        break;
    case 14: {
        const bool led = input.ConsumeBool();
        const bool lnb = input.ConsumeBool();
        // Only the LED and LNB lines may change; the reset line is never among them.
        const uint8_t next = byte();
        const size_t from = bridge.highWrites.size();
        const uint8_t shadow = engine.HighGpioImage;
        (void)gpio.SetHighGpioBits(next, led, lnb);
        CheckHighWrites(bridge, from, shadow, static_cast<uint8_t>((led ? 0x60 : 0) | (lnb ? 0x90 : 0)), outputs);
        break;
    }
    case 15: {
        const size_t from = bridge.highWrites.size();
        const uint8_t shadow = engine.HighGpioImage;
        (void)gpio.WriteTsLeds(input.ConsumeBool(), input.ConsumeBool());
        CheckHighWrites(bridge, from, shadow, 0x60, outputs);
        break;
    }
    case 16:
        (void)gpio.SetLowGpioHighNibble(byte());
        break;
    case 17: {
        // The one write that takes the reset line low, then the profile's idle byte.
        const size_t from = bridge.highWrites.size();
        (void)gpio.PulseFrontEndReset();
        Check(bridge.highWrites.size() == from + 2);
        Check((bridge.highWrites[from] & ResetLine) == 0);
        Check(bridge.highWrites[from + 1] == engine.profile().highIdle);
        break;
    }
    }
    Check((engine.HighGpioImage & ResetLine) != 0);
    Check(engine.queueLength() <= ondrel::hw::MpsseEngine::QueueCapacity);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ondrel::VirtualClock clock;
    ondrel::ScopedClock scoped(clock);
    FuzzedDataProvider input(data, size);
    FuzzedBridge bridge(input);
    ondrel::hw::BridgeDevices devices(bridge, [](const std::string&) {}, [](const std::string&) {});
    devices.ShowDeviceErrors = false;
    ondrel::hw::I2cMaster master(devices, [](const std::string&) {});
    master.engine.I2cClockDivisor = 149;
    if (devices.OpenDeviceA(0) != st::ok)
        return 0;
    devices.DeviceOpenA = true;
    // At most a few dozen routines per input: each one polls until the input runs out.
    for (int i = 0; i < 64 && input.remaining_bytes() > 0; ++i)
        RunOne(input, bridge, master);
    return 0;
}
