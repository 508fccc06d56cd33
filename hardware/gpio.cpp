#include "gpio.h"

#include "hardware/clock.h"
#include "hardware/mpsse_commands.h"

namespace ondrel::hw {

namespace {
constexpr uint8_t ledBits = 0x60;
constexpr uint8_t lnbBits = 0x90;
constexpr uint8_t resetLine = 0x01;
} // namespace

std::optional<uint8_t> Gpio::ReadGpioLocked(uint8_t command)
{
    engine_.ClearMpsseQueue();
    engine_.QueueMpsseByte(command);
    // Batched, the answer is asked for at once and the read waits for it; byte by byte it comes with
    // the latency timer (1 ms): no send-immediate. The reader waits further when it has not come yet,
    // so the wait's precision does not matter.
    if (engine_.batched())
        engine_.QueueAnswerEnd();
    if (!engine_.FlushMpsseQueue())
        return std::nullopt;
    if (!engine_.batched())
        (void)WaitMicroseconds(1000);
    uint8_t value = 0;
    if (!engine_.ReadMpsseResponse(&value, 8))
        return std::nullopt;
    engine_.MpsseResponse[0] = value;
    return value;
}

std::optional<uint8_t> Gpio::ReadHighGpio()
{
    std::lock_guard lock(engine_.I2cLock);
    return ReadGpioLocked(mpsse::ReadHigh);
}

std::optional<uint8_t> Gpio::ReadLowGpio()
{
    std::lock_guard lock(engine_.I2cLock);
    return ReadGpioLocked(mpsse::ReadLow);
}

bool Gpio::SetHighGpioBits(uint8_t value, bool ledFlag, bool lnbFlag)
{
    std::lock_guard lock(engine_.I2cLock);
    const uint8_t outputs = engine_.profile().highDirections;
    // Input lines as read (they do not matter to the chip); output lines from the shadow.
    const std::optional<uint8_t> pins = ReadGpioLocked(mpsse::ReadHigh);
    uint8_t current = engine_.HighGpioImage;
    if (pins)
        current = static_cast<uint8_t>((*pins & ~outputs) | (engine_.HighGpioImage & outputs));
    const uint8_t changed = (ledFlag ? ledBits : 0) | (lnbFlag ? lnbBits : 0);
    const uint8_t next = static_cast<uint8_t>((current & ~changed) | (value & changed));
    return WriteHighLocked(next, outputs);
}

bool Gpio::SetHighGpio(uint8_t value, uint8_t directions)
{
    std::lock_guard lock(engine_.I2cLock);
    return WriteHighLocked(value, directions);
}

bool Gpio::WriteHighLocked(uint8_t value, uint8_t directions)
{
    engine_.ClearMpsseQueue();
    engine_.QueueMpsseBytes({mpsse::SetHigh, value, directions});
    const bool written = engine_.FlushMpsseQueue();
    if (written)
        engine_.HighGpioImage = value;
    // Lets the supply and the LEDs settle; the pause's precision does not matter.
    (void)WaitMicroseconds(10'000);
    return written;
}

bool Gpio::SetLowGpioHighNibble(uint8_t value)
{
    std::lock_guard lock(engine_.I2cLock);
    const uint8_t next = static_cast<uint8_t>((engine_.LowGpioImage & 0x0F) | (value & 0xF0));
    engine_.ClearMpsseQueue();
    engine_.QueueMpsseBytes({mpsse::SetLow, next, engine_.profile().lowDirections});
    engine_.LowGpioImage = next;
    const bool written = engine_.FlushMpsseQueue();
    (void)WaitMicroseconds(20'000);
    return written;
}

bool Gpio::PulseFrontEndReset()
{
    std::lock_guard lock(engine_.I2cLock);
    const MpsseProfile& p = engine_.profile();
    engine_.ClearMpsseQueue();
    engine_.QueueMpsseBytes({mpsse::SetHigh, static_cast<uint8_t>(p.highIdle & ~resetLine), p.highDirections});
    const bool held = engine_.FlushMpsseQueue();
    (void)WaitMicroseconds(10'000);
    // Released whatever happened to the first write.
    engine_.QueueMpsseBytes({mpsse::SetHigh, p.highIdle, p.highDirections});
    const bool released = engine_.FlushMpsseQueue();
    if (released)
        engine_.HighGpioImage = p.highIdle;
    return held && released;
}

bool Gpio::WriteTsLeds(bool firstOn, bool secondOn)
{
    const uint8_t value = (firstOn ? 0x00 : 0x20) | (secondOn ? 0x00 : 0x40);
    return SetHighGpioBits(value, true, false);
}

} // namespace ondrel::hw
