// The checker's "USB Tuner" check on simulated boards: for each board the log's lines, the lamps, the
// module's name and the messages; the second run of a Pro board, the checker's own register sequence,
// and the closing of the hardware.
#include "check_window.h"
#include "support/tidy_check.h"

#include "hardware/demod.h"
#include "sim/demodulator.h"
#include "sim/front_end.h"
#include "tools/ondrelcheck/channel_rules.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace ondrel::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string xs(70, 'x');
const std::string dashes(70, '-');
const std::string dots(44, '.');
const std::string stars(59, '*');
// The padding belongs to the logged line. Contains() compares whole lines, so a title with the
// wrong number of blanks in an absent list would never match, and that expectation would pass
// without testing anything.
const std::string usbTitle = std::string(20, ' ') + "USB channels detection" + std::string(32, ' ');
const std::string i2cTitle = std::string(20, ' ') + "I2C initialisation" + std::string(32, ' ');

// One board and what a single press of the check button must leave behind. Rows that expect no
// message box and no end of the program leave out the last two fields.
struct HardwareCase {
    const char* name;
    sim::Scenario scenario;
    // Other lines may stand between these: the first case spells out nearly the whole log, later
    // ones only what sets their board apart.
    std::vector<std::string> lines;   // in this order
    // Compared as whole lines, so the trailing blank of "LNA not found " counts.
    std::vector<std::string> absent;  // never logged
    // 1 is green and 0 is red. In the table Led1 is red for an old driver or a missing library,
    // and Led4 and Led5 are both red when no demodulator answers or its write test fails.
    std::vector<int> lamps;           // Led1 to Led5
    std::string nimName;
    std::vector<std::string> messages; // exactly these (the layer's own failures left out)
    // Counted before the test presses the quit button, which ends the program once more.
    int terminations = 0;
};

// The log shows the version's bytes in hexadecimal: 0x00010B00 appears as "1.b.0", which is driver
// 1.11, and 0x00010C00 as "1.c.0", the first one in the table that is not too old.
sim::Scenario WithDriver(uint32_t version)
{
    sim::Scenario s = Rendax(5);
    s.driverVersion = version;
    return s;
}

// Adds a second demodulator beside the one that belongs to the module kind. With kind 1 and
// address 0xD2 the board answers at both 0xD0 and 0xD2.
sim::Scenario SecondChipAt(int nimKind, int address)
{
    sim::Scenario s = Rendax(nimKind);
    s.bridges[0].frontEnd.secondDemodAddress = address;
    return s;
}

// Fixes what the board returns to the register write test. The value is logged in decimal, so 0x12
// gives "writing test failed: 18", where a good board gives 255.
sim::Scenario WriteTestReads(uint8_t value)
{
    sim::Scenario s = Rendax(5);
    s.bridges[0].frontEnd.writeTestReadback = value;
    return s;
}

// Replaces the device list but keeps the bridge chip and its front end, so the Rendax channels in
// the new list still reach a working module. Entries with bridge -1 belong to no chip.
sim::Scenario Devices(std::vector<sim::DeviceEntry> devices)
{
    sim::Scenario s = Rendax(5);
    s.devices = std::move(devices);
    return s;
}

// Builds fresh rows on each call. The simulated module kind selects the demodulator and tuner, and
// the expected lines follow the checker's path through its detection: driver, USB channels, I2C,
// demodulator, write test, module, tuner and LNA.
std::vector<HardwareCase> Cases()
{
    const std::vector<std::string> opening = {"Ready for tests. Press buttons"};
    std::vector<HardwareCase> cases = {
        {"STV0910 and STV6120 (FTS-4335)",
         Rendax(5),
         {xs, "DLL detection", dashes, "DLL version: 1.5.0", xs, usbTitle, dashes, "we have found 2 device(s)", dots,
          "device 0:", "device named: Rendax A", "For I2C, we will use this device", dots, "device 1:",
          "device named: Rendax B", "For TS, we will use this device", dots, "USB driver version: 2.c.0", xs, i2cTitle,
          dashes, "I2C controler INIT OK", "OK MPSSE is empty", "Init MPSSE I2C done!", stars,
          "------ NIM and Demodulator detection  ------", "STV0910 Identification correct : chip_ident($5), release($1).",
          "writing test OK:255", "SeritPro NIM detected", "initializing STV0910", "STV0910 init OK",
          std::string(21, 'x'), "------ Synthesizer detection ------", "STV6120 init OK",
          "------ LNA booster detection ------", "LNA not found "},
         {"Demodulator chip not found, we got value :"},
         {1, 1, 1, 1, 1},
         "FTS-4335"},
        {"STV0910 with LNAs (FTS-4334)",
         Rendax(6),
         {"SeritPro NIM detected", "STV6120 init OK", "------ LNA booster detection ------"},
         {"LNA not found ", "2nd LNA not found "},
         {1, 1, 1, 1, 1},
         "FTS-4334"},
        {"STV0903 and STV6110 (Sharp or Samsung)",
         Rendax(1),
         {"Demodulator Identification : chip_ident($2), release($0).", "Demodulator found: STV0903",
          "STV0910 not found, we got value :", "writing test OK:255", "Sharp or Samsung NIM detected",
          "initializing STV0903", "STV0903 init OK", "STV06110 init OK"},
         {"STV0903 not found, we got value :"},
         {1, 1, 1, 1, 1},
         "SHARP/Samsung"},
        {"STV0913 and STV6111 (Serit)",
         Rendax(2),
         {"Demodulator Identification : chip_ident($5), release($1).", "Demodulator found: STV0913",
          "Serit SP2243 NIM detected", "initializing STV0913", "STV0913 init OK", "STV06111 init OK"},
         {},
         {1, 1, 1, 1, 1},
         "SERIT"},
        {"STV0903 at 0xD4 and STB6100 (Eardatek)",
         Rendax(3),
         {"STV0910 not found, we got value :", "STV0903 Identification correct : chip_ident($2), release($0).",
          "Eardatek NIM detected", "initializing STV0903", "STV0903 init OK", "STB06100 init OK"},
         {"Demodulator chip not found, we got value :"},
         {1, 1, 1, 1, 1},
         "EARDATEK"},
        {"STV0910 at 0xD6 and two STV6111 (FTS-4339)",
         Rendax(7),
         {"STV0910 not found, we got value :", "STV0903 not found, we got value :",
          "STV0910 Identification correct : chip_ident($5), release($1).", "initializing STV0910", "STV0910 init OK",
          "STV6111A init OK", "STV6111B init OK"},
         {"2nd Synthesizer not found : error "},
         {1, 1, 1, 1, 1},
         "FTS-4339"},
        {"chips at 0xD0 and 0xD2: the STV0910 wins",
         SecondChipAt(1, 0xD2),
         {"Demodulator Identification : chip_ident($2), release($0).", "Demodulator found: STV0903",
          "STV0910 Identification correct : chip_ident($5), release($1).", "SeritPro NIM detected",
          "initializing STV0910"},
         {"initializing STV0903"},
         {1, 1, 1, 1, 0},
         "SERITpro"},
        {"no chip: no write test, no NIM",
         Rendax(0),
         {"STV0910 not found, we got value :", "STV0903 not found, we got value :", "STV0910 not found, we got value :",
          "No NIM detected"},
         {"Write_register function failure", "------ Synthesizer detection ------"},
         {1, 1, 1, 0, 0},
         "NO NIM"},
        {"write test read back wrong",
         WriteTestReads(0x12),
         {"writing test failed: 18"},
         {"SeritPro NIM detected", "------ Synthesizer detection ------"},
         {1, 1, 1, 0, 0},
         "???????"},
        {"a device no rule takes",
         Devices({Channel("Other device", "OT01", -1, 'A'), Channel("Rendax A", "RX01A", 0, 'A'),
                  Channel("Rendax B", "RX01B", 0, 'B')}),
         {"we have found 3 device(s)", "device 0:", "device named: Other device", dots, "device 1:",
          "device named: Rendax A", "For I2C, we will use this device"},
         {},
         {1, 1, 1, 1, 1},
         "FTS-4335"},
        {"a description that cannot be read",
         [] {
             // The unreadable entry goes in front, so the flag below lands on index 0 and the
             // Rendax channels move to 1 and 2. The check has to pass over it and still find both.
             sim::Scenario s = Rendax(5);
             s.devices.insert(s.devices.begin(), Channel("Hidden", "HD01", -1, 'A'));
             s.devices[0].failDescription = true;
             return s;
         }(),
         {"device 0:", "Cannot read the device name", dots, "device 1:", "device named: Rendax A"},
         {},
         {1, 1, 1, 1, 1},
         "FTS-4335"},
        {"driver 1.11 is too old", WithDriver(0x00010B00), {"USB driver version: 1.b.0"}, {}, {0, 1, 1, 1, 1},
         "FTS-4335", {"FTDI USB driver too old!"}},
        {"driver 1.12 is not", WithDriver(0x00010C00), {"USB driver version: 1.c.0"}, {}, {1, 1, 1, 1, 1}, "FTS-4335"},
        {"driver 2.0 is not", WithDriver(0x00020000), {"USB driver version: 2.0.0"}, {}, {1, 1, 1, 1, 1}, "FTS-4335"},
        {"Express names on both channels",
         Rendax(5, "Rendax-Express"),
         {"device named: Rendax-Express A", "For I2C, we will use this device", "device named: Rendax-Express B",
          "For TS, we will use this device", "I2C controler INIT OK"},
         {},
         {1, 1, 1, 1, 1},
         "FTS-4335"},
        {"no device",
         Devices({}),
         {"No USB device"},
         {"we have found 0 device(s)", i2cTitle},
         {1, 0, 0, 0, 0},
         "???????",
         {"No USB device"},
         1},
        {"no channel B: the check goes on, the program ends",
         Devices({Channel("Rendax A", "RX01A", 0, 'A')}),
         {"For I2C, we will use this device", "I2C controler INIT OK", "SeritPro NIM detected"},
         {"For TS, we will use this device"},
         {1, 1, 1, 1, 1},
         "FTS-4335",
         {"FT2232H has bad device B parameters. use FTprog to reprogram it"},
         1},
        {"channel A held by another program",
         [] {
             // Index 0 is channel A. The open gives handle 0, yet channel B is still examined and
             // logged before the check stops short of the I2C part.
             sim::Scenario s = Rendax(5);
             s.devices[0].heldElsewhere = true;
             return s;
         }(),
         {"For I2C, we will use this device", "Handle: 0", "For TS, we will use this device"},
         {i2cTitle},
         {1, 0, 0, 0, 0},
         "???????",
         {"Device already used, No Handle for the device, we quit"},
         1},
        {"no driver library",
         [] {
             // Without the library the device search also comes up empty, so two messages are
             // expected but the program is ended only once. Led1 is red here, whereas the case
             // without devices leaves it green.
             sim::Scenario s = Rendax(5);
             s.libraryPresent = false;
             return s;
         }(),
         {"No USB device"},
         {"DLL version: 1.5.0"},
         {0, 0, 0, 0, 0},
         "???????",
         {"Driver FTDI or DLL not found", "No USB device"},
         1},
    };
    return cases;
}

// Each row gets a window of its own, so lamps, log and messages start afresh. The order matters:
// everything the check left behind is compared first, and only then is the quit button pressed,
// since quitting adds a termination and closes the channels.
TEST(CheckerHardware, EachBoardLogsLightsAndNamesWhatItFinds)
{
    for (HardwareCase& hc : Cases()) {
        SCOPED_TRACE(hc.name);
        CheckWindow w(hc.scenario);
        // click() runs the button's handler before it returns, and waiting happens in virtual
        // time, so the whole check is over when the log is read on the next line.
        w.c().TestPCIcardBtn->click();
        const auto log = w.memo();
        EXPECT_TRUE(InOrder(log, hc.lines));
        for (const std::string& line : hc.absent)
            EXPECT_THAT(log, Not(Contains(line)));
        std::vector<int> lamps;
        for (widgets::ImageLed* led : {w.c().Led1, w.c().Led2, w.c().Led3, w.c().Led4, w.c().Led5})
            lamps.push_back(CheckWindow::lamp(led));
        EXPECT_EQ(lamps, hc.lamps);
        EXPECT_EQ(w.c().NimNameTxt->text().toStdString(), hc.nimName);
        std::vector<std::string> boxes;
        // The window also records the hardware layer's own reports in the same list. Those with "
        // - " or the "log: " prefix are left out, so only the checker's message boxes are
        // compared.
        for (const std::string& m : w.messages)
            if (m.find(" - ") == std::string::npos && !m.starts_with("log: ")) // not the layer's "<call> - <status>"
                boxes.push_back(m);
        EXPECT_EQ(boxes, hc.messages);
        // Has to stand before the click on the quit button, which would raise the count by one.
        EXPECT_EQ(w.terminations, hc.terminations);
        // Whatever the check found, quitting leaves nothing open.
        w.c().btnExit->click();
        // Holds for rows where the check already ended the program as well as for those where all
        // channels were still open.
        EXPECT_FALSE(w.anyOpen());
    }
}

// An empty device list makes the check end the program. Closing is then more than hiding: the main
// form is marked as suppressed and its width becomes 0.
TEST(CheckerHardware, AStopThatEndsTheProgramHidesTheWindowAndItsMainForm)
{
    CheckWindow none([] {
        sim::Scenario s = Rendax(5);
        s.devices.clear();
        return s;
    }());
    // The window has to be visible first, or the check that it is hidden afterwards would prove
    // nothing.
    none.form->show();
    none.c().TestPCIcardBtn->click();
    EXPECT_FALSE(none.form->isVisible());
    EXPECT_TRUE(none.form->mainFormSuppressed());
    EXPECT_EQ(none.form->width(), 0);
}

// After a check the demodulator must hold 0x18 in its timing threshold registers, read straight
// from the simulated chip and not from the log.
TEST(CheckerHardware, TheCheckerSequenceHoldsItsOwnTimingThreshold)
{
    struct Kind {
        int nimKind;
        std::vector<uint16_t> registers;
    };
    // Kind 5 carries the STV0910, where two registers are looked at; for kinds 1 and 2, the
    // STV0903 and STV0913, it is the one at 0xF453.
    for (const Kind& k : {Kind{5, {0xF453, 0xF253}}, Kind{1, {0xF453}}, Kind{2, {0xF453}}}) {
        SCOPED_TRACE(k.nimKind);
        CheckWindow w(Rendax(k.nimKind));
        w.c().TestPCIcardBtn->click();
        sim::Demodulator& demod = *w.bridge().frontEnd().demodulator;
        // The register number is streamed in hexadecimal, so a failure names it as it is written
        // in the table above.
        for (uint16_t reg : k.registers)
            EXPECT_EQ(demod.reg(reg), 0x18) << std::hex << reg;
    }
}

// The second press finds both channels still open from the first. For a Pro name the stricter form
// of the channel rules refuses A but accepts B, which is why the second log has the line for TS
// and not the one for I2C. The check must carry on with the handle it already has.
TEST(CheckerHardware, ASecondRunOfAProBoardKeepsItsOpenChannels)
{
    CheckWindow w(Rendax(5, "Rendax_Pro_TS2"));
    w.c().TestPCIcardBtn->click();
    ASSERT_TRUE(w.logged("For I2C, we will use this device"));
    // Read after the first run; a handle other than 0 shows that channel A was really opened and
    // that the second run starts from an open channel.
    const uint32_t handleA = w.state().HandleA;
    EXPECT_NE(handleA, 0u);

    w.c().TestPCIcardBtn->click();
    const auto log = w.memo();
    // The log starts afresh; channel A is not taken again but counts as found, so the check goes on.
    EXPECT_THAT(log, Not(Contains("Ready for tests. Press buttons")));
    EXPECT_THAT(log, Not(Contains("For I2C, we will use this device")));
    EXPECT_TRUE(InOrder(log, {"device named: Rendax_Pro_TS2 A", "device named: Rendax_Pro_TS2 B",
                              "For TS, we will use this device", "I2C controler INIT OK", "STV6120 init OK"}));
    // A channel A that was not counted as found would have ended the program at this point.
    EXPECT_EQ(w.terminations, 0);
    EXPECT_EQ(w.c().NimNameTxt->text().toStdString(), "FTS-4335");
}

// Quitting and destroying the window both lead to the release of the hardware. HardwareReleased
// records that it has happened, and the destruction afterwards must not do it again.
TEST(CheckerHardware, QuitThenDestroyClosesTheHardwareOnce)
{
    CheckWindow w(Rendax(5));
    w.c().TestPCIcardBtn->click();
    ASSERT_TRUE(w.anyOpen());
    // Drops what the check itself reported, so whatever is in the list at the end comes from
    // quitting or from the destruction.
    w.messages.clear();
    w.c().btnExit->click();
    EXPECT_EQ(w.terminations, 1);
    EXPECT_FALSE(w.anyOpen());
    EXPECT_TRUE(w.state().HardwareReleased);
    // Destroys only the window. The simulated library and the device layer are still alive and
    // could report a second closing.
    w.form.reset();
    // A second closing would have reported the driver's refusals.
    EXPECT_TRUE(w.messages.empty()) << w.messages.front();
}

// With channel B missing the device count ends at 0 although channel A is open. A release that
// relied on that count would leave A open, so the test asserts both facts before it destroys the
// window, this time without pressing quit.
TEST(CheckerHardware, AStopAfterChannelBFailedStillReleasesChannelA)
{
    CheckWindow w([] {
        sim::Scenario s = Rendax(5);
        // The list holds A and then B, so this removes channel B.
        s.devices.pop_back();
        return s;
    }());
    w.c().TestPCIcardBtn->click();
    ASSERT_EQ(w.devices->DeviceCount, 0u);
    ASSERT_TRUE(w.anyOpen());
    w.form.reset();
    EXPECT_FALSE(w.anyOpen());
}

// The second argument asks for the stricter edition of the rule, and the two channels differ in
// what it refuses: for A the Pro name fails and the Express name passes, for B it is the other way
// round.
TEST(CheckerChannelRules, TheClosedOnlyEditionDiffersPerChannel)
{
    using ondrelcheck::IsCheckerChannelA;
    using ondrelcheck::IsCheckerChannelB;
    EXPECT_TRUE(IsCheckerChannelA("Rendax_Pro_TS2 A", false));
    EXPECT_FALSE(IsCheckerChannelA("Rendax_Pro_TS2 A", true));
    EXPECT_TRUE(IsCheckerChannelA("Rendax-Express A", true));
    EXPECT_TRUE(IsCheckerChannelB("Rendax_Pro_TS2 B", true));
    EXPECT_TRUE(IsCheckerChannelB("Rendax-Express B", false));
    EXPECT_FALSE(IsCheckerChannelB("Rendax-Express B", true));
    // The letter at the end counts as well: a matching base name with the other channel's letter
    // is refused.
    EXPECT_FALSE(IsCheckerChannelA("Rendax B", false));
    EXPECT_FALSE(IsCheckerChannelB("Rendax A", false));
}

// The checker's window on the screen the test runs on (1280 x 1024 or 1024 x 600), once it has sized
// itself: on the screen, with its designed client area (1075 x 518) whole where the screen has the room and
// scrolling over it otherwise, "QUIT" within reach; every control inside the client, none overlapping
// another, every caption whole; the log's rules on one line.
TEST(CheckerWindow, FitsTheScreenAndItsControlsAreTidy)
{
    CheckWindow w(Rendax(5));
    w.form->show();
    QCoreApplication::processEvents(); // the layouts settle
    const QRect screen = w.form->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.form->frameGeometry()))
        << w.form->frameGeometry().width() << " x " << w.form->frameGeometry().height();
    // Both are looked up by object name, so renaming either in the window makes the assertion
    // below fail.
    auto* scroll = w.form->findChild<QScrollArea*>("ClientScroll");
    QWidget* client = w.form->findChild<QWidget*>("ClientArea");
    ASSERT_TRUE(scroll && client);
    // The client keeps its designed size on every screen; on a smaller one the scroll area shows a
    // part of it.
    EXPECT_EQ(client->size(), QSize(1075, 518));
    // What the window manager adds around the window, title bar included. With a frame of 10 x 30
    // the screen needs 1085 x 548 for the full client; a screen 1024 wide is too narrow whatever
    // the frame, and the size check is left out.
    const QSize frame = w.form->frameGeometry().size() - w.form->size();
    if (screen.width() >= 1075 + frame.width() && screen.height() >= 518 + frame.height()) {
        EXPECT_EQ(w.form->size(), QSize(1075, 518)) << "the designed client where the screen has the room";
    }
    scroll->ensureWidgetVisible(w.c().btnExit, 0, 0);
    // The button's rectangle in the viewport's coordinates after scrolling. contains() asks for
    // the whole rectangle, so a button cut off at an edge fails.
    const QRect quit(w.c().btnExit->mapTo(scroll->viewport(), QPoint(0, 0)), w.c().btnExit->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(quit)) << "QUIT within reach";
    // The result has to exceed 40, so a pass that came back with next to nothing does not count as
    // tidy.
    EXPECT_GT(CheckTidy({client}), 40);
    // As long as the rules the checker logs between its sections. Without wrapping such a line
    // stays on one row however narrow the log is.
    w.c().mmoDriver->appendPlainText(QString(70, QLatin1Char('x')));
    EXPECT_EQ(w.c().mmoDriver->lineWrapMode(), QPlainTextEdit::NoWrap);
}

} // namespace
} // namespace ondrel::testing
