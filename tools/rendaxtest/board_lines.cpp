/*
 * Turns the window's radio groups and check boxes into GPIO and demodulator register writes, and
 * turns GPIO bytes read back into log lines. The results of the GPIO writes are dropped, so the
 * two voltage handlers run the read handlers afterwards and the log shows what the chip reports.
 * Those reads also select the board type in the window. A failed read logs one line and ends its
 * handler.
 */
#include "board_lines.h"

#include "hardware/gpio.h"
#include "widgets/radio_group.h"

#include <QCheckBox>

#include <array>
#include <cstdio>

namespace ondrel::rendaxtest {

namespace {

constexpr int dots = 41;
constexpr uint8_t notProPcbBit = 0x04;
constexpr uint8_t ts1LedOffBit = 0x20;
constexpr uint8_t ts2LedOffBit = 0x40;
// The same mask means different things in the two bytes: 0x10 is "on" for LNB A in the high byte,
// but "18 V" for LNB B in the low byte.
constexpr uint8_t lnbOnBit = 0x10;
constexpr uint8_t lnb18VBit = 0x80;
constexpr uint8_t lnbBOnBit = 0x20;
constexpr uint8_t lnbB18VBit = 0x10;
// A low byte above this does not come from a Pro2 board.
constexpr uint8_t pro2LowLimit = 63;
constexpr int proItem = 6;  // "Rendax Pro  (Serit FTS4334)"
constexpr int pro2Item = 7; // "RendaxPro2 (Serit FTS4334)"
constexpr uint8_t allOutputs = 0xFF;

// By the item of the radio group: 0 V, 13 V, 18 V.
constexpr std::array<uint8_t, 3> lnbAValues{hw::Gpio::LnbOff, hw::Gpio::Lnb13V, hw::Gpio::Lnb18V};
// The requested byte of the second supply; only its upper nibble is written.
constexpr std::array<uint8_t, 3> lnbBValues{0x01, 0x21, 0x31};

// An item outside 0 to 2, such as -1 for a group with no choice, takes the first value, which is
// the 0 V one.
uint8_t ByItem(const std::array<uint8_t, 3>& values, int item)
{
    return values[item >= 0 && item < static_cast<int>(values.size()) ? static_cast<size_t>(item) : 0];
}

const char noMasterAnswer[] = "Cannot read the GPIO lines of the NIM I2C channel";
const char noAuxAnswer[] = "Cannot read the GPIO lines of the external I2C channel";

} // namespace

void BoardLines::setVoltageLNB_2Click()
{
    (void)i2c_.master.gpio.SetHighGpioBits(ByItem(lnbAValues, c_.RgLNB_2->ItemIndex()), false, true);
    // The high read goes first: it may select the Pro item, and the low read may then replace that
    // with the Pro2 item.
    Read_Master_highIO_BtnClick();
    Read_Master_LowIO_BtnClick();
}

void BoardLines::setVoltageLNB_1Click()
{
    // The upper nibble carries the on bit 0x20 and the 18 V bit 0x10: item 1 gives 0x21, so on at
    // 13 V, and item 2 gives 0x31, so on at 18 V.
    uint8_t value = ByItem(lnbBValues, c_.RgLNB_1->ItemIndex());
    (void)i2c_.SetLowGpioHighNibble(value);
    Read_Master_LowIO_BtnClick();
}

// The group numbers run against the letters: P2 belongs to tone input A and P1 to input B.
void BoardLines::Switch22kHzOnOffClickP2() { SwitchTone(ToneInput::A, c_.Rg22kHzP2->ItemIndex()); }

void BoardLines::Switch22kHzOnOffClickP1() { SwitchTone(ToneInput::B, c_.Rg22kHzP1->ItemIndex()); }

// The writes travel over the master I2C channel, so this has to run before device A is closed.
void BoardLines::TonesOff()
{
    if (c_.Rg22kHzP2->ItemIndex() == 1)
        SwitchTone(ToneInput::A, 0);
    if (c_.Rg22kHzP1->ItemIndex() == 1)
        SwitchTone(ToneInput::B, 0);
}

void BoardLines::SwitchTone(ToneInput input, int itemIndex)
{
    // The module kind decides which registers are written. Item 1 means on; any other item, -1
    // included, means off.
    const std::vector<ToneWrite> writes = ToneWrites(state_.NimKind, input, itemIndex == 1);
    hw::MpsseI2c& i2c = i2c_.master.i2c;
    // The divider first; the switch only when the chip took it.
    for (const ToneWrite& w : writes)
        if (!i2c.WriteDemodRegister(state_.DemodI2cAddress, w.reg, w.value))
            return;
}

void BoardLines::TestLedTS1TS2()
{
    (void)i2c_.master.gpio.WriteTsLeds(c_.CBoxLedTS1->isChecked(), c_.CBoxLedTS2->isChecked());
}

// The LED bits are active low: a high byte of 0x20 logs TS1 as OFF and TS2 as ON.
void BoardLines::LogLeds(uint8_t high)
{
    io_.memo(high & ts1LedOffBit ? "TS1 led is OFF" : "TS1 led is ON");
    io_.memo(high & ts2LedOffBit ? "TS2 led is OFF" : "TS2 led is ON");
}

void BoardLines::Read_Master_highIO_BtnClick()
{
    io_.memo(Rule('.', dots));
    const std::optional<uint8_t> high = i2c_.master.gpio.ReadHighGpio();
    if (!high) {
        io_.memo(noMasterAnswer);
        return;
    }
    // A clear bit 2 marks the Pro PCB, as in ClassifyBoard. It cannot tell Pro from Pro2, so the
    // Pro item stands until a low read finds a Pro2.
    if (*high & notProPcbBit) {
        io_.memo("This is not a RendaxPro pcb");
    } else {
        io_.memo("RendaxPro/Pro2 detected");
        c_.HardwareType->SetItemIndex(proItem);
    }
    LogLeds(*high);
}

void BoardLines::Read_Master_LowIO_BtnClick()
{
    uint8_t low = 0;
    if (!i2c_.ReadLowGpio(low)) {
        io_.memo(noMasterAnswer);
        return;
    }
    // A byte with bit 6 or 7 set, so 64 or more, ends the read without a log line and leaves the
    // selected board type alone.
    if (low > pro2LowLimit)
        return;
    io_.memo("RendaxPro2 detected");
    c_.HardwareType->SetItemIndex(pro2Item);
    // Which low lines sense the supplies is not known: both are reported at 0 V.
    io_.memo("LNB A detected at 0v");
    io_.memo("LNB B detected at 0v");
}

void BoardLines::ReadLNBstateBtnClick()
{
    io_.memo(Rule('.', dots));
    const std::optional<uint8_t> high = i2c_.master.gpio.ReadHighGpio();
    uint8_t low = 0;
    // Both bytes are needed before anything is reported; when the high read fails, the low one is
    // not tried.
    if (!high || !i2c_.ReadLowGpio(low)) {
        io_.memo(noMasterAnswer);
        return;
    }
    // The on bit is tested first, so the 18 V bit counts only while the supply is on: 0x90 gives
    // 18v, 0x10 gives 13v and 0x80 gives 0v.
    io_.memo(!(*high & lnbOnBit)    ? "LNB A voltage set at 0v"
             : (*high & lnb18VBit) ? "LNB A voltage set at 18v"
                                   : "LNB A voltage set at 13v");
    io_.memo(!(low & lnbBOnBit)    ? "LNB B voltage set at 0v"
             : (low & lnbB18VBit) ? "LNB B voltage set at 18v"
                                  : "LNB B voltage set at 13v");
}

void BoardLines::ReadTSledStateBtnClick()
{
    io_.memo(Rule('.', dots));
    const std::optional<uint8_t> high = i2c_.master.gpio.ReadHighGpio();
    if (!high) {
        io_.memo(noMasterAnswer);
        return;
    }
    LogLeds(*high);
}

void BoardLines::setAC_external()
{
    // Box k sets bit k, so led1 and led3 alone give 0x05. All eight lines are driven as outputs,
    // and an unchecked box writes a 0.
    uint8_t leds = 0;
    for (size_t k = 0; k < c_.CBoxLed.size(); ++k)
        if (c_.CBoxLed[k]->isChecked())
            leds |= static_cast<uint8_t>(1u << k);
    (void)i2c_.aux.gpio.SetHighGpio(leds, allOutputs);
}

void BoardLines::Read_Aux_HighIO_BtnClick()
{
    uint8_t high = 0;
    if (!i2c_.ReadHighGpioAux(high)) {
        io_.memo(noAuxAnswer);
        return;
    }
    io_.memo("valeur lue dans GPIOaux High :$" + Hex(high) + " ");
}

void BoardLines::GetAD_external()
{
    uint8_t low = 0;
    if (!i2c_.ReadLowGpioAux(low)) {
        io_.memo(noAuxAnswer);
        return;
    }
    // Only the upper four lines are shown, bit 7 first: 0xA0 prints "1 0 1 0".
    char line[40];
    std::snprintf(line, sizeof line, "GPIOaux low value:%d %d %d %d ", (low >> 7) & 1, (low >> 6) & 1, (low >> 5) & 1,
                  (low >> 4) & 1);
    io_.memo(line);
}

} // namespace ondrel::rendaxtest
