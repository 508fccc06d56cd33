/*
 * Builds the checker's window in code and routes its buttons, volume slider and timer to the check
 * and player objects. The constructor lays out a fixed-size client area, fills a set of callbacks
 * through which those objects log, show messages or end the program, and makes the controls before
 * the objects that are handed them. Log lines and messages are copied to stderr. Destruction
 * closes the hardware first and then detaches the audio follower, while the player it calls still
 * exists.
 */
#include "frm_main.h"

#include "stream/reader/local_addresses.h"
#include "widgets/end_signals.h"
#include "widgets/image_led.h"
#include "widgets/scrolling_client.h"
#include "widgets/text_lines.h"
#include "widgets/video_panel_widget.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <cstdio>

namespace ondrel::ondrelcheck {
namespace {

// While Timer1 runs, GetVideoPos is called about ten times a second.
constexpr int TimerMs = 100;
const QSize DesignedClient(1075, 518);

QPushButton* Button(QWidget* parent, const char* name, const char* caption, QRect at, bool enabled = true)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setGeometry(at);
    b->setEnabled(enabled);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, QRect at)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    // Fixed captions pass a null name and get no object name; nothing keeps a pointer to them, and
    // their parent frees them.
    if (name)
        l->setObjectName(name);
    l->setGeometry(at);
    return l;
}

// A lamp with its caption to the right.
widgets::ImageLed* Lamp(QWidget* parent, const char* name, const char* caption, int x, int y)
{
    auto* led = new widgets::ImageLed(parent, name);
    led->setGeometry(x, y, 16, 16);
    // The caption starts 6 pixels after the 16-pixel lamp and is one pixel taller at top and
    // bottom, so both share a centre line: a lamp at y 46 spans 46 to 62, its caption 45 to 63.
    Label(parent, nullptr, caption, QRect(x + 22, y - 1, 180, 18));
    return led;
}

} // namespace

void Green(widgets::ImageLed* led)
{
    // A null lamp is ignored, so a control structure that is not filled yet does no harm here.
    if (led)
        led->SetTag(1);
}

void Red(widgets::ImageLed* led)
{
    if (led)
        led->SetTag(0);
}

QImage BuiltInQslPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(0, 40, 110));
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(255, 210, 0), 3));
    // For 160 by 96 the outline runs from 4 to 155 across and from 4 to 91 down, which leaves the
    // same margin on all four sides; the text below is then 96 / 4 = 24 pixels high.
    painter.drawRect(4, 4, width - 9, height - 9);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(height / 4);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("QSL"));
    return picture;
}

// The order of the steps matters: setup_ is initialised before master_, whose message callback
// reads it, the callbacks and controls are ready before the check objects receive them, and
// FormCreate comes last because it writes to the log memo.
TfrmMain::TfrmMain(hw::BridgeDevices& devices, CheckerSetup setup)
    : QWidget(nullptr), devices_(devices), setup_(std::move(setup)),
      master_(devices, [this](const std::string& text) { ShowMessage(text); }), demod_(master_.i2c, master_.gpio)
{
    setObjectName("frmMain");
    setWindowTitle("Check Ondrel Driver and Filters V0.4a");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 255)); // aqua
    setPalette(palette);
    setAutoFillBackground(true);
    // The designed client area; the window shows it whole where the screen has the room.
    client_ = new QWidget;
    client_->setObjectName("ClientArea");
    client_->setFixedSize(DesignedClient);
    client_->setPalette(palette);
    client_->setAutoFillBackground(true);
    widgets::ScrollOver(this, client_);
    FitToScreen();

    // These callbacks look up the controls only when called, so they can be set before
    // buildControls makes the memo.
    io_.memo = [this](const std::string& line) { MemoAdd(line); };
    io_.clearMemo = [this] { c_.mmoDriver->clear(); };
    io_.message = [this](const std::string& text) { ShowMessage(text); };
    io_.repaint = [this] { update(); };
    io_.shrinkAndHide = [this] {
        setFixedSize(0, 0);
        hide();
    };
    // Only records the request; mainFormSuppressed passes it on to whoever decides about showing
    // the window.
    io_.noMainForm = [this] { noMainForm_ = true; };
    io_.terminate = [this] {
        // The quit is queued because a direct one does nothing while no event loop runs. The
        // posted call waits for the loop, and the handler that asked for the end finishes first.
        if (setup_.terminate)
            setup_.terminate();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };

    // The destructor repeats this choice, so that the follower is taken off the same output it was
    // set on.
    widgets::AudioOut& output = setup_.audioOut ? *setup_.audioOut : widgets::ProgramAudioOut();
    zcWaveVolume1_ = new widgets::TzcWaveVolume(this, &output);
    zcWaveVolume1_->setObjectName("zcWaveVolume1");
    // The form stores full volume on both sides.
    zcWaveVolume1_->SetLeftVolume(65535);
    zcWaveVolume1_->SetRightVolume(65535);

    buildControls();
    // UsbCheck is given *frontEnd_, so the front-end check has to exist before it.
    frontEnd_ = std::make_unique<FrontEndCheck>(master_, demod_, state_, c_, io_);
    usb_ = std::make_unique<UsbCheck>(devices_, master_, *frontEnd_, state_, c_, io_);
    media_ = std::make_unique<MediaCheck>(state_, c_, io_, *zcWaveVolume1_, setup_.soundOutputs, setup_.workingFolder);
    player_ = std::make_unique<SamplePlayer>(state_, c_, io_, *zcWaveVolume1_, setup_.workingFolder);
    LocalAddressList addresses = setup_.localAddresses ? setup_.localAddresses : stream::LocalIpv4Addresses;
    // The HTTP library's global set-up is not thread-safe: done here, before any upload thread.
    web::InitHttpLibrary();
    PosterFactory posters = setup_.posters;
    if (!posters)
        posters = [] { return web::MakeHttpPoster(); };
    network_ = std::make_unique<NetworkCheck>(c_, io_, setup_.configFile, std::move(addresses), std::move(posters));
    // Lets the hardware check end playback without knowing the player. The timer stops before the
    // graph, so no further position tick is due once the graph is down.
    usb_->SetPlaybackStop([this] {
        c_.Timer1->stop();
        player_->StopGraph();
    });
    // The lambda keeps a pointer to this window, and the output may outlive it, hence the reset in
    // the destructor.
    output.SetFollower([this](double left, double right) { player_->SetGains(left, right); });
    // Wired only now because the handlers use the check objects without testing them: the
    // setValue(32768) in buildControls would otherwise emit valueChanged while player_ is still
    // null.
    wireHandlers();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Runs in the destructor's body, while the members the hardware check works with are all still
    // alive.
    FormDestroy();
    widgets::AudioOut& output = setup_.audioOut ? *setup_.audioOut : widgets::ProgramAudioOut();
    // An empty follower replaces the lambda before player_ is destroyed, so a later volume change
    // cannot reach a dead object.
    output.SetFollower({});
}

void TfrmMain::buildControls()
{
    // Every control on the client area, at its designed place; the window scrolls over it where the screen
    // is smaller.
    QWidget* p = client_;
    // The pointers in c_ own nothing: Qt deletes the controls with the client area and the timer
    // with the window.
    c_.mmoDriver = new QPlainTextEdit(p);
    c_.mmoDriver->setObjectName("mmoDriver");
    c_.mmoDriver->setReadOnly(true);
    // A line stays one line (the rules of 70 "x" too); a longer one scrolls sideways.
    c_.mmoDriver->setLineWrapMode(QPlainTextEdit::NoWrap);
    c_.mmoDriver->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c_.mmoDriver->setGeometry(8, 8, 470, 502);

    // The hardware check.
    int x = 490;
    c_.TestPCIcardBtn = Button(p, "TestPCIcardBtn", "USB Tuner", QRect(x, 8, 130, 28));
    c_.Led1 = Lamp(p, "Led1", "FTDI USB driver", x, 46);
    c_.Led2 = Lamp(p, "Led2", "I2C Channel", x, 68);
    c_.Led3 = Lamp(p, "Led3", "I2C init", x, 90);
    c_.Led4 = Lamp(p, "Led4", "Demodulator detection", x, 112);
    c_.Led5 = Lamp(p, "Led5", "Synthesizer detection", x, 134);
    Label(p, nullptr, "NIM:", QRect(x, 160, 40, 20));
    c_.NimNameTxt = Label(p, "NimNameTxt", "???????", QRect(x + 44, 160, 150, 20));
    QFont bold = c_.NimNameTxt->font();
    bold.setBold(true);
    c_.NimNameTxt->setFont(bold);

    // The media check.
    c_.TestDirectshowBtn = Button(p, "TestDirectshowBtn", "Directshow", QRect(x, 196, 130, 28));
    c_.LedAudioCard = Lamp(p, "LedAudioCard", "audio output", x, 234);
    c_.USRCled = Lamp(p, "USRCled", "usrc filter", x, 256);
    c_.DemuxLed = Lamp(p, "DemuxLed", "Mpeg2 demultiplexer", x, 278);
    c_.LavLed = Lamp(p, "LavLed", "LAV filters", x, 300);
    c_.LedQSL = Lamp(p, "LedQSL", "your QSL jpeg file", x, 322);
    c_.AudioLevelBar = new QSlider(Qt::Horizontal, p);
    c_.AudioLevelBar->setObjectName("AudioLevelBar");
    // The slider spans the same 0 to 65535 scale as the wave volume, with a tick at about every
    // tenth (65535 / 10 = 6553), and starts near the middle.
    c_.AudioLevelBar->setRange(0, 65535);
    c_.AudioLevelBar->setTickInterval(6553);
    c_.AudioLevelBar->setTickPosition(QSlider::TicksBelow);
    c_.AudioLevelBar->setValue(32768);
    c_.AudioLevelBar->setEnabled(false);
    c_.AudioLevelBar->setGeometry(x, 350, 190, 28);

    // The network check.
    c_.TestNetworkBtn = Button(p, "TestNetworkBtn", "Network", QRect(x, 400, 130, 28));
    c_.LedUDP = Lamp(p, "LedUDP", "UDP", x, 438);
    c_.LedWeb = Lamp(p, "LedWeb", "WEB", x, 460);

    // The sample players.
    x = 700;
    c_.PlayMpeg2Btn = Button(p, "PlayMpeg2Btn", "Play Mpeg2+Mpa", QRect(x, 8, 120, 28), false);
    c_.PlayH264Btn = Button(p, "PlayH264Btn", "Play H264+AAC", QRect(x, 40, 120, 28), false);
    c_.PlayH265Btn = Button(p, "PlayH265Btn", "Play H265+AC3", QRect(x, 72, 120, 28), false);
    c_.StopTSbtn = Button(p, "StopTSbtn", "Stop", QRect(x, 104, 120, 28), false);
    Label(p, nullptr, "Play TS", QRect(x + 130, 0, 56, 18)); // above the play lamps, whole
    // One table row per sample: the pointers to members name the fields of FrmMainControls that
    // receive the three lamps, so a single loop can both place and store them.
    struct Triple {
        widgets::ImageLed* FrmMainControls::*play;
        const char* playName;
        widgets::ImageLed* FrmMainControls::*audio;
        const char* audioName;
        const char* audioCaption;
        widgets::ImageLed* FrmMainControls::*video;
        const char* videoName;
        const char* videoCaption;
    };
    const Triple triples[] = {
        {&FrmMainControls::LedPlayMpeg2, "LedPlayMpeg2", &FrmMainControls::LedMpegAudio, "LedMpegAudio",
         "Mpeg audio decoder", &FrmMainControls::LedMpegVideo, "LedMpegVideo", "Mpeg2 video decoder"},
        {&FrmMainControls::LedPlayH264, "LedPlayH264", &FrmMainControls::LedAACaudio, "LedAACaudio",
         "AAC audio decoder", &FrmMainControls::LedH264video, "LedH264video", "H264 video decoder"},
        {&FrmMainControls::LedPlayH265, "LedPlayH265", &FrmMainControls::LedAC3audio, "LedAC3audio",
         "AC3 audio decoder", &FrmMainControls::LedH265video, "LedH265video", "H265 video decoder"},
    };
    // Each sample's play lamp between its audio and video lamps, whose captions take a row each.
    int y = 20;
    // In the first row the audio lamp is at y 20, the video lamp at 38 and the play lamp at 29,
    // halfway between them. The next rows start at 58 and 96.
    for (const Triple& t : triples) {
        c_.*t.play = new widgets::ImageLed(p, t.playName);
        (c_.*t.play)->setGeometry(x + 140, y + 9, 16, 16);
        c_.*t.audio = Lamp(p, t.audioName, t.audioCaption, x + 166, y);
        c_.*t.video = Lamp(p, t.videoName, t.videoCaption, x + 166, y + 18);
        y += 38;
    }
    c_.positionVideotxt = Label(p, "positionVideotxt", "0", QRect(x, 140, 60, 18));
    Label(p, nullptr, "msec", QRect(x + 64, 140, 40, 18));
    c_.durationTxt = Label(p, "durationTxt", "0", QRect(x + 120, 140, 60, 18));
    Label(p, nullptr, "msec", QRect(x + 184, 140, 40, 18));
    c_.VideoWindow1 = new widgets::VideoPanelWidget(p, "VideoWindow1", Qt::black);
    c_.VideoWindow1->setGeometry(x, 162, 360, 202);
    c_.DSTrackBar1 = new QSlider(Qt::Horizontal, p);
    c_.DSTrackBar1->setObjectName("DSTrackBar1");
    c_.DSTrackBar1->setEnabled(false);
    c_.DSTrackBar1->setGeometry(x, 368, 360, 20);
    c_.Timer1 = new QTimer(this);
    c_.Timer1->setObjectName("Timer1");
    c_.Timer1->setInterval(TimerMs);

    // The QSL picture: the user's (Image5) over the built-in one (Image7).
    Label(p, nullptr, "QSL that will be sent to your ZorvelMonitor", QRect(x, 394, 300, 18));
    // Both pictures use this rectangle; Image5 starts hidden, so the built-in one is what shows at
    // first.
    const QRect picture(x, 414, 160, 96);
    c_.Image5 = Label(p, "Image5", "", picture);
    c_.Image5->setToolTip("You can change it by your QSL, just keep same name");
    c_.Image5->hide();
    c_.Image7 = Label(p, "Image7", "", picture);
    c_.Image7->setToolTip("You can change it by your QSL, just keep same name");
    // Drawn at the label's own size, so the pixmap needs no scaling.
    c_.Image7->setPixmap(QPixmap::fromImage(BuiltInQslPicture(picture.width(), picture.height())));

    c_.btnExit = Button(p, "btnExit", "QUIT", QRect(960, 476, 100, 32));
}

void TfrmMain::wireHandlers()
{
    const auto onClick = [this](QPushButton* button, auto handler) {
        // The window is the connection's context object, so Qt drops the connection when the
        // window is destroyed.
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(c_.TestPCIcardBtn, [this] { TestUSBcard(); });
    onClick(c_.btnExit, [this] { btnExitClick(); });
    onClick(c_.TestDirectshowBtn, [this] { TestDirectshowBtnClick(); });
    onClick(c_.TestNetworkBtn, [this] { TestNetworkBtnClick(); });
    onClick(c_.PlayMpeg2Btn, [this] { LoadAndPlayMpeg2(); });
    onClick(c_.PlayH264Btn, [this] { LoadAndPlayH264(); });
    onClick(c_.PlayH265Btn, [this] { LoadAndPlayH265(); });
    onClick(c_.StopTSbtn, [this] { StopGraph(); });
    // The new value is not passed on; the player is only told that the slider moved.
    connect(c_.AudioLevelBar, &QSlider::valueChanged, this, [this] { player_->setAudioLevel(); });
    connect(c_.Timer1, &QTimer::timeout, this, [this] { GetVideoPos(); });
}

void TfrmMain::FitToScreen()
{
    setMaximumSize(DesignedClient);
    // Each dimension takes the smaller of the two sizes: with room for 1000 by 600 the window
    // becomes 1000 by 518.
    resize(DesignedClient.boundedTo(widgets::ClientRoom(this)));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing refits the window; later ones keep the size it has by then.
    if (shown_)
        return;
    shown_ = true;
    // The window's frame is known from now on (where the window system tells it).
    FitToScreen();
}

void TfrmMain::FormCreate()
{
    // Playback counts as unusable until a media check has said otherwise.
    state_.FiltersUsable = false;
    MemoAdd("Ready for tests. Press buttons");
}

void TfrmMain::MemoAdd(const std::string& line)
{
    // Needs the memo, so nothing may log before buildControls has run.
    c_.mmoDriver->appendPlainText(QString::fromStdString(line));
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> TfrmMain::memoLines() const { return widgets::TextLines(*c_.mmoDriver); }

void TfrmMain::ShowMessage(const std::string& text)
{
    // Written before any of the branches, so the text is recorded whether a handler takes it, a
    // box shows it or the ending program drops it.
    std::fprintf(stderr, "[message] %s\n", text.c_str());
    if (setup_.message) {
        setup_.message(text);
        return;
    }
    if (widgets::EndSignalled())
        return; // the program is ending: no box holds it
    // A hidden window is not used as the parent, so the box then stands on its own. The call
    // returns only when the box is closed.
    QMessageBox::information(isVisible() ? this : nullptr, QStringLiteral("ondrelcheck"), QString::fromStdString(text));
}

} // namespace ondrel::ondrelcheck
