#include "nim_test.h"

#include "hardware/clock.h"

namespace ondrel::rendaxtest {

bool NimTest::FT2232H_ResetSTV0910()
{
    hw::MpsseI2c& i2c = i2c_.master.i2c;
    bool closed = false;
    for (uint8_t address : {0xD0, 0xD2, 0xD4, 0xD6})
        if (i2c.WriteDemodRegister(address, hw::MpsseI2c::RepeaterRegister, hw::MpsseI2c::I2cRepeaterValue)) {
            closed = true;
            break;
        }
    if (!closed)
        return false;
    io_.memo("I2C repeater OFF");
    if (!WaitMicroseconds(1'000))
        return false;
    const bool reset = i2c_.master.gpio.PulseFrontEndReset();
    (void)WaitMicroseconds(100'000);
    return reset;
}

} // namespace ondrel::rendaxtest
