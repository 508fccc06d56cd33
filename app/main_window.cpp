#include "main_window.h"

#include "command_line.h"

#include "hardware/i2c_master.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace ondrel::app {

namespace {

QFrame* makePanel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(x, y, w, h);
    return panel;
}

void setColour(QWidget* w, QColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

MainWindow::MainWindow(hw::BridgeDevices& devices, std::vector<std::string> parameters, MessageFunction message)
    : devices_(devices),
      i2cMaster_(std::make_unique<hw::I2cMaster>(devices, [this](const std::string& text) { ShowMessage(text); })),
      parameters_(std::move(parameters)), message_(std::move(message))
{
    setObjectName("frmMain");
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildPanels();
    io_.memo = [this](const std::string& line) { Memo1Add(line); };
    io_.message = [this](const std::string& text) { ShowMessage(text); };
    io_.repaint = [this]() {
        if (Memo1)
            Memo1->repaint();
    };
}

MainWindow::~MainWindow() { FormDestroy(); }

void MainWindow::buildPanels()
{
    auto* client = new QWidget(this);
    setCentralWidget(client);
    PanelCommandesTuner = makePanel(client, "PanelCommandesTuner", 0, 0, 220, 530);
    PanelReglages = makePanel(client, "PanelReglages", 220, 0, 600, 530);
    CadreEcran = makePanel(client, "CadreEcran", 220, 0, 600, 530);
    pnlVideo = new QWidget(CadreEcran);
    pnlVideo->setObjectName("pnlVideo");
    pnlVideo->setGeometry(0, 0, 600, 530);
    PanelDecodage = makePanel(client, "PanelDecodage", 820, 0, 230, 530);
    PanelInstruments = makePanel(client, "PanelInstruments", 0, 530, 950, 190);
    PanelQuit = makePanel(client, "PanelQuit", 950, 530, 100, 190);
    ExtraPanel = makePanel(client, "ExtraPanel", 600, 330, 220, 200);
    OscarPanel = makePanel(client, "OscarPanel", 240, 40, 400, 300);
    LicensePanel = makePanel(client, "LicensePanel", 240, 40, 500, 400);
    PanelDebug = makePanel(client, "PanelDebug", 0, 0, 10, 10);
    DVB_S2_Panel = makePanel(client, "DVB_S2_Panel", 0, 0, 10, 10);
    STV0910Panel = makePanel(client, "STV0910Panel", 0, 0, 10, 10);
    for (QFrame* hidden : {PanelReglages, ExtraPanel, OscarPanel, LicensePanel, PanelDebug, DVB_S2_Panel, STV0910Panel})
        hidden->hide();

    PanelMemo1 = makePanel(client, "PanelMemo1", 230, 10, 580, 510);
    Memo1 = new QPlainTextEdit(PanelMemo1);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(10000);
    Memo1->setFont(QFont("Monospace", 8));
    auto* layout = new QVBoxLayout(PanelMemo1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Memo1);

    setColour(this, QColor(236, 233, 216));
    setColour(PanelMemo1, QColor(0, 255, 255));
    setColour(pnlVideo, QColor(160, 160, 164));
    for (QWidget* w : {static_cast<QWidget*>(PanelReglages), static_cast<QWidget*>(PanelDecodage),
                       static_cast<QWidget*>(PanelInstruments), static_cast<QWidget*>(ExtraPanel)})
        setColour(w, QColor(236, 233, 216));
    setColour(PanelCommandesTuner, QColor(0, 255, 255));
}

void MainWindow::Memo1Add(const std::string& line)
{
    if (Memo1)
        Memo1->appendPlainText(QString::fromStdString(line));
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> MainWindow::memoLines() const
{
    std::vector<std::string> lines;
    const QStringList all = Memo1->toPlainText().split('\n');
    for (const QString& l : all)
        lines.push_back(l.toStdString());
    if (!lines.empty() && lines.back().empty() && Memo1->toPlainText().isEmpty())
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
    QMessageBox::information(isVisible() ? this : nullptr, QStringLiteral("ondrel"), QString::fromStdString(text));
}

bool MainWindow::FormCreate()
{
    // 1. Configuration file name.
    const ConfigFileChoice choice = ChooseConfigFile(parameters_);
    configFileName_ = choice.fileName;
    if (choice.message)
        ShowMessage(*choice.message);

    // 2. Window placement and start values.
    move(0, 0);
    resize(PanelCommandesTuner->width() + PanelReglages->width() + PanelDecodage->width() + 16,
           PanelDecodage->height() + PanelInstruments->height() + 40);
    pictureDirectory_ = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";

    // 3. The log starts.
    Memo1->clear();
    Memo1Add(Rule('x', 70));
    state_.ChannelsClosed = true;

    // 4. Bridge bring-up.
    BridgeBringUp bringUp(devices_, state_, io_);
    BringUpOutcome outcome = bringUp.OpenChannels();
    if (outcome.result == BringUpResult::Ok)
        outcome = bringUp.StartI2c(*i2cMaster_);
    if (outcome.result == BringUpResult::LibraryMissing) {
        resize(0, 0);
        hide();
        ShowMessage(outcome.fatalMessage);
        FormDestroy();
        handlersDetached_ = true;
        exitCode_ = 1;
        return false;
    }
    if (outcome.result == BringUpResult::FatalStop) {
        FatalStop(outcome.fatalMessage);
        return false;
    }
    return true;
}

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

void MainWindow::CloseOpenedChannels()
{
    devices_.CloseDeviceAIfOpen();
    devices_.CloseDeviceBIfOpen();
    state_.ChannelsClosed = true;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!windowShown_ && !handlersDetached_)
        FormShow();
}

void MainWindow::FormShow() { windowShown_ = true; }

void MainWindow::closeEvent(QCloseEvent* event)
{
    FormDestroy();
    event->accept();
}

void MainWindow::FormDestroy()
{
    if (destroyed_ || handlersDetached_)
        return;
    destroyed_ = true;
    if (devices_.DeviceCount > 0 && !state_.ChannelsClosed) {
        devices_.PurgeRxA();
        devices_.PurgeRxB();
        devices_.PurgeTxA();
        devices_.PurgeTxB();
        devices_.CloseDeviceAIfOpen();
        devices_.CloseDeviceBIfOpen();
        state_.ChannelsClosed = true;
    }
}

} // namespace ondrel::app
