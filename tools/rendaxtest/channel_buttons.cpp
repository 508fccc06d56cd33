/*
 * Opens and closes the four bridge devices and keeps the buttons and open flags in step with them.
 * An open handler asks the driver first and changes state only on success; a close handler resets
 * its state whatever the driver answers. The scan reads the open flags to decide which roles are
 * still free. Device B also has HoldsB, which the timer shares.
 */
#include "channel_buttons.h"

#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QPushButton>

#include <initializer_list>

namespace ondrel::rendaxtest {

namespace {
// Takes base class pointers so that buttons, check boxes and radio groups can go in one list.
void SetEnabled(std::initializer_list<QWidget*> controls, bool on)
{
    for (QWidget* w : controls)
        w->setEnabled(on);
}
} // namespace

void ChannelButtons::BtnOpenAClick()
{
    // The index comes from the role, so the caller must store it there before running the handler.
    if (devices_.OpenDeviceA(state_.A.DeviceIndex) != d2xx::status::ok)
        return;
    io_.memo("FT2232H  NIM_I2C is open");
    c_.NIM_I2CinitBtn->setEnabled(true);
    c_.BtnOpenA->setEnabled(false);
    c_.BtnCloseA->setEnabled(true);
    devices_.DeviceOpenA = true;
    // BtnCloseAClick does not clear MasterReady, so opening A again after an initialisation
    // enables the NIM test at once.
    if (state_.MasterReady)
        c_.TestNIMBtn->setEnabled(true);
}

void ChannelButtons::BtnOpenBClick()
{
    if (devices_.OpenDeviceB(state_.B.DeviceIndex) != d2xx::status::ok)
        return;
    io_.memo("FT2232H FIFO open for TS2");
    c_.BtnOpenB->setEnabled(false);
    c_.BtnCloseB->setEnabled(true);
    devices_.DeviceOpenB = true;
    // Tells the timer that a handle exists, which it must close before it opens B again.
    state_.HoldsB = true;
}

void ChannelButtons::BtnOpenCClick()
{
    if (devices_.OpenDeviceC(state_.C.DeviceIndex) != d2xx::status::ok)
        return;
    io_.memo("FT2232H  external I2C is open");
    c_.Ext_I2CinitBtn->setEnabled(true);
    c_.BtnOpenC->setEnabled(false);
    c_.BtnCloseC->setEnabled(true);
    devices_.DeviceOpenC = true;
}

void ChannelButtons::BtnOpenDClick()
{
    if (devices_.OpenDeviceD(state_.D.DeviceIndex) != d2xx::status::ok)
        return;
    io_.memo("FT2232H TS1 FIFO open for TS1");
    c_.BtnOpenD->setEnabled(false);
    c_.BtnCloseD->setEnabled(true);
    devices_.DeviceOpenD = true;
}

void ChannelButtons::BtnCloseAClick()
{
    (void)devices_.CloseDeviceA();
    io_.memo("FT2232H  NIM I2C is closed");
    devices_.DeviceOpenA = false;
    // Everything that works through the master channel goes dark with it. Opening A again enables
    // only the initialisation button, plus the NIM test once the master is ready.
    SetEnabled({c_.NIM_I2CinitBtn, c_.BtnCloseA, c_.TestNIMBtn, c_.Rg22kHzP1, c_.Rg22kHzP2, c_.Read_Master_highIO_Btn,
                c_.Read_Master_lowIO_Btn, c_.CBoxLedTS1, c_.CBoxLedTS2, c_.RgLNB_1, c_.RgLNB_2, c_.TestOled1masterBtn,
                c_.TestOLED2MasterBtn, c_.TestDigoleMasterBtn, c_.TestDigole26MasterBtn},
               false);
    SetEnabled({c_.BtnOpenA, c_.BtnQuit}, true);
}

void ChannelButtons::BtnCloseBClick()
{
    (void)devices_.CloseDeviceB();
    io_.memo("FT2232H FIFO closed for TS2");
    devices_.DeviceOpenB = false;
    // Without this the timer would close device B a second time before opening it again.
    state_.HoldsB = false;
    SetEnabled({c_.BtnOpenB, c_.BtnQuit}, true);
    c_.BtnCloseB->setEnabled(false);
}

void ChannelButtons::BtnCloseCClick()
{
    (void)devices_.CloseDeviceC();
    io_.memo("FT2232H  External I2C is closed");
    devices_.DeviceOpenC = false;
    // The controls of the external I2C channel cannot work without device C. BtnOpenCClick brings
    // back only the initialisation button.
    SetEnabled({c_.Ext_I2CinitBtn, c_.TestLCD8574ABtn, c_.TestLCD8574Btn, c_.TestOLED1AuxBtn, c_.TestOLED2AuxBtn,
                c_.TestDigoleAuxBtn, c_.Read_Aux_HighIO_Btn, c_.Read_Aux_LowIO_Btn, c_.BtnCloseC},
               false);
    SetEnabled({c_.BtnOpenC, c_.BtnQuit}, true);
}

void ChannelButtons::BtnCloseDClick()
{
    (void)devices_.CloseDeviceD();
    io_.memo("FT2232H FIFO closed for TS1");
    devices_.DeviceOpenD = false;
    SetEnabled({c_.BtnOpenD, c_.BtnQuit}, true);
    c_.BtnCloseD->setEnabled(false);
}

} // namespace ondrel::rendaxtest
