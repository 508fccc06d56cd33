#pragma once
// The controls of the checker window, by their names, for the areas that read and set them.
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace ondrel::widgets {
class ImageLed;
class VideoPanelWidget;
} // namespace ondrel::widgets

namespace ondrel::ondrelcheck {

struct FrmMainControls {
    QPlainTextEdit* mmoDriver = nullptr;
    QPushButton* TestPCIcardBtn = nullptr;
    QPushButton* btnExit = nullptr;
    widgets::ImageLed* Led1 = nullptr; // "FTDI USB driver"
    widgets::ImageLed* Led2 = nullptr; // "I2C Channel"
    widgets::ImageLed* Led3 = nullptr; // "I2C init"
    widgets::ImageLed* Led4 = nullptr; // "Demodulator detection"
    widgets::ImageLed* Led5 = nullptr; // "Synthesizer detection"
    QLabel* NimNameTxt = nullptr;

    // Media and network checks.
    QPushButton* TestDirectshowBtn = nullptr;
    QPushButton* TestNetworkBtn = nullptr;
    QPushButton* PlayMpeg2Btn = nullptr;
    QPushButton* PlayH264Btn = nullptr;
    QPushButton* PlayH265Btn = nullptr;
    QPushButton* StopTSbtn = nullptr;
    QSlider* AudioLevelBar = nullptr;
    QTimer* Timer1 = nullptr;
    widgets::VideoPanelWidget* VideoWindow1 = nullptr;
    QSlider* DSTrackBar1 = nullptr;
    widgets::ImageLed* LedAudioCard = nullptr;
    widgets::ImageLed* USRCled = nullptr;
    widgets::ImageLed* DemuxLed = nullptr;
    widgets::ImageLed* LavLed = nullptr;
    widgets::ImageLed* LedQSL = nullptr;
    widgets::ImageLed* LedPlayMpeg2 = nullptr;
    widgets::ImageLed* LedMpegAudio = nullptr;
    widgets::ImageLed* LedMpegVideo = nullptr;
    widgets::ImageLed* LedPlayH264 = nullptr;
    widgets::ImageLed* LedAACaudio = nullptr;
    widgets::ImageLed* LedH264video = nullptr;
    widgets::ImageLed* LedPlayH265 = nullptr;
    widgets::ImageLed* LedAC3audio = nullptr;
    widgets::ImageLed* LedH265video = nullptr;
    QLabel* positionVideotxt = nullptr;
    QLabel* durationTxt = nullptr;
    widgets::ImageLed* LedUDP = nullptr;
    widgets::ImageLed* LedWeb = nullptr;
    QLabel* Image5 = nullptr; // the user's QSL picture
    QLabel* Image7 = nullptr; // the built-in QSL picture
};

// Lamps: green is lit (Tag 1), red is not (Tag 0).
void Green(widgets::ImageLed* led);
void Red(widgets::ImageLed* led);

} // namespace ondrel::ondrelcheck
