// The bench window's start: its controls, the device scan over a table of boards (the log, the devices
// left open, the handles), and the master initialisation's board class or fatal stop; the class rules
// on their own.
#include "bench_window.h"

#include "tools/rendaxtest/board_class.h"
#include "widgets/image_led.h"
#include "widgets/radio_group.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <optional>
#include <set>

namespace ondrel::testing {
namespace {

using rendaxtest::BoardClass;
using ::testing::Contains;
using ::testing::Not;

// Two channels of one chip: the serials share the stem AB12 and differ in the last letter, which
// is what lets the scan pair them. No port inputs are set, so the simulator's defaults apply.
sim::Scenario PlainBoard()
{
    sim::Scenario s;
    s.devices = {Channel("Rendax A", "AB12A", 0, 'A'), Channel("Rendax B", "AB12B", 0, 'B')};
    return s;
}

sim::Scenario ProBoard()
{
    sim::Scenario s;
    s.devices = {Channel("Rendax_Pro_TS2 A", "RP01A", 0, 'A'), Channel("Rendax_Pro_TS2 B", "RP01B", 0, 'B')};
    // The entry has to exist before it is indexed below. In 0x0A bit 3 is set and bit 2 is clear,
    // which marks a Pro PCB. A Pro2 also needs a user area of 150 bytes, left here at the
    // scenario's default.
    s.bridges.resize(1);
    s.bridges[0].gpioHighInputs = 0x0A;
    s.bridges[0].gpioLowInputs = 0x48;
    return s;
}

BoardClass Plain()
{
    BoardClass b;
    b.BoardPlain = true;
    return b;
}

BoardClass Pro2()
{
    BoardClass b;
    // The three flags come from three sources: BoardPro from the description, ProPcb from the high
    // port, and BoardPro2 from the size of the user area once the other two hold.
    b.BoardPro = b.ProPcb = b.BoardPro2 = true;
    return b;
}

struct ScanCase {
    const char* name;
    sim::Scenario scenario;
    std::vector<std::string> lines;  // in this order in the log
    std::vector<std::string> absent; // never in the log
    std::set<uint32_t> open;         // list indexes open after the scan
    std::vector<std::string> messages;
    // The master initialisation: the class found, or the fatal stop's message.
    std::optional<BoardClass> board;
    // When this is empty and `board` is unset too, the master initialisation is not run at all, as
    // in the row without devices.
    std::string fatal;
};

std::vector<ScanCase> ScanCases()
{
    std::vector<ScanCase> cases;
    // Handles are given out in the order of opening, from 8000. Channel B stays open for TS2 here,
    // so both list indexes are expected open after the scan.
    cases.push_back({"PlainBoardPairsItsChannels", PlainBoard(),
                     {"we have found 2 device(s)", "device 0:", "device serial N\u00B0 AB12A", "device named: Rendax A",
                      "For I2C, we can use this device", "FT2232H  NIM_I2C is open", "OK, we will use it with Handle: 8000",
                      "device named: Rendax B", "For TS, we can use this device", "FT2232H FIFO open for TS2",
                      "OK, we will use it with Handle: 8001", "USB driver version: 6.1.0",
                      ">>>>>>>>>> NO Rendax-Pro connected to USB AUX! <<<<<<<<<<<", std::string(62, '=')},
                     {">>>>>>>>>> NO Rendax connected to USB MASTER! <<<<<<<<<<<<"},
                     {0, 1},
                     {},
                     Plain(),
                     ""});

    sim::Scenario otherB = PlainBoard();
    // The description still fits a channel B, but the serial CD34B does not belong to AB12A. The
    // device is listed in the log and left alone, so only index 0 is open.
    otherB.devices[1] = Channel("Rendax B", "CD34B", 1, 'B');
    cases.push_back({"AnotherBoardsChannelBIsNotTaken", otherB,
                     {"device named: Rendax A", "OK, we will use it with Handle: 8000", "device named: Rendax B",
                      "USB driver version: 6.1.0"},
                     {"For TS, we can use this device", "FT2232H FIFO open for TS2"},
                     {0},
                     {},
                     Plain(),
                     ""});

    // All four channels are opened in turn, with handles 8000 to 8003, but the two TS FIFOs are
    // closed again. Only the I2C channels, at indexes 0 and 2, stay open.
    cases.push_back({"FourDevicesOfTwoChips", TwoChipBoard(),
                     {"we have found 4 device(s)", "For NIM I2C, we will use this device", "FT2232H  NIM_I2C is open",
                      "OK, we will use it with Handle: 8000", "For TS2 transfer, we will use this device",
                      "FT2232H FIFO open for TS2", "OK, we will use it with Handle: 8001", "FT2232H FIFO closed for TS2",
                      "For External I2C, we will use this device", "FT2232H  external I2C is open",
                      "OK, we will use it with Handle: 8002", "For TS1 transfer, we will use this device",
                      "FT2232H TS1 FIFO open for TS1", "OK, we will use it with Handle: 8003", "FT2232H FIFO closed for TS1",
                      "USB driver version: 2.c.0"},
                     {">>>>>>>>>> NO Rendax-Pro connected to USB AUX! <<<<<<<<<<<"},
                     {0, 2},
                     {},
                     Pro2(),
                     ""});

    sim::Scenario bit2 = PlainBoard();
    bit2.bridges.resize(1);
    bit2.bridges[0].gpioHighInputs = 0x0B; // bit 2 clear: a Pro PCB
    // The controller is initialised before the class is judged, so the log holds the OK line even
    // though the start then fails. The open set {0, 1} is the state before that stop.
    cases.push_back({"ProPcbBitOnAPlainRendax", bit2, {"NIM_I2C controler INIT OK"}, {}, {0, 1},
                     {"Rendax-Pro: bad config, we Quit"}, std::nullopt, "Rendax-Pro: bad config, we Quit"});

    sim::Scenario area149 = TwoChipBoard();
    // One byte below the 150 that the class rules accept for a Pro2.
    area149.bridges[0].eepromUserAreaSize = 149;
    cases.push_back({"ProBoardWithA149ByteUserArea", area149, {"NIM_I2C controler INIT OK"}, {}, {0, 2},
                     {"unknown hardware, we Quit"}, std::nullopt, "unknown hardware, we Quit"});

    // Devices listed after the board do not change what the board is.
    sim::Scenario trailing = ProBoard();
    trailing.devices.push_back(Channel("USB Serial Converter", "FT0001", -1, 'A'));
    sim::DeviceEntry nameless = Channel("", "FT0002", -1, 'A');
    // The serial can still be read when the description fails, so the log has both the serial and
    // "Cannot read the name". The failure must neither end the scan nor replace the description by
    // which the board is classified.
    nameless.failDescription = true;
    trailing.devices.push_back(nameless);
    cases.push_back({"UnrelatedDevicesAfterTheBoard", trailing,
                     {"device named: USB Serial Converter", "device serial N\u00B0 FT0002", "Cannot read the name",
                      "USB driver version: 6.1.0"},
                     {},
                     {0},
                     {},
                     Pro2(),
                     ""});

    sim::Scenario none;
    cases.push_back({"NoDevice", none, {"No USB device or no power on it", std::string(62, '=')},
                     {"USB driver version: 6.1.0", ">>>>>>>>>> NO Rendax-Pro connected to USB AUX! <<<<<<<<<<<"}, {},
                     {}, std::nullopt, ""});

    sim::Scenario oldDriver = PlainBoard();
    // Each byte of the version is printed in hexadecimal without a leading zero, so 0x010B00
    // becomes 1.b.0. The old driver brings up a message but does not stop the start: the class is
    // still found.
    oldDriver.driverVersion = 0x010B00;
    cases.push_back({"OldDriver", oldDriver, {"USB driver version: 1.b.0"}, {}, {0, 1}, {"FTDI USB driver too old!"},
                     Plain(), ""});
    return cases;
}

class BenchScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(BenchScan, LogsOpensAndClassifies)
{
    const ScanCase& c = GetParam();
    BenchWindow bench(c.scenario);
    bench.form->FormShow();
    // Taken before the master initialisation, because a fatal stop there closes the devices and
    // would hide what the scan had left open.
    std::set<uint32_t> open;
    for (uint32_t i = 0; i < c.scenario.devices.size(); ++i)
        if (bench.isOpen(i))
            open.insert(i);
    EXPECT_EQ(open, c.open);

    if (c.board || !c.fatal.empty())
        bench.form->InitNIM_I2CBtnClick();
    // Read after the initialisation, so the expected lines can come from the scan as well as from
    // the master set-up.
    const auto memo = bench.memo();
    EXPECT_TRUE(InOrder(memo, c.lines)) << ::testing::PrintToString(memo);
    for (const std::string& line : c.absent)
        EXPECT_THAT(memo, Not(Contains(line)));
    // The whole list is compared, so an unexpected message fails the row as well as a missing one.
    EXPECT_EQ(bench.messages, c.messages);

    if (c.board) {
        EXPECT_EQ(bench.state().Board, *c.board);
        EXPECT_TRUE(bench.state().MasterReady);
        EXPECT_EQ(bench.c().LedNIM_I2C->Tag(), 1);
        EXPECT_TRUE(bench.c().TestNIMBtn->isEnabled());
        // The LNB and Digole controls depend on the board: they are enabled on a Pro2 and stay
        // disabled on the other classes, even though the initialisation succeeded.
        EXPECT_EQ(bench.c().RgLNB_1->isEnabled(), c.board->BoardPro2);
        EXPECT_EQ(bench.c().TestDigoleMasterBtn->isEnabled(), c.board->BoardPro2);
        EXPECT_EQ(bench.terminations, 0);
    }
    if (!c.fatal.empty()) {
        EXPECT_FALSE(bench.state().MasterReady);
        EXPECT_EQ(bench.terminations, 1);
        EXPECT_FALSE(bench.anyOpen()) << "the fatal stop closes what the window opened";
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, BenchScan, ::testing::ValuesIn(ScanCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BenchStart, AMissingLibraryHidesTheWindowAndEndsTheProgram)
{
    // The simulated termination only counts and returns, so the code after it keeps running. That
    // is why the scan's line about missing devices can be checked here.
    sim::Scenario s = PlainBoard();
    s.libraryPresent = false;
    BenchWindow bench(s);
    bench.form->FormShow();
    EXPECT_THAT(bench.messages, Contains("Driver FTDI or DLL not found"));
    EXPECT_EQ(bench.terminations, 1);
    EXPECT_FALSE(bench.form->isVisible());
    EXPECT_TRUE(bench.logged("No USB device or no power on it")) << "the scan still runs";
}

TEST(BenchStart, EveryControlIsMadeAsTheWindowOpens)
{
    // FormShow is not called, so these are the states from building the window, before the scan
    // has changed anything.
    BenchWindow bench(PlainBoard());

    EXPECT_EQ(bench.form->windowTitle().toStdString(), "Test My Rendax version 2.3 ");
    EXPECT_EQ(bench.c().HardwareType->Count(), 9);
    EXPECT_EQ(bench.c().HardwareType->Items().at(7).toStdString(), "RendaxPro2 (Serit FTS4334)");
    EXPECT_EQ(bench.c().NimNameTxt->text().toStdString(), "?????");
    EXPECT_EQ(bench.c().NbI2CerrorsTxt->text().toStdString(), "??");
    EXPECT_EQ(bench.c().LedNIM_I2C->Tag(), 0);
    EXPECT_TRUE(bench.c().Timer1 != nullptr);

    // Enabled and hidden are separate states: the four open buttons are in this list and also in
    // the hidden one.
    const char* enabled[] = {"ClearErrBtn", "BtnQuit", "BtnOpenA", "BtnOpenB", "BtnOpenC", "BtnOpenD"};
    const char* disabled[] = {
        "NIM_I2CinitBtn",  "TestNIMBtn",         "Ext_I2CinitBtn",     "RgLNB_2",         "RgLNB_1",
        "Rg22kHzP2",       "Rg22kHzP1",          "CBoxLedTS1",         "CBoxLedTS2",      "ReadLNBstateBtn",
        "ReadTSledStateBtn", "Read_Master_highIO_Btn", "Read_Master_lowIO_Btn", "TestDigoleMasterBtn",
        "TestDigole26MasterBtn", "WritePicture24Btn", "WritePicture26Btn", "WriteConstellBtn", "TestOled1masterBtn",
        "TestOLED2MasterBtn", "CBoxLed1",        "CBoxLed8",           "Read_Aux_HighIO_Btn", "Read_Aux_LowIO_Btn",
        "TestDigoleAuxBtn", "TestOLED1AuxBtn",   "TestOLED2AuxBtn",    "TestLCD8574ABtn", "TestLCD8574Btn",
        "BtnCloseA",       "BtnCloseB",          "BtnCloseC",          "BtnCloseD"};
    const char* hidden[] = {"BtnOpenA",      "BtnCloseA",   "BtnOpenB",     "BtnCloseB",   "BtnOpenC",
                            "BtnCloseC",     "BtnOpenD",    "BtnCloseD",    "Read_Master_highIO_Btn",
                            "Read_Master_lowIO_Btn", "LNAsuccessLED", "I2CnoiseTxt", "I2CnoiseGauge", "perfectTxt",
                            "horribleTxt",   "writeTimeTxt", "ReadTimeTxt"};
    // Reports a missing control by name and returns null. The loops test the result before using
    // it, so one missing control does not crash the check of the others.
    auto find = [&](const char* name) {
        QWidget* w = bench.form->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    for (const char* name : enabled) {
        if (QWidget* w = find(name)) {
            EXPECT_TRUE(w->isEnabled()) << name;
        }
    }
    for (const char* name : disabled) {
        if (QWidget* w = find(name)) {
            EXPECT_FALSE(w->isEnabled()) << name;
        }
    }
    for (const char* name : hidden) {
        if (QWidget* w = find(name)) {
            EXPECT_TRUE(w->isHidden()) << name;
        }
    }
    for (const char* name : {"zDivider1", "zDivider2", "zDivider3", "Memo1", "Panel2", "Panel3", "LedExt_I2C"})
        find(name);
}

TEST(BenchStart, AuxInitialisationEnablesTheAuxSideAndDarkensItsLeds)
{
    BenchWindow bench(TwoChipBoard());
    bench.form->FormShow();
    // The scan must have enabled this button; an ASSERT, since the rest of the test means nothing
    // without the aux channel.
    ASSERT_TRUE(bench.c().Ext_I2CinitBtn->isEnabled());
    bench.form->InitExt_I2CBtnClick();
    EXPECT_TRUE(InOrder(bench.memo(), {"**************** External I2C controler INIT  ****************",
                                       "Ext_I2C controler INIT OK", "OK MPSSE is empty", "Init MPSSE external I2C done!",
                                       std::string(62, '*')}));
    EXPECT_EQ(bench.c().LedExt_I2C->Tag(), 1);
    EXPECT_TRUE(bench.c().TestLCD8574ABtn->isEnabled());
    EXPECT_TRUE(bench.c().CBoxLed[7]->isEnabled());
    EXPECT_TRUE(bench.c().Read_Aux_LowIO_Btn->isEnabled());
    EXPECT_EQ(bench.bridge(1).channelA().outputs().leds, 0x00);
    EXPECT_EQ(bench.bridge(1).channelA().engineSettings().clockHz, 200'000u);
    // The master channel was not touched by it.
    EXPECT_EQ(bench.bridge(0).channelA().bitMode(), 0);
}

// The aux channel is set up first and the master second, so a divisor shared by both would be
// overwritten by the master's and show up in the aux results below.
TEST(BenchStart, EachChannelKeepsItsOwnDivisor)
{
    BenchWindow bench(TwoChipBoard());
    bench.form->FormShow();
    bench.form->InitExt_I2CBtnClick();
    bench.form->InitNIM_I2CBtnClick();
    EXPECT_EQ(bench.bridge(0).channelA().engineSettings().clockHz, 400'000u);
    EXPECT_EQ(bench.bridge(1).channelA().engineSettings().clockHz, 200'000u);
    // A START on the aux channel after the master's set-up still holds for the aux divisor (149).
    sim::ChannelA& aux = bench.bridge(1).channelA();
    // Drops the set-up commands, so that only the START is counted below. The START is just queued
    // by the first call; the flush sends it.
    aux.clearTrace();
    ASSERT_TRUE(bench.form->i2c().I2cStartAux());
    ASSERT_TRUE(bench.form->i2c().FlushMpsseQueueAux());
    // The length comes to 3 * 28 = 84 and depends on how long the START is held, which follows the
    // divisor. By the FT2232H's formula, 60 MHz / (2 * (149 + 1)) gives the 200 kHz expected
    // above.
    EXPECT_EQ(aux.trace().size(), size_t(3 * (6 + 11 + 11)));
}

struct ClassCase {
    const char* description;
    uint8_t high;
    uint32_t area;
    BoardClass board;
    std::optional<int> hardwareType;
    std::string fatal;
};

// Sets just the flags listed and leaves the rest at their defaults; an empty list gives a board of
// no class.
BoardClass Make(std::initializer_list<bool BoardClass::*> flags)
{
    BoardClass b;
    for (auto f : flags)
        b.*f = true;
    return b;
}

TEST(BoardClassRules, FromDescriptionGpioAndUserArea)
{
    using B = BoardClass;
    // Bit 2 clear (0x08) marks a Pro PCB, bit 3 clear (0x04) a V2 type, and 0x0C neither. On a Pro
    // description the user area then decides: 150 bytes give Pro2 or V2Plus, 149 a fatal stop. The
    // flags found so far are returned even with a fatal text, and V2Plus is the only row that sets
    // a hardware item.
    const ClassCase cases[] = {
        {"USB <-> NIM tuner A", 0x0C, 0, Make({&B::BoardUsbNim}), std::nullopt, ""},
        {"Rendax A", 0x0C, 0, Make({&B::BoardPlain}), std::nullopt, ""},
        {"Rendax-Express A", 0x0C, 0, Make({&B::BoardExpress}), std::nullopt, ""},
        {"Rendax A", 0x04, 0, Make({&B::BoardPlain, &B::BoardV2}), std::nullopt, ""},
        {"Rendax A", 0x08, 150, Make({&B::BoardPlain, &B::ProPcb}), std::nullopt, "Rendax-Pro: bad config, we Quit"},
        {"Rendax_Pro_TS2 A", 0x08, 150, Make({&B::BoardPro, &B::ProPcb, &B::BoardPro2}), std::nullopt, ""},
        {"Rendax_Pro_TS2 A", 0x08, 149, Make({&B::BoardPro, &B::ProPcb}), std::nullopt, "unknown hardware, we Quit"},
        {"Rendax_Pro_TS2 A", 0x04, 150, Make({&B::BoardPro, &B::BoardV2Plus}), 4, ""},
        {"Rendax_Pro_TS2 A", 0x04, 149, Make({&B::BoardPro, &B::BoardV2}), std::nullopt,
         "Rendax-Pro: bad config, we Quit"},
        {"Rendax_Pro_TS2 A", 0x0C, 150, Make({&B::BoardPro}), std::nullopt, "Rendax-Pro: bad config, we Quit"},
        {"FT232R USB UART", 0x0C, 150, Make({}), std::nullopt, "unknown hardware, we Quit"},
    };
    for (const ClassCase& c : cases) {
        // The port value is printed in decimal, so a failure in a 0x0C row reads "high 12".
        SCOPED_TRACE(std::string(c.description) + " high " + std::to_string(c.high) + " area " + std::to_string(c.area));
        const rendaxtest::BoardClassResult r = rendaxtest::ClassifyBoard(c.description, c.high, c.area);
        EXPECT_EQ(r.board, c.board);
        EXPECT_EQ(r.hardwareType, c.hardwareType);
        EXPECT_EQ(r.fatal, c.fatal);
    }
}

} // namespace
} // namespace ondrel::testing
