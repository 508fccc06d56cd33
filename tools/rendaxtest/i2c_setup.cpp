/*
 * Starts the master and aux MPSSE I2C channels and enables the controls that each can serve. On
 * the master side the engine comes up first, then the GPIO lines and the EEPROM size feed
 * ClassifyBoard, and the resulting class decides which controls are offered. A failed engine
 * start, unreadable lines or a fatal class each end the handler early, so MasterStarted can be
 * true while MasterReady was not set by this run. The aux side needs no board class and enables
 * its controls directly.
 */
#include "i2c_setup.h"

#include "board_class.h"

#include "hardware/clock.h"
#include "widgets/image_led.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>

namespace ondrel::rendaxtest {

namespace {
constexpr int64_t settleMicros = 30'000;

void SetEnabled(std::initializer_list<QWidget*> controls, bool on)
{
    for (QWidget* w : controls)
        w->setEnabled(on);
}
} // namespace

// A queue that is not empty, or whose status cannot be read, is only logged; the start-up goes on
// either way.
void I2cSetup::ReportStarted(const char* okLine, d2xx::Status queueStatus, uint32_t queueBytes, const char* doneLine)
{
    io_.memo(okLine);
    io_.memo(queueStatus == d2xx::status::ok && queueBytes == 0 ? "OK MPSSE is empty" : "ERROR _ MPSSE should be empty");
    currentClock().sleepMicros(settleMicros);
    io_.memo(doneLine);
    io_.memo(Rule('*', 62));
}

void I2cSetup::InitNIM_I2CBtnClick()
{
    io_.memo("****************** NIM I2C controler INIT  *******************");
    hw::MpsseEngine& engine = i2c_.master.engine;
    // Has to be set before the engine is initialised, since the set-up uses it.
    engine.I2cClockDivisor = MasterI2cClockDivisor;
    if (!engine.InitMpsseI2c()) {
        io_.memo("NIM_I2C controler INIT NOT OK");
        return;
    }
    state_.MasterStarted = true;
    // Called in a statement of its own: C++ does not fix the order in which arguments are
    // evaluated, so inside the next call QueueBytesA might be read before it is refreshed.
    const d2xx::Status queue = devices_.GetQueueStatusA();
    ReportStarted("NIM_I2C controler INIT OK", queue, devices_.QueueBytesA, "Init MPSSE NIM I2C done!");

    const std::optional<uint8_t> high = i2c_.master.gpio.ReadHighGpio();
    // Cleared before the check so that a repeated init that cannot read the lines does not keep
    // the class of an earlier run.
    state_.Board = {};
    if (!high) {
        // The edition bits cannot be told: no class, no controls.
        io_.memo("Cannot read the GPIO lines of the NIM I2C channel: board not classified");
        return;
    }
    // When the query fails, UserAreaSize keeps its former value and the classification works with
    // that.
    if (devices_.GetEepromUserAreaSize() == d2xx::status::ok)
        state_.UserAreaSize = devices_.EepromUserAreaCount;

    const BoardClassResult result = ClassifyBoard(state_.DescriptionA, *high, state_.UserAreaSize);
    state_.Board = result.board;
    if (result.hardwareType)
        c_.HardwareType->SetItemIndex(*result.hardwareType);
    if (!result.fatal.empty()) {
        // The class and the hardware item are already stored here, but the controls stay as they
        // were and MasterReady is not set.
        exit_.FatalStop(result.fatal);
        return;
    }
    EnableClassControls();
    c_.LedNIM_I2C->SetTag(1);
    state_.MasterReady = true;
    if (state_.Board.BoardPro2) {
        lines_.TestLedTS1TS2();
        lines_.setVoltageLNB_2Click();
        lines_.setVoltageLNB_1Click();
    }
    // Kind 0 means no module known: the NIM test has to identify it again after each init.
    state_.NimKind = 0;
}

// Controls that depend on the class are switched off as well as on, so an init with another board
// withdraws what it lacks. A V2 board gets displays and stream LEDs but no LNB controls; a Pro2
// gets all three groups.
void I2cSetup::EnableClassControls()
{
    const BoardClass& b = state_.Board;
    const std::initializer_list<QWidget*> masterDisplays = {
        c_.TestDigoleMasterBtn, c_.TestDigole26MasterBtn, c_.WritePicture24Btn, c_.WritePicture26Btn,
        c_.WriteConstellBtn,    c_.TestOled1masterBtn,    c_.TestOLED2MasterBtn};
    const std::initializer_list<QWidget*> lnb = {c_.ReadLNBstateBtn, c_.RgLNB_2, c_.RgLNB_1};
    SetEnabled({c_.TestNIMBtn, c_.ReadTSledStateBtn, c_.Read_Master_highIO_Btn, c_.Read_Master_lowIO_Btn}, true);
    // Displays and stream LEDs on the Pro2 and V2 boards; the second LNB supply on the Pro2 only.
    const bool displays = b.BoardPro2 || b.BoardV2 || b.BoardV2Plus;
    SetEnabled(masterDisplays, displays);
    SetEnabled({c_.CBoxLedTS1, c_.CBoxLedTS2}, displays);
    SetEnabled(lnb, b.BoardPro2);
}

void I2cSetup::InitExt_I2CBtnClick()
{
    io_.memo("**************** External I2C controler INIT  ****************");
    i2c_.aux.engine.I2cClockDivisor = AuxI2cClockDivisor;
    if (!i2c_.InitMpsseI2cAux()) {
        io_.memo("Ext_I2C controler INIT NOT OK");
        return;
    }
    const d2xx::Status queue = devices_.GetQueueStatusC();
    ReportStarted("Ext_I2C controler INIT OK", queue, devices_.QueueBytesC, "Init MPSSE external I2C done!");
    SetEnabled({c_.TestLCD8574ABtn, c_.TestLCD8574Btn, c_.TestOLED1AuxBtn, c_.TestOLED2AuxBtn, c_.TestDigoleAuxBtn},
               true);
    c_.LedExt_I2C->SetTag(1);
    SetEnabled({c_.Read_Aux_HighIO_Btn, c_.Read_Aux_LowIO_Btn}, true);
    // The result of the GPIO call that follows is dropped, so the channel counts as started
    // whatever it gives.
    for (QCheckBox* box : c_.CBoxLed)
        box->setEnabled(true);
    (void)i2c_.SetHighGpioAux();
}

// Resets the count and its text only; the error lamp keeps its last state until the next link
// test.
void I2cSetup::ClearErrBtnClick()
{
    state_.I2cErrorCount = 0;
    c_.NbI2CerrorsTxt->setText("0");
}

} // namespace ondrel::rendaxtest
