#include "stream_controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace ondrel::app {

namespace {

// A backstop for the queued drain that every queued call asks for.
constexpr int DrainIntervalMs = 50;

} // namespace

ImageSwitch::ImageSwitch(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(name);
    resize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void ImageSwitch::SetTag(int tag)
{
    if (tag_ == tag)
        return;
    tag_ = tag;
    update();
}

void ImageSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool in = tag_ != 0;
    // Pressed in: a darker face lit from below; out: a bright face lit from above.
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, in ? QColor(178, 84, 0) : QColor(255, 200, 120));
    face.setColorAt(1, in ? QColor(255, 150, 40) : QColor(214, 110, 0));
    p.setPen(QPen(in ? QColor(90, 40, 0) : QColor(140, 70, 0), 1));
    p.setBrush(face);
    p.drawRoundedRect(r, 4, 4);
    if (in) {
        p.setPen(QPen(QColor(60, 25, 0), 1));
        p.drawLine(r.topLeft() + QPointF(3, 1.5), r.topRight() + QPointF(-3, 1.5));
    }
}

void ImageSwitch::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void ImageSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

ImageLed::ImageLed(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(name);
    resize(sizeHint());
}

void ImageLed::SetTag(int tag)
{
    if (tag_ == tag)
        return;
    tag_ = tag;
    update();
}

void ImageLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor lit = tag_ ? QColor(0, 220, 0) : QColor(220, 0, 0);
    QRadialGradient glow(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.6);
    glow.setColorAt(0, lit.lighter(170));
    glow.setColorAt(1, lit.darker(140));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(glow);
    p.drawEllipse(r);
}

StreamControls::StreamControls(hw::BridgeDevices& devices, receiver::ReceiverState& state, stream::TsAnalysis& analysis,
                               QWidget* panel, StreamWindowHooks hooks, stream::StreamOutputsOptions options)
    : UDPOnOff(new ImageSwitch(panel, "UDPOnOff")), RecordOnOffBtn(new ImageSwitch(panel, "RecordOnOffBtn")),
      LedUDP(new ImageLed(panel, "LedUDP")), LedRecord(new ImageLed(panel, "LedRecord"))
{
    stream::StreamOutputsView view;
    view.UDPOnOff = UDPOnOff;
    view.RecordOnOffBtn = RecordOnOffBtn;
    view.LedUDP = LedUDP;
    view.LedRecord = LedRecord;
    view.memo = std::move(hooks.memo);
    view.message = std::move(hooks.message);
    view.analysisTimer = std::move(hooks.analysisTimer);
    view.streamDeviceLost = std::move(hooks.streamDeviceLost);
    if (!options.settings.get)
        options.settings.get = [&state](const std::string& key) { return state.ConfigSettings.get(key); };
    if (!options.settings.set)
        options.settings.set = [&state](const std::string& key, const std::string& value) {
            state.ConfigSettings.set(key, value);
        };
    outputs_ = std::make_unique<stream::StreamOutputs>(devices, state, analysis, std::move(view), std::move(options));

    connect(UDPOnOff, &ImageSwitch::clicked, this, [this] { outputs_->UDPswitch(); });
    connect(RecordOnOffBtn, &ImageSwitch::clicked, this, [this] { outputs_->RecordOnOffBtnDblClick(); });

    // A queued call asks the event loop for a drain at once; the timer is a backstop.
    outputs_->Mailbox().SetNotify(
        [this] { QMetaObject::invokeMethod(this, &StreamControls::DrainMailbox, Qt::QueuedConnection); });
    drainTimer_.setInterval(DrainIntervalMs);
    connect(&drainTimer_, &QTimer::timeout, this, &StreamControls::DrainMailbox);
    drainTimer_.start();
}

StreamControls::~StreamControls()
{
    drainTimer_.stop();
    // The reader's last calls are served by the wait for its end, not by the event loop.
    outputs_->Mailbox().SetNotify(nullptr);
    outputs_.reset();
}

void StreamControls::DrainMailbox() { outputs_->Mailbox().Drain(); }

} // namespace ondrel::app
