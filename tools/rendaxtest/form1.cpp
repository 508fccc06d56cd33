/*
 * Builds the bench window, creates the objects that do the work and connects the controls to them.
 * A click or timer tick goes through wireHandlers to one of these objects; they share state_, the
 * controls in c_ and the callbacks in io_, through which log lines and messages come back to the
 * window. The constructor needs its order: callbacks, panels, working objects, handlers, then the
 * timer. The first show event runs FormShow, which checks the driver library, scans the devices
 * and sizes the window, and the destructor runs the exit.
 */
#include "form1.h"

#include "hardware/device_list_rules.h"
#include "widgets/divider.h"
#include "widgets/end_signals.h"
#include "widgets/image_led.h"
#include "widgets/text_lines.h"
#include "widgets/radio_group.h"
#include "widgets/scrolling_client.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <initializer_list>

namespace ondrel::rendaxtest {

namespace {

constexpr int designedMemoWidth = 471;
constexpr int timerMs = 100;
// The position in the list is the group's item index, so 13 V is 1 and 18 V is 2. The LNB and 22
// kHz groups start at index 0, which is 0 V or OFF.
const QStringList lnbItems = {"  0 V", "13 V", "18 V"};
const QStringList toneItems = {"OFF", "ON"};

QPushButton* Button(QWidget* parent, const char* name, const char* caption, bool enabled)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setEnabled(enabled);
    return b;
}

// The button exists and can be wired and clicked from code like the others. Because it is hidden
// explicitly, showing its parent panel does not bring it up.
QPushButton* HiddenButton(QWidget* parent, const char* name, const char* caption, bool enabled)
{
    QPushButton* b = Button(parent, name, caption, enabled);
    b->setVisible(false);
    return b;
}

// A null name is for fixed captions that no code needs to find again.
QLabel* Label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(name);
    return l;
}

// The index is set after the items it refers to. OnClick is assigned later, in wireHandlers, so
// choosing the start item here does not run a handler.
widgets::RadioGroup* Group(QWidget* parent, const char* name, const char* caption, const QStringList& items,
                           int index)
{
    auto* g = new widgets::RadioGroup(parent);
    g->setObjectName(name);
    g->SetCaption(caption);
    g->SetItems(items);
    g->SetItemIndex(index);
    return g;
}

QCheckBox* Box(QWidget* parent, const char* name, const char* caption, bool enabled)
{
    auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setEnabled(enabled);
    return b;
}

widgets::TzDivider* Divider(QWidget* parent, const char* name)
{
    auto* d = new widgets::TzDivider(parent);
    d->setObjectName(name);
    d->SetHeight(2);
    // Grows with the column's width but keeps its own height.
    d->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return d;
}

// A button of the window: where the controls keep it, its name and caption, and whether it starts enabled.
struct ButtonEntry {
    // A pointer to member, so that a table can say which control of Form1Controls the new button
    // is stored in.
    QPushButton* Form1Controls::*field;
    const char* name;
    const char* caption;
    bool enabled = false;
};

// The widgets belong to the parent they were created with; the layout only places them. The
// stretch at the end takes the spare width and keeps them together at the left.
QHBoxLayout* Row(QVBoxLayout* column, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch();
    column->addLayout(row);
    return row;
}

// A row of buttons (disabled until an initialisation enables them).
void ButtonRow(QVBoxLayout* column, QWidget* parent, Form1Controls& c, std::initializer_list<ButtonEntry> buttons)
{
    auto* row = new QHBoxLayout;
    for (const ButtonEntry& b : buttons) {
        // The dot binds tighter than .*, so this reads as c.*(b.field): the member of c that the
        // entry points to.
        c.*b.field = Button(parent, b.name, b.caption, b.enabled);
        row->addWidget(c.*b.field);
    }
    row->addStretch();
    column->addLayout(row);
}

// Buttons that are never shown.
void HiddenButtons(QWidget* parent, Form1Controls& c, std::initializer_list<ButtonEntry> buttons)
{
    // These buttons are put in no layout, so they would need a place of their own before they
    // could sensibly be shown.
    for (const ButtonEntry& b : buttons)
        c.*b.field = HiddenButton(parent, b.name, b.caption, b.enabled);
}

QFrame* Panel(QWidget* parent, const char* name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setAutoFillBackground(true);
    return p;
}

} // namespace

// i2c_ is initialised before message_, so the callback given to it, which goes through
// ShowMessage, must not run while i2c_ is still being constructed. devices is kept by reference
// and has to outlive the window.
TForm1::TForm1(hw::D2XXUnit4devices& devices, MessageFunction message, TerminateFunction terminate,
               std::filesystem::path pictureFolder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      devices_(devices), i2c_(devices, [this](const std::string& text) { ShowMessage(text); }),
      message_(std::move(message)), terminate_(std::move(terminate))
{
    setObjectName("Form1");
    setWindowTitle("Test My Rendax version 2.3 ");
    // Only a starting size; FormShow fits the window to its panel.
    resize(1067, 759);
    // These callbacks capture the window and look up its members when they are called. They can
    // therefore be set before the panels exist, but memo and enableLog must not be called until
    // buildPanels has created Memo1.
    io_.memo = [this](const std::string& line) { Memo1Add(line); };
    io_.message = [this](const std::string& text) { ShowMessage(text); };
    io_.enableLog = [this](bool on) { c_.Memo1->setEnabled(on); };
    io_.appendCaption = [this](const std::string& text) { setWindowTitle(windowTitle() + QString::fromStdString(text)); };
    io_.terminate = [this] {
        if (terminate_)
            terminate_();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // exit_ is still empty here and is only followed at the call, so fatalStop may be used once
    // the exit object below has been created.
    io_.fatalStop = [this](const std::string& text) { exit_->FatalStop(text); };
    buildPanels();

    // Each object takes references to the ones it uses, so those must be created first: inits_
    // before linkTest_, both before nimTest_, that before exit_, and exit_ before i2cSetup_. The
    // members are declared so that destruction, which runs in reverse, removes a user before what
    // it uses.
    buttons_ = std::make_unique<ChannelButtons>(devices_, state_, c_, io_);
    scan_ = std::make_unique<DeviceScan>(devices_, state_, *buttons_, io_);
    watch_ = std::make_unique<DeviceBWatch>(devices_, state_, io_);
    lines_ = std::make_unique<BoardLines>(i2c_, state_, c_, io_);
    inits_ = std::make_unique<FrontEndInits>(i2c_, state_, c_, io_);
    linkTest_ = std::make_unique<LinkTest>(i2c_, state_, c_, *inits_, io_);
    nimTest_ = std::make_unique<NimTest>(i2c_, state_, c_, *inits_, *linkTest_, *lines_, io_);
    exit_ = std::make_unique<BenchExit>(devices_, i2c_, state_, c_, *buttons_, *nimTest_, *lines_, io_);
    i2cSetup_ = std::make_unique<I2cSetup>(devices_, i2c_, state_, c_, *exit_, *lines_, io_);
    displays_ = std::make_unique<DisplayTests>(i2c_, io_);
    pictures_ = std::make_unique<PictureWriter>(i2c_, *displays_, c_, io_, std::move(pictureFolder));
    wireHandlers();
    // Started last, since a tick goes straight to watch_.
    c_.Timer1->start(timerMs);
}

// The body runs while the members and the child widgets still exist, so the exit can still log to
// Memo1 and reach the devices. After a click on Quit this is a further call of the same exit.
TForm1::~TForm1() { BtnQuitClick(); }

void TForm1::buildPanels()
{
    // Created without a parent, then handed to ScrollOver, which sets it in the window. Its layout
    // has three columns: the log, the master side and the aux side.
    c_.Panel1 = Panel(nullptr, "Panel1");
    // The main panel fills the window (no ground of the window shows beside or below it); where the screen
    // is smaller than the panel needs, the window takes what the screen has and scrolls over the panel,
    // which its layout never squeezes.
    widgets::ScrollOver(this, c_.Panel1);
    auto* columns = new QHBoxLayout(c_.Panel1);

    c_.Memo1 = new QPlainTextEdit(c_.Panel1);
    c_.Memo1->setObjectName("Memo1");
    c_.Memo1->setReadOnly(true);
    // A line stays one line (the rules of 70 "x" too); a longer one scrolls sideways.
    c_.Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    c_.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c_.Memo1->setFixedWidth(designedMemoWidth);
    // Read-only alone would still let keys scroll and copy. The filter sends key presses to
    // Memo1KeyPress, which drops them all.
    c_.Memo1->installEventFilter(this);
    columns->addWidget(c_.Memo1);

    auto* middle = new QVBoxLayout;
    columns->addLayout(middle);
    c_.NimNameTxt = Label(c_.Panel1, "NimNameTxt", "?????");
    Row(middle, {Label(c_.Panel1, nullptr, "NIM :"), c_.NimNameTxt});
    // The order of the items fixes their indexes, from 0 for the first to 8 for "Unknown
    // hardware", so an item inserted in between moves those after it. The start index of -1
    // selects none.
    c_.HardwareType = Group(c_.Panel1, "HardwareType", "Hardware detected",
                            {"Rendax (Sharp, Samsung,..)", "Rendax (Eardatek)", "Rendax (Serit SP2246)",
                             "Rendax V2 (Serit FTS433x)", "Rendax V2+ (Serit FTS433x)", "Rendax-Express (Serit FTS4334)",
                             "Rendax Pro  (Serit FTS4334)", "RendaxPro2 (Serit FTS4334)", "Unknown hardware"},
                            -1);
    middle->addWidget(c_.HardwareType);
    c_.Panel2 = Panel(c_.Panel1, "Panel2");
    middle->addWidget(c_.Panel2);
    c_.BtnQuit = Button(c_.Panel1, "BtnQuit", "Quit", true);
    middle->addWidget(c_.BtnQuit);
    middle->addStretch();

    c_.Panel3 = Panel(c_.Panel1, "Panel3");
    // Aligned to the top so that the aux panel keeps its own height and is not stretched to that
    // of the log.
    columns->addWidget(c_.Panel3, 0, Qt::AlignTop);

    c_.Timer1 = new QTimer(this);
    c_.Timer1->setObjectName("Timer1");
    c_.Timer1->setInterval(timerMs);

    // These two fill Panel2 and Panel3, which must exist by now.
    buildMasterPanel();
    buildAuxPanel();
}

void TForm1::buildMasterPanel()
{
    QFrame* p = c_.Panel2;
    auto* column = new QVBoxLayout(p);

    c_.NbI2CerrorsTxt = Label(p, "NbI2CerrorsTxt", "??");
    c_.I2CerrorsLed = new widgets::ImageLed(p, "I2CerrorsLed");
    c_.ClearErrBtn = Button(p, "ClearErrBtn", "Clear Err", true);
    Row(column, {Label(p, nullptr, "Nb I2C errors:"), c_.NbI2CerrorsTxt, c_.I2CerrorsLed, c_.ClearErrBtn});
    c_.LedNIM_I2C = new widgets::ImageLed(p, "LedNIM_I2C");
    c_.NIM_I2CinitBtn = Button(p, "NIM_I2CinitBtn", "I2C Master init (NIM)", false);
    Row(column, {c_.LedNIM_I2C, Label(p, nullptr, "USB Master"), c_.NIM_I2CinitBtn});
    c_.TestNIMBtn = Button(p, "TestNIMBtn", "Test NIM", false);
    c_.LNAsuccessLED = new widgets::ImageLed(p, "LNAsuccessLED");
    c_.LNAsuccessLED->setVisible(false);
    Row(column, {c_.TestNIMBtn, c_.LNAsuccessLED});

    // The NIM test's I2C speed group and its two labels, hidden until used.
    c_.I2CnoiseTxt = Label(p, "I2CnoiseTxt", "I2C performance :");
    c_.I2CnoiseGauge = new QProgressBar(p);
    c_.I2CnoiseGauge->setObjectName("I2CnoiseGauge");
    // A value outside 0 to 250 is ignored by QProgressBar, which then keeps the old one, so
    // callers have to limit what they set.
    c_.I2CnoiseGauge->setRange(0, 250);
    c_.I2CnoiseGauge->setTextVisible(false);
    c_.I2CnoiseGauge->setStyleSheet("QProgressBar::chunk { background-color: lime; }");
    c_.perfectTxt = Label(p, "perfectTxt", "Perfect");
    c_.horribleTxt = Label(p, "horribleTxt", "Bad");
    c_.writeTimeTxt = Label(p, "writeTimeTxt", "WRITE");
    c_.ReadTimeTxt = Label(p, "ReadTimeTxt", "READ");
    Row(column, {c_.I2CnoiseTxt, c_.horribleTxt, c_.I2CnoiseGauge, c_.perfectTxt, c_.writeTimeTxt, c_.ReadTimeTxt});
    // The element type is spelled out because a braced list that mixes QLabel and QProgressBar
    // pointers has no type of its own to deduce. Hidden widgets take no room in the row.
    for (QWidget* w : std::initializer_list<QWidget*>{c_.I2CnoiseTxt, c_.I2CnoiseGauge, c_.perfectTxt, c_.horribleTxt,
                                                      c_.writeTimeTxt, c_.ReadTimeTxt})
        w->setVisible(false);

    c_.zDivider1 = Divider(p, "zDivider1");
    column->addWidget(c_.zDivider1);
    // Numbers and letters run in opposite order: _2 and P2 are side A, _1 and P1 are side B.
    c_.RgLNB_2 = Group(p, "RgLNB_2", "LNB A", lnbItems, 0);
    c_.RgLNB_1 = Group(p, "RgLNB_1", "LNB B", lnbItems, 0);
    c_.Rg22kHzP2 = Group(p, "Rg22kHzP2", "22kHzA", toneItems, 0);
    c_.Rg22kHzP1 = Group(p, "Rg22kHzP1", "22kHzB", toneItems, 0);
    Row(column, {c_.RgLNB_2, c_.RgLNB_1, c_.Rg22kHzP2, c_.Rg22kHzP1});
    c_.CBoxLedTS1 = Box(p, "CBoxLedTS1", "led TS1 OK", false);
    c_.CBoxLedTS2 = Box(p, "CBoxLedTS2", "led TS2 OK", false);
    Row(column, {c_.CBoxLedTS1, c_.CBoxLedTS2});
    using F = Form1Controls;
    ButtonRow(column, p, c_,
              {{&F::ReadLNBstateBtn, "ReadLNBstateBtn", "Read LNB state"},
               {&F::ReadTSledStateBtn, "ReadTSledStateBtn", "Read TS leds state"}});
    HiddenButtons(p, c_,
                  {{&F::Read_Master_highIO_Btn, "Read_Master_highIO_Btn", "Read Master_highIO"},
                   {&F::Read_Master_lowIO_Btn, "Read_Master_lowIO_Btn", "Read Maste lowIO"}});
    // Group has no enabled argument, unlike Button and Box, so these four are disabled here.
    for (QWidget* w : std::initializer_list<QWidget*>{c_.RgLNB_2, c_.RgLNB_1, c_.Rg22kHzP2, c_.Rg22kHzP1})
        w->setEnabled(false);

    c_.zDivider2 = Divider(p, "zDivider2");
    column->addWidget(c_.zDivider2);
    ButtonRow(column, p, c_,
              {{&F::TestDigoleMasterBtn, "TestDigoleMasterBtn", "Test Digole Master"},
               {&F::TestDigole26MasterBtn, "TestDigole26MasterBtn", "Test Digole 2.6 Master"}});
    ButtonRow(column, p, c_,
              {{&F::WritePicture24Btn, "WritePicture24Btn", "write picture on 2.4\""},
               {&F::WritePicture26Btn, "WritePicture26Btn", "write picture on 2.6\""},
               {&F::WriteConstellBtn, "WriteConstellBtn", "write constell"}});
    ButtonRow(column, p, c_,
              {{&F::TestOled1masterBtn, "TestOled1masterBtn", "Test OLED1 Master"},
               {&F::TestOLED2MasterBtn, "TestOLED2MasterBtn", "Test OLED2 Master"}});
    // The Open buttons start enabled and the Close buttons disabled, to match channels that are
    // not open yet. Here A is the NIM's I2C and B the TS2 fifo; the aux panel holds C for the
    // external I2C and D for the TS1 fifo.
    HiddenButtons(p, c_,
                  {{&F::BtnOpenA, "BtnOpenA", "Open NIM I2C", true},
                   {&F::BtnCloseA, "BtnCloseA", "Close NIM I2C"},
                   {&F::BtnOpenB, "BtnOpenB", "Open TS2 fifo", true},
                   {&F::BtnCloseB, "BtnCloseB", "Close TS2 fifo"}});
    column->addStretch();
}

void TForm1::buildAuxPanel()
{
    QFrame* p = c_.Panel3;
    auto* column = new QVBoxLayout(p);
    c_.LedExt_I2C = new widgets::ImageLed(p, "LedExt_I2C");
    c_.Ext_I2CinitBtn = Button(p, "Ext_I2CinitBtn", "I2C AUX init (2d USB)", false);
    Row(column, {c_.LedExt_I2C, Label(p, nullptr, "USB aux"), c_.Ext_I2CinitBtn});
    c_.zDivider3 = Divider(p, "zDivider3");
    column->addWidget(c_.zDivider3);

    auto* leds = new QGridLayout;
    // Names and captions count from 1, the array from 0, in two rows of four. For i = 5 the box is
    // "CBoxLed6" with caption "led6", in row 1, column 1.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "CBoxLed" + std::to_string(i + 1);
        const std::string caption = "led" + std::to_string(i + 1);
        c_.CBoxLed[i] = Box(p, name.c_str(), caption.c_str(), false);
        leds->addWidget(c_.CBoxLed[i], i / 4, i % 4);
    }
    column->addLayout(leds);
    using F = Form1Controls;
    ButtonRow(column, p, c_,
              {{&F::Read_Aux_HighIO_Btn, "Read_Aux_HighIO_Btn", "Read Aux_HighIO"},
               {&F::Read_Aux_LowIO_Btn, "Read_Aux_LowIO_Btn", "Read Aux_LowIO"}});
    ButtonRow(column, p, c_,
              {{&F::TestDigoleAuxBtn, "TestDigoleAuxBtn", "Test Digole Aux"},
               {&F::TestOLED1AuxBtn, "TestOLED1AuxBtn", "Test OLED1"},
               {&F::TestOLED2AuxBtn, "TestOLED2AuxBtn", "Test OLED2"}});
    ButtonRow(column, p, c_,
              {{&F::TestLCD8574ABtn, "TestLCD8574ABtn", "Test LCD viaPCF8574A"},
               {&F::TestLCD8574Btn, "TestLCD8574Btn", "Test LCD viaPCF8574"}});
    HiddenButtons(p, c_,
                  {{&F::BtnOpenC, "BtnOpenC", "Open Ext I2C", true},
                   {&F::BtnCloseC, "BtnCloseC", "Close Ext I2C"},
                   {&F::BtnOpenD, "BtnOpenD", "Open TS1 fifo", true},
                   {&F::BtnCloseD, "BtnCloseD", "Close TS1 fifo"}});
    column->addStretch();
}

void TForm1::wireHandlers()
{
    // The window is the context object of each connection, so Qt drops the connections with it.
    // The handlers follow the unique_ptr members at the click, which is why those objects are
    // created first.
    auto onClick = [this](QPushButton* button, auto handler) { connect(button, &QPushButton::clicked, this, handler); };
    onClick(c_.NIM_I2CinitBtn, [this] { InitNIM_I2CBtnClick(); });
    onClick(c_.Ext_I2CinitBtn, [this] { InitExt_I2CBtnClick(); });
    onClick(c_.ClearErrBtn, [this] { ClearErrBtnClick(); });
    onClick(c_.BtnQuit, [this] { BtnQuitClick(); });
    onClick(c_.BtnOpenA, [this] { buttons_->BtnOpenAClick(); });
    onClick(c_.BtnOpenB, [this] { buttons_->BtnOpenBClick(); });
    onClick(c_.BtnOpenC, [this] { buttons_->BtnOpenCClick(); });
    onClick(c_.BtnOpenD, [this] { buttons_->BtnOpenDClick(); });
    onClick(c_.BtnCloseA, [this] { buttons_->BtnCloseAClick(); });
    onClick(c_.BtnCloseB, [this] { buttons_->BtnCloseBClick(); });
    onClick(c_.BtnCloseC, [this] { buttons_->BtnCloseCClick(); });
    onClick(c_.BtnCloseD, [this] { buttons_->BtnCloseDClick(); });
    connect(c_.Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    onClick(c_.TestNIMBtn, [this] { TestNIMBtnClick(); });
    c_.RgLNB_2->OnClick = [this](QWidget*) { lines_->setVoltageLNB_2Click(); };
    c_.RgLNB_1->OnClick = [this](QWidget*) { lines_->setVoltageLNB_1Click(); };
    c_.Rg22kHzP2->OnClick = [this](QWidget*) { lines_->Switch22kHzOnOffClickP2(); };
    c_.Rg22kHzP1->OnClick = [this](QWidget*) { lines_->Switch22kHzOnOffClickP1(); };
    // toggled also fires when code changes a box, not only on a user's click. Code that sets these
    // boxes from a reading therefore runs TestLedTS1TS2 too, unless it blocks their signals.
    for (QCheckBox* box : {c_.CBoxLedTS1, c_.CBoxLedTS2})
        connect(box, &QCheckBox::toggled, this, [this] { lines_->TestLedTS1TS2(); });
    onClick(c_.ReadLNBstateBtn, [this] { lines_->ReadLNBstateBtnClick(); });
    onClick(c_.ReadTSledStateBtn, [this] { lines_->ReadTSledStateBtnClick(); });
    onClick(c_.Read_Master_highIO_Btn, [this] { lines_->Read_Master_highIO_BtnClick(); });
    onClick(c_.Read_Master_lowIO_Btn, [this] { lines_->Read_Master_LowIO_BtnClick(); });
    // As with the TS boxes, each change of one of the eight runs setAC_external, whether a user or
    // code made it.
    for (QCheckBox* box : c_.CBoxLed)
        connect(box, &QCheckBox::toggled, this, [this] { lines_->setAC_external(); });
    onClick(c_.Read_Aux_HighIO_Btn, [this] { lines_->Read_Aux_HighIO_BtnClick(); });
    onClick(c_.Read_Aux_LowIO_Btn, [this] { lines_->GetAD_external(); });

    onClick(c_.TestDigoleMasterBtn, [this] { displays_->TestDigoleMasterBtnClick(); });
    onClick(c_.TestDigole26MasterBtn, [this] { displays_->TestDigoleMaster26BtnClick(); });
    onClick(c_.WritePicture24Btn, [this] { pictures_->DigoleMaster_WritePicture24File(); });
    onClick(c_.WritePicture26Btn, [this] { pictures_->DigoleMaster_WritePicture26File(); });
    onClick(c_.WriteConstellBtn, [this] { displays_->DigoleMaster_WriteConstellationsDiagram(); });
    onClick(c_.TestOled1masterBtn, [this] { displays_->TestOled1masterBtnClick(); });
    onClick(c_.TestOLED2MasterBtn, [this] { displays_->TestOLED2MasterBtnClick(); });
    onClick(c_.TestDigoleAuxBtn, [this] { displays_->TestDigoleAUXBtnClick(); });
    onClick(c_.TestOLED1AuxBtn, [this] { displays_->TestOLED1AuxBtnClick(); });
    onClick(c_.TestOLED2AuxBtn, [this] { displays_->TestOLED2AuxBtnClick(); });
    onClick(c_.TestLCD8574ABtn, [this] { displays_->TestLCD8574ABtnClick(); });
    onClick(c_.TestLCD8574Btn, [this] { displays_->TestLCD8574BtnClick(); });
}

// Reached from the Quit button and from the destructor, so both stop a picture before the exit
// starts.
void TForm1::BtnQuitClick()
{
    pictures_->Stop();
    exit_->BtnQuitClick();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window appears, for instance when it is restored after
    // being minimised; the start must run for the first one only.
    if (shown_)
        return;
    // Set before the call, because FormShow can open a message box whose own event loop may
    // deliver another show event.
    shown_ = true;
    FormShow();
}

void TForm1::FormShow()
{
    // 1. A fresh log; driver failures show their message until the timer's first tick.
    c_.Memo1->clear();
    devices_.ShowDeviceErrors = true;
    state_.DeviceBPresent = false;
    c_.Memo1->setEnabled(true);
    state_.I2cErrorCount = 0;
    state_.MasterReady = false;

    // 2. The driver library; the window as large as its panel needs (Qt scales for the display and adds
    // the frame itself).
    uint32_t version = 0;
    if (devices_.GetLibraryVersion(version) == d2xx::status::ok) {
        Memo1Add("DLL version: " + hw::FormatVersion(version));
        FitToScreen();
        // Paints at once, so the version line can be seen during the scan; the event loop gets no
        // turn before that begins.
        repaint();
    } else {
        resize(0, 0);
        // Hidden before the message, so ShowMessage finds the window not visible and gives its box
        // no parent.
        hide();
        ShowMessage("Driver FTDI or DLL not found");
        // The default terminate only queues the quit and returns, so the scan and the sizing below
        // still run after this branch.
        io_.terminate();
    }

    // 3 to 6. The devices.
    scan_->Scan();

    // 7. At the screen's top, 40 pixels from its left where the screen is wide enough.
    Memo1Add(Rule('=', 62));
    // The size hint is read afresh, so whatever changed in the panel since the first fit is
    // counted.
    FitToScreen();
    move(widgets::LeftOnScreen(this, 40), 0);
}

// boundedTo takes the smaller value in each direction: a panel that wants 1200 x 700 in a room of
// 1000 x 800 gives 1000 x 700.
void TForm1::FitToScreen() { resize(c_.Panel1->sizeHint().boundedTo(widgets::ClientRoom(this))); }

// True tells eventFilter that the key is used up, so Memo1 never receives it.
bool TForm1::Memo1KeyPress(QKeyEvent*) { return true; }

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The type is checked before the cast, which is valid for key events only. Everything else,
    // key releases included, takes the usual way.
    if (watched == c_.Memo1 && event->type() == QEvent::KeyPress)
        return Memo1KeyPress(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// Needs Memo1 to exist. A disabled log still takes lines, as disabling stops user input only. The
// copy on standard error also outlives the clearing of the log in FormShow.
void TForm1::Memo1Add(const std::string& line)
{
    c_.Memo1->appendPlainText(QString::fromStdString(line));
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> TForm1::memoLines() const { return widgets::TextLines(*c_.Memo1); }

void TForm1::ShowMessage(const std::string& text)
{
    // Written before the box opens, because the box holds the caller until it is closed.
    std::fprintf(stderr, "[message] %s\n", text.c_str());
    if (message_) {
        message_(text);
        return;
    }
    if (widgets::EndSignalled())
        return; // the program is ending: no box holds it
    // The box runs its own event loop, so timer ticks and other events are still handled while the
    // caller waits here. Callers must leave their state fit for that.
    QMessageBox::information(isVisible() ? this : nullptr, QStringLiteral("rendaxtest"), QString::fromStdString(text));
}

} // namespace ondrel::rendaxtest
