#include "main_window.h"

#include "areas.h"
#include "layout/layout_wiring.h"
#include "layout/window_layout.h"
#include "messages/messages_wiring.h"
#include "presets.h"
#include "programme_list_area.h"
#include "reports/reports_wiring.h"
#include "stream_controls.h"
#include "unwired_hooks.h"
#include "wiring/area_wiring.h"

#include "frontend/constellation.h"
#include "frontend/refresh_tick.h"
#include "hardware/bridge_devices.h"
#include "hardware/stop_request.h"
#include "widgets/end_signals.h"
#include "widgets/memo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace ondrel::app {

MainWindow::MainWindow(hw::BridgeDevices& devices, std::vector<std::string> parameters, MessageFunction message)
    : devices_(devices),
      areas_(std::make_unique<Areas>(devices, [this](const std::string& text) { ShowMessage(text); })),
      parameters_(std::move(parameters)), message_(std::move(message))
{
    setObjectName("frmMain");
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Areas& a = *areas_;
    panels_ = BuildPanels(*this, a);
    const Panels& p = panels_;
    // Each area's hooks are in its own wiring file; the order here is the order the areas are made and their
    // handlers connected in, which later areas rely on.
    WireFrontEnd(a, p, *this);
    WireTuningHooks(a, p, *this);
    WireMeasurements(a, p);
    WireTuningAndSearch(a);
    WireExpertPanels(a, p);
    const PresetTuningView stationTuning = WirePresets(a, p); // what a message and a memory write through
    WireStreamControls(a, p, *this);
    // The Quit button, made here so that it keeps its place in the window's focus order.
    auto* quit = new QPushButton(QStringLiteral("Quit"), p.PanelQuit);
    quit->setObjectName("BtnQuitter");
    connect(quit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    WireProgrammes(a, p, *this);
    WireDisplays(a, p, *this);
    WireReports(a, p, *this);
    WireMessages(a, p, *this, stationTuning);
    WireLayout(a, p, *this);
    // Every hook of the shared views is wired by now: one left empty would silently do nothing.
    for (const std::string& hook : UnwiredHooks(a))
        std::fprintf(stderr, "unwired hook: %s\n", hook.c_str());
}

MainWindow::~MainWindow()
{
    FormDestroy();
    // The threads that could notice a device gone have ended; the devices outlive the window.
    devices_.Loss.SetNotice({});
    areas_.reset(); // in the order the areas need (Areas' destructor)
}

receiver::ReceiverState& MainWindow::state() { return areas_->state; }

void MainWindow::ShowDeviceLoss(const std::string& line)
{
    Memo1Add(line);
    if (!devices_.Loss.AnyLost())
        return; // it answers again: the tick lights what it reads
    DarkenLampsOnLoss(*areas_);
}

void MainWindow::Memo1Add(const std::string& line)
{
    if (panels_.Memo1)
        panels_.Memo1->appendPlainText(QString::fromStdString(line));
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> MainWindow::memoLines() const
{
    std::vector<std::string> lines;
    const QStringList all = panels_.Memo1->toPlainText().split('\n');
    for (const QString& l : all)
        lines.push_back(l.toStdString());
    if (!lines.empty() && lines.back().empty() && panels_.Memo1->toPlainText().isEmpty())
        lines.clear();
    return lines;
}

void MainWindow::ShowMessage(const std::string& text)
{
    std::fprintf(stderr, "[message] %s\n", text.c_str());
    if (message_) {
        message_(text);
        return;
    }
    if (widgets::EndSignalled())
        return; // the program is ending: no box holds it
    QMessageBox::information(isVisible() ? this : nullptr, QStringLiteral("ondrel"), QString::fromStdString(text));
}



void MainWindow::ShowSplashHint(const std::string& text)
{
    FreeSplashHint();
    auto hint = std::make_unique<QLabel>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    hint->setObjectName("SplashHint");
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    hint->setText(shown);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::Window, Qt::white);
    hint->setPalette(palette);
    hint->setAutoFillBackground(true);
    QFont large = font();
    if (large.pointSizeF() > 0)
        large.setPointSizeF(large.pointSizeF() * 2);
    else
        large.setPixelSize(large.pixelSize() * 2);
    hint->setFont(large);
    // As large as the text needs, at most as wide as the window, centred on it.
    const QRect needed = hint->fontMetrics().boundingRect(QRect(0, 0, width(), 0), Qt::TextWordWrap, shown);
    hint->resize(std::min(needed.width() + 8, std::max(width(), 1)), needed.height() + 8);
    hint->move(x() + (width() - hint->width()) / 2, y() + (height() - hint->height()) / 2);
    hint->show();
    hint->repaint();
    splashHint_ = std::move(hint);
    lastHintText_ = text;
}

void MainWindow::FreeSplashHint() { splashHint_.reset(); }

void MainWindow::FatalStop(const std::string& message)
{
    resize(0, 0);
    hide();
    handlersDetached_ = true;
    // Channels opened before the stop are given back at once.
    CloseOpenedChannels();
    ShowMessage(message);
    exitCode_ = 1;
}

bool MainWindow::EndedBySignal()
{
    // A signal came while the command line's message waited (its box closed with it): start-up goes no
    // further and the program ends (status 0); nothing has been opened yet. A signal later in start-up ends
    // it at its next step, and FormCreate runs the window's clean-up (EndStartUpBySignal).
    if (!widgets::EndSignalled())
        return false;
    handlersDetached_ = true;
    exitCode_ = 0;
    return true;
}

void MainWindow::EndStartUpBySignal()
{
    // The board is driven again for the clean-up. A fatal stop before the signal was seen has closed the
    // channels already (its handlers are detached).
    hw::BeginExitSteps();
    FreeSplashHint();
    resize(0, 0);
    hide();
    FormDestroy();
    handlersDetached_ = true;
    exitCode_ = 0;
}

void MainWindow::CloseOpenedChannels()
{
    devices_.CloseDeviceAIfOpen();
    devices_.CloseDeviceBIfOpen();
    areas_->state.ChannelsClosed = true;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!windowShown_ && !handlersDetached_)
        FormShow();
}

void MainWindow::FormShow()
{
    windowShown_ = true;
    areas_->programmeList->AutoPIDbtn->setFocus();
    areas_->presets->btnConfigureSRClick(3);
    areas_->presets->btnConfigureSRClick(1);
    areas_->refreshTick->Start();
    areas_->constellation->Start();
    areas_->layout->ArmTitleBarPause();
    areas_->layout->SetAffichage();
    // The stream reader starts paused; the refresh tick resumes it at the stream lock.
    areas_->streamControls->Outputs().StartGetTSThread();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    FormDestroy();
    event->accept();
}

void MainWindow::btnExitClick()
{
    if (!CleanUp(true))
        return; // a timed wait failed: the window stays, and Quit can be pressed again
    destroyed_ = true; // the destroy handler is detached
    close();
}

void MainWindow::FormDestroy()
{
    if (destroyed_ || handlersDetached_)
        return;
    destroyed_ = true;
    CleanUp(false);
    // The application ends with its window (nothing happens when its event loop is not running).
    QCoreApplication::quit();
}

} // namespace ondrel::app
