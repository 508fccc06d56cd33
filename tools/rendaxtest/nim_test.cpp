/*
 * Runs the whole NIM test: reset, demodulator search, board line, module test, then the window's
 * settings again. FindDemodulator passes its result on through state_.NimKind and
 * state_.DemodI2cAddress; the first selects the module test, the second is where the link test and
 * most tuner transfers go. Each module test starts with LinkTestPassed, which also runs the
 * demodulator's initial sequence, and only then writes the tuner's defaults and reads the tuner
 * back. A failed tuner write does not prevent the reading.
 */
#include "nim_test.h"

#include "nim_tables.h"

#include "hardware/clock.h"
#include "hardware/tuners/tuner_bus.h"
#include "widgets/image_led.h"
#include "widgets/radio_group.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include <array>
#include <initializer_list>
#include <string>

namespace ondrel::rendaxtest {

namespace {
constexpr uint8_t stv6120Demod = 0xD2;
constexpr char linkFailed[] = "error in NIM choice(Sharp/ Serit / Eardatek)? or I2C link to NIM not working";
constexpr char seritProLinkFailed[] =
    "error in NIM choice(Sharp/ Serit / Eardatek / Serit Pro)? or I2C link to NIM not working";
} // namespace

// Looks for the first address that takes the repeater-off write and pulses the reset only then; if
// none answers, the reset line is not touched and the result is false.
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
    // The 100 ms wait after the pulse happens even if the pulse failed, and its own result is
    // dropped: only the pulse decides what is returned.
    const bool reset = i2c_.master.gpio.PulseFrontEndReset();
    (void)WaitMicroseconds(100'000);
    return reset;
}

void NimTest::TestNIMBtnClick()
{
    // 1.
    io_.memo(Rule('$', 62));
    io_.memo(std::string(26, ' ') + "NIM  Test" + std::string(27, ' '));
    io_.memo(Rule('$', 62));
    // Cleared so that a search that finds nothing reports "No NIM detected" instead of the module
    // of the previous run. DemodI2cAddress is not cleared.
    state_.NimKind = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{c_.I2CnoiseTxt, c_.I2CnoiseGauge, c_.perfectTxt, c_.horribleTxt,
                                                      c_.writeTimeTxt, c_.ReadTimeTxt, c_.LNAsuccessLED})
        w->setVisible(false);
    // repaint() draws at once, whereas update() would wait for the event loop, which this handler
    // is holding up.
    c_.Panel1->repaint();

    // 2 and 3.
    if (FT2232H_ResetSTV0910())
        io_.memo(" Reset Demod");
    // The search runs even when the reset failed; the only sign of that is the absent "Reset
    // Demod" line.
    io_.memo("Trying to get the Demodulator serial number");
    FindDemodulator();

    // 4 and 5.
    const BoardLine board = BoardLineOf(state_.NimKind, state_.Board, state_.DescriptionA);
    // Leaves before any module test, so neither the window's settings nor the closing banner
    // follow.
    if (board.incompatible) {
        io_.fatalStop("Hardware incompatible , we quit!");
        return;
    }
    if (!board.log.empty())
        io_.memo(board.log);
    if (board.name)
        c_.NimNameTxt->setText(QString::fromStdString(*board.name));
    if (board.hardwareType)
        c_.HardwareType->SetItemIndex(*board.hardwareType);
    io_.memo(Rule(':', 62));
    io_.memo(board.line);
    io_.memo(Rule(':', 62));

    // 6.
    switch (state_.NimKind) {
    case 0:
        io_.memo("ERROR: impossible to read a correct value from Demod chip");
        break;
    case 1:
        TestSharpBtnClick();
        break;
    case 2:
        TestSeritBtnClick();
        break;
    case 3:
        TestEardaBtnClick();
        break;
    // Kind 6 needs no case: the search gives 5, and detectLNA changes it to 6 only later, inside
    // this handler.
    case 5:
        TestSeritProBtnClick();
        break;
    case 7:
        TestFTS4339BtnClick();
        break;
    default:
        break;
    }

    // 7. The window's settings on the board as it is now.
    if (state_.Board.BoardPro2) {
        // These settings are applied whatever the module test gave, even when no module was found.
        lines_.setVoltageLNB_2Click();
        lines_.setVoltageLNB_1Click();
        lines_.Switch22kHzOnOffClickP1();
        lines_.Switch22kHzOnOffClickP2();
        lines_.TestLedTS1TS2();
    } else {
        lines_.Switch22kHzOnOffClickP2();
    }

    // 8.
    io_.memo(Rule('$', 62));
    io_.memo(std::string(29, ' ') + "END  Test NIM" + std::string(20, ' '));
    io_.memo(Rule('$', 62));
}

void NimTest::FindDemodulator()
{
    // Every address is asked; a later answer overrides an earlier one.
    for (const uint8_t address : DemodProbeOrder) {
        uint8_t identity = 0;
        // No answer simply means no demodulator at this address, so it is neither logged nor
        // counted as an error.
        if (!i2c_.master.i2c.ReadDemodRegister(address, IdentityRegister, identity))
            continue;
        io_.memo("Demodulator Address = $" + Hex(address));
        io_.memo("we get the value = " + std::to_string(identity));
        const std::optional<DemodIdentity> known = IdentifyDemodulator(address, identity);
        if (!known) {
            // An unknown chip is not taken: the link test and the sequence go to the one found before.
            io_.memo("ERROR : Unknown Demodulator");
            continue;
        }
        // With known chips at 0xD0 and 0xD2, the probe order makes the one at 0xD2 the final
        // result. Address and kind are stored together, so they belong to the same chip.
        state_.DemodI2cAddress = address;
        io_.memo(known->chipLine);
        io_.memo(known->moduleLine);
        state_.NimKind = known->nimKind;
    }
}

bool NimTest::LinkTestPassed(bool seritPro)
{
    if (link_.TestDemod())
        return true;
    io_.memo("ERROR: Demodulator not found !");
    io_.memo(seritPro ? seritProLinkFailed : linkFailed);
    // Has to come after TestDemod, whose ShowResult has just put the 9999999 of a missing link
    // into the same label.
    c_.NbI2CerrorsTxt->setText("????????");
    return false;
}

// Reads registers 0 to `last` inclusive, so 7 means eight of them, and stops at the first failure.
// Text is appended to `values`, which the caller passes in empty; after a failure it holds only
// the registers read so far.
bool NimTest::ReadTunerRegisters(hw::TunerRead form, int last, std::string& values)
{
    const hw::TunerBus bus{i2c_.master.i2c, state_.DemodI2cAddress};
    for (int reg = 0; reg <= last; ++reg) {
        uint8_t value = 0;
        if (!hw::ReadTuner(bus, form, FrontEndInits::TunerAddress, static_cast<uint8_t>(reg), value))
            return false;
        values += "$" + Hex(value) + " ";
    }
    return true;
}

void NimTest::TestSharpBtnClick()
{
    if (!LinkTestPassed(false))
        return;
    (void)inits_.InitSTV6110BtnClick();
    io_.memo("Reading values in STV6110 registers");
    std::string values;
    // The tuner is read through 0xD0, the same fixed address InitSTV6110BtnClick writes through.
    // The values are collected but not logged.
    const bool read = ReadTunerRegisters(hw::TunerRead::OpenAtD0, 7, values);
    io_.memo(read ? "Reading STV6110 is OK" : "Problem Reading STV6110");
}

void NimTest::TestSeritBtnClick()
{
    if (!LinkTestPassed(false))
        return;
    (void)inits_.InitSTV6111BtnClick();
    io_.memo("Reading values in STV6111 registers");
    std::string values;
    const bool read = ReadTunerRegisters(hw::TunerRead::ViaDemod, 10, values);
    io_.memo(read ? "values found in STV6111 : " + values : "Problem Reading STV6111");
}

void NimTest::TestEardaBtnClick()
{
    if (!LinkTestPassed(false))
        return;
    (void)inits_.InitSTB6100BtnClick();
    io_.memo("Reading ZeroTuner Eardatek setup");
    // This tuner is read as one 12-byte block instead of register by register; only the transfer
    // is judged, not the bytes.
    std::array<uint8_t, 12> block{};
    io_.memo(i2c_.master.i2c.ReadStb6100Block(FrontEndInits::TunerAddress, block) ? "Reading OK" : "Reading failure!!!!");
}

void NimTest::TestSeritProBtnClick()
{
    // Set before the link test so that it talks to the same demodulator that the STV6120 writes
    // and reads go through, even if the state held another address.
    state_.DemodI2cAddress = stv6120Demod;
    if (LinkTestPassed(true)) {
        (void)inits_.InitSTV6120BtnClick();
        io_.memo("Reading values in STV6120 registers");
        std::string values;
        const bool read = ReadTunerRegisters(hw::TunerRead::ViaD2, 24, values);
        io_.memo(read ? "Reading STV6120 is OK" : "Problem Reading STV6120");
    }
    io_.memo("Demodulator Address = $" + Hex(state_.DemodI2cAddress));
}

void NimTest::TestFTS4339BtnClick()
{
    // The address is not forced here: it is the one the search stored, 0xD6 for this module, and
    // the STV6111 defaults are written through it.
    if (LinkTestPassed(true)) {
        (void)inits_.InitSTV6111BtnClick();
        io_.memo("Reading values in STV6111_A registers");
        // Read back behind the demodulator the tuner was written through (the module's own, at 0xD6).
        std::string values;
        const bool read = ReadTunerRegisters(hw::TunerRead::ViaDemod, 10, values);
        io_.memo(read ? "values found in STV6111_A : " + values : "Problem Reading STV6111_A");
    }
    io_.memo("Demodulator Address = $" + Hex(state_.DemodI2cAddress));
}

} // namespace ondrel::rendaxtest
