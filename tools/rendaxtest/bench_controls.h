#pragma once
// The controls of the bench window, by their names, for the areas that read and set them. The window
// creates them all at once; the panels own them.
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ondrel::widgets {
class ImageLed;
class RadioGroup;
class TzDivider;
} // namespace ondrel::widgets

namespace ondrel::rendaxtest {

struct Form1Controls {
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr; // master side
    QFrame* Panel3 = nullptr; // aux side
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* NimNameTxt = nullptr;
    widgets::RadioGroup* HardwareType = nullptr;
    QPushButton* BtnQuit = nullptr;
    QTimer* Timer1 = nullptr;

    // Master side.
    QLabel* NbI2CerrorsTxt = nullptr;
    widgets::ImageLed* LedNIM_I2C = nullptr;
    widgets::ImageLed* I2CerrorsLed = nullptr;
    QPushButton* ClearErrBtn = nullptr;
    QPushButton* NIM_I2CinitBtn = nullptr;
    QPushButton* TestNIMBtn = nullptr;
    // The NIM test's lamp and I2C speed group (hidden until used), and its two hidden labels.
    widgets::ImageLed* LNAsuccessLED = nullptr;
    QLabel* I2CnoiseTxt = nullptr;
    QProgressBar* I2CnoiseGauge = nullptr;
    QLabel* perfectTxt = nullptr;
    QLabel* horribleTxt = nullptr;
    QLabel* writeTimeTxt = nullptr;
    QLabel* ReadTimeTxt = nullptr;
    // LNB supplies, tones, stream LEDs and GPIO reads of the master chip.
    widgets::RadioGroup* RgLNB_2 = nullptr; // "LNB A"
    widgets::RadioGroup* RgLNB_1 = nullptr; // "LNB B"
    widgets::RadioGroup* Rg22kHzP2 = nullptr; // "22kHzA"
    widgets::RadioGroup* Rg22kHzP1 = nullptr; // "22kHzB"
    QCheckBox* CBoxLedTS1 = nullptr;
    QCheckBox* CBoxLedTS2 = nullptr;
    QPushButton* ReadLNBstateBtn = nullptr;
    QPushButton* ReadTSledStateBtn = nullptr;
    QPushButton* Read_Master_highIO_Btn = nullptr; // hidden
    QPushButton* Read_Master_lowIO_Btn = nullptr;  // hidden
    // Display tests on the master channel.
    QPushButton* TestDigoleMasterBtn = nullptr;
    QPushButton* TestDigole26MasterBtn = nullptr;
    QPushButton* WritePicture24Btn = nullptr;
    QPushButton* WritePicture26Btn = nullptr;
    QPushButton* WriteConstellBtn = nullptr;
    QPushButton* TestOled1masterBtn = nullptr;
    QPushButton* TestOLED2MasterBtn = nullptr;
    widgets::TzDivider* zDivider1 = nullptr;
    widgets::TzDivider* zDivider2 = nullptr;
    // Never shown: their handlers run from the scan and the exit; Enabled records what is open.
    QPushButton* BtnOpenA = nullptr;
    QPushButton* BtnCloseA = nullptr;
    QPushButton* BtnOpenB = nullptr;
    QPushButton* BtnCloseB = nullptr;

    // Aux side.
    widgets::ImageLed* LedExt_I2C = nullptr;
    QPushButton* Ext_I2CinitBtn = nullptr;
    widgets::TzDivider* zDivider3 = nullptr;
    std::array<QCheckBox*, 8> CBoxLed{}; // "led1" to "led8"
    QPushButton* Read_Aux_HighIO_Btn = nullptr;
    QPushButton* Read_Aux_LowIO_Btn = nullptr;
    QPushButton* TestDigoleAuxBtn = nullptr;
    QPushButton* TestOLED1AuxBtn = nullptr;
    QPushButton* TestOLED2AuxBtn = nullptr;
    QPushButton* TestLCD8574ABtn = nullptr;
    QPushButton* TestLCD8574Btn = nullptr;
    QPushButton* BtnOpenC = nullptr;
    QPushButton* BtnCloseC = nullptr;
    QPushButton* BtnOpenD = nullptr;
    QPushButton* BtnCloseD = nullptr;
};

} // namespace ondrel::rendaxtest
