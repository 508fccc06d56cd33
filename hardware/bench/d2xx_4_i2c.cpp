/*
 * Builds two I2C masters over two bridge devices and reads or sets their GPIO bytes. Most of the
 * work goes to the masters' GPIO helpers; the aux low-byte read instead queues its own command
 * sequence under the engine lock. A failed read leaves the caller's value untouched.
 */
#include "d2xx_4_i2c.h"

#include "hardware/mpsse_commands.h"

#include <mutex>

namespace ondrel::hw {

namespace {
constexpr uint8_t line4 = 0x10;
constexpr uint8_t i2cLinesOnly = 0x03;

bool Store(const std::optional<uint8_t>& read, uint8_t& value)
{
    if (!read)
        return false;
    value = *read;
    return true;
}
} // namespace

D2xx4I2C::D2xx4I2C(D2XXUnit4devices& devices, std::function<void(const std::string&)> showMessage)
    : master(PortA(devices), BenchMasterProfile, showMessage), aux(devices.PortC(), BenchAuxProfile, showMessage)
{
}

bool D2xx4I2C::ReadLowGpio(uint8_t& value) { return Store(master.gpio.ReadLowGpio(), value); }

bool D2xx4I2C::SetLowGpioHighNibble(uint8_t& value)
{
    uint8_t pins = 0;
    if (!ReadLowGpio(pins))
        return false;
    {
        // The lower four bits come from the pins, not from the image.
        std::lock_guard lock(master.engine.I2cLock);
        // With image 0xA5 and pins 0x3C the image becomes 0xAC. The block ends here because the
        // GPIO call below takes the lock itself.
        master.engine.LowGpioImage = static_cast<uint8_t>((master.engine.LowGpioImage & 0xF0) | (pins & 0x0F));
    }
    value = static_cast<uint8_t>((pins & 0x0F) | (value & 0xF0));
    return master.gpio.SetLowGpioHighNibble(value);
}

bool D2xx4I2C::ReadHighGpioAux(uint8_t& value) { return Store(aux.gpio.ReadHighGpio(), value); }

bool D2xx4I2C::ReadLowGpioAux(uint8_t& value)
{
    MpsseEngine& e = aux.engine;
    std::lock_guard lock(e.I2cLock);
    e.ClearMpsseQueue();
    // Set and read go out in one flush, so the pins are sampled after the new levels and
    // directions apply.
    e.QueueMpsseBytes({mpsse::SetLow, static_cast<uint8_t>(e.LowGpioImage | line4), i2cLinesOnly, mpsse::ReadLow});
    if (!e.FlushMpsseQueue())
        return false;
    uint8_t read = 0;
    // The length is in bits: 8 fills the one byte of read.
    if (!e.ReadMpsseResponse(&read, 8))
        return false;
    e.MpsseResponse[0] = read;
    value = read;
    return true;
}

} // namespace ondrel::hw
