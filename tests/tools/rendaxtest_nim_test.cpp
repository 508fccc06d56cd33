// The bench window's NIM test on simulated boards: each module kind found, named and tested (the log,
// the module and board it names, the error count and lamp, the tone switches it offers), what the
// demodulator and the tuner hold afterwards, the link test's counting under faults, and the tables
// behind it (identities, board lines, the I2C speed gauge, the tone writes).
#include "bench_window.h"

#include "hardware/tuners/tuner_tables.h"
#include "tools/rendaxtest/nim_tables.h"
#include "tools/rendaxtest/tone_writes.h"
#include "widgets/image_led.h"
#include "widgets/radio_group.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <optional>
#include <utility>

namespace ondrel::testing {
namespace {

using rendaxtest::BoardClass;
using rendaxtest::GaugeColour;
using rendaxtest::ToneInput;
using rendaxtest::ToneWrite;
using ::testing::Contains;
using ::testing::Not;

// The log rules are 62 characters wide, and log lines are compared whole. With any other width the
// ordered lists would find no match, while Not(Contains(colons)) would pass without testing
// anything.
const std::string dollars(62, '$');
const std::string colons(62, ':');

// Scans, starts the master channel and runs the NIM test; `before` runs just before the test.
struct NimRun {
    // The whole run happens in the constructor, so a test only reads results afterwards. `before`
    // is the place for faults on the live demodulator: it comes after the scan and the master
    // set-up, which therefore run undisturbed, and before the first line that counts as the test's
    // own log.
    explicit NimRun(sim::Scenario scenario, const std::function<void(BenchWindow&)>& before = {})
        : bench(std::move(scenario))
    {
        bench.form->FormShow();
        bench.form->InitNIM_I2CBtnClick();
        // An EXPECT, because GoogleTest's ASSERT macros return from the function and cannot be
        // used in a constructor. A disabled button is reported and the run goes on.
        EXPECT_TRUE(bench.c().TestNIMBtn->isEnabled());
        if (before)
            before(bench);
        // The memo already holds the scan and initialisation lines, so its length before the click
        // marks where the test's lines begin: with 40 lines before and 100 after, `log` gets the
        // last 60. This holds only while the test appends to the memo; if it were cleared, the
        // start would lie past the end.
        const size_t from = bench.memo().size();
        bench.c().TestNIMBtn->click();
        const auto all = bench.memo();
        log.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }
    sim::Demodulator& demod() { return *bench.bridge(0).frontEnd().demodulator; }
    BenchWindow bench;
    std::vector<std::string> log; // the NIM test's lines
};

// One row of the table behind BenchNimTest: the board to simulate, then what the window must show
// when the test is over. `name` becomes part of the generated test's name, so it must be unique
// and use only letters, digits and underscores.
struct NimCase {
    const char* name;
    sim::Scenario scenario;
    std::vector<std::string> lines; // in this order
    uint8_t nimKind;
    std::string nimName;
    // Item of the hardware selector after the test. Board and module decide it together: on the
    // same plain board the Sharp, Serit SP2246 and Eardatek rows expect 0, 2 and 1.
    int hardwareType;
    std::string count;
    // 1 after a link test that counted no errors. The runs with errors and the run without a
    // module expect 0.
    int lamp;
    bool tone22kHzA; // Rg22kHzP2 enabled afterwards
    bool tone22kHzB; // Rg22kHzP1
};

// The log of a link test without faults. The readings and the 512 write/read rounds run twice,
// before and after the default values go to the demodulator, so their count lines occur twice.
// Only the line after the default values depends on the chip, and its wording differs too:
// "STV0903 Init OK" but "STV0910 Init done".
std::vector<std::string> LinkTestLines(const char* sequenceLine)
{
    return {std::string(62, '-'),
            "Repeater mode  OFF",
            "writing a value at address X seems OK",
            "trying to read 1000 times register X",
            "we have : 0 reading errors from 1000",
            "test: 512 writing/reading the Demodulator",
            "we have : 0 writing errors and 0 reading errors from 512",
            "Writing demodulator default values ==> OK",
            sequenceLine,
            "writing $5A at address X seems OK",
            "we try to do 1000 readings of register X after demodulator init",
            "we have : 0 reading errors from 1000",
            "test: 512 writing/reading the Demodulator after initialization",
            "we have : 0 writing errors and 0 reading errors from 512",
            std::string(62, '*'),
            " "};
}

// Keeps the order of the parts and of the lines inside them, since the result goes to an ordered
// comparison. Repeated lines stay, as the two passes of the link test need them.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<NimCase> NimCases()
{
    // Both captions are padded to the 62 columns of the rules: 26 + 9 + 27 for the title and 29 +
    // 13 + 20 for the end. The trailing spaces are part of the logged line, so they matter in the
    // comparison.
    const std::string title = std::string(26, ' ') + "NIM  Test" + std::string(27, ' ');
    const std::string end = std::string(29, ' ') + "END  Test NIM" + std::string(20, ' ');
    std::vector<NimCase> cases;
    // Without a module the test still runs to its closing rules and raises no dialog. The selector
    // is expected at 7 all the same, so that item does not depend on a module being found.
    cases.push_back({"NoModule", TwoChipBoardWithKind(0),
                     {dollars, title, dollars, "Trying to get the Demodulator serial number", "No NIM detected", colons,
                      "No NIM detected", colons, "ERROR: impossible to read a correct value from Demod chip",
                      "LNB A detected at 0v", dollars, end, dollars},
                     0, "NO NIM", 7, "??", 0, false, false});
    // The log gives the address in hexadecimal but the identity in decimal: 32 is 0x20 and 81, in
    // later rows, is 0x51. Here 0x20 at $d0 makes an STV0903 and module kind 1.
    cases.push_back(
        {"SharpOnAPlainBoard", OneChip("Rendax", 0xFF, 1),
         Join({{title, "I2C repeater OFF", " Reset Demod", "Demodulator Address = $d0", "we get the value = 32",
                "Demodulator is a STV0903", "NIM is a Samsung/Sharp or LG", "Sharp or Samsung NIM detected", colons,
                "  Rendax with NIM Sharp or Samsung detected  ", colons},
               LinkTestLines("STV0903 Init OK"),
               {std::string(20, ' ') + "Init ZeroTuner Sharp/Samsung", "ZeroTuner initialization ==> OK",
                "Reading values in STV6110 registers", "Reading STV6110 is OK", end}}),
         1, "SHARP/Samsung", 0, "0", 1, true, false});
    // Same address as the Sharp row, but identity 81 makes it an STV0913 and kind 2, and the other
    // tone group is enabled. The tuner line holds eleven register values without leading zeros ($8
    // is 0x08) and ends in a space, which has to match too.
    cases.push_back(
        {"SeritSp2246OnAPlainBoard", OneChip("Rendax", 0xFF, 2),
         Join({{"Demodulator Address = $d0", "we get the value = 81", "Demodulator is a STV0913",
                "NIM is a Serit SP2246 or similar", "Serit NIM detected", "  Rendax with NIM Serit SP2246 detected  "},
               LinkTestLines("STV0913 Init OK"),
               {"Reading values in STV6111 registers",
                "values found in STV6111 : $8 $41 $8f $82 $39 $1 $0 $43 $2 $b1 $11 ", end}}),
         2, "SERIT SP2246", 2, "0", 1, false, true});
    // The identity is 32 again, as for the Sharp module; only the address $d4 instead of $d0 turns
    // it into kind 3.
    cases.push_back(
        {"EardatekOnAPlainBoard", OneChip("Rendax", 0xFF, 3),
         Join({{"Demodulator Address = $d4", "we get the value = 32", "Demodulator is a STV0903", "NIM is an EARDATEK",
                "Eardatek NIM detected", "     Rendax with NIM  Eardatek detected  "},
               LinkTestLines("STV0903 Init OK"),
               {std::string(20, ' ') + "Init ZeroTuner Eardatek", "Reading ZeroTuner Eardatek setup", "Reading OK",
                end}}),
         3, "EARDATEK", 1, "0", 1, true, false});
    // The address line is expected twice, once in the search and once after the tuner check, next
    // to the lines that name the board. Both tone groups are enabled, as for the other STV0910
    // rows.
    cases.push_back(
        {"Fts4334OnThePro2", TwoChipBoardWithKind(5),
         Join({{"Demodulator Address = $d2", "we get the value = 81", "Demodulator is a STV0910A",
                "NIM is a SERIT_FTS4335/FTS4334L", colons, "  Rendax-Pro with NIM Serit FTS-4334 detected  ", colons},
               LinkTestLines("STV0910 Init done"),
               {std::string(20, ' ') + "Init Serit FTS-4335/34 ZeroTuner", "Reading values in STV6120 registers",
                "Reading STV6120 is OK", "Demodulator Address = $d2", "RendaxPro/Pro2 detected",
                "RendaxPro2 detected", end}}),
         5, "Serit FTS-4334", 7, "0", 1, true, true});
    // The search names the same module as for kind 5; the state ends at 6 in the run where both
    // LNAs answer. The list leaves out most link test lines because the row before already covers
    // them.
    cases.push_back({"Fts4334WithLnasOnThePro2", TwoChipBoardWithKind(6),
                     {"NIM is a SERIT_FTS4335/FTS4334L", "  Rendax-Pro with NIM Serit FTS-4334 detected  ",
                      "Writing demodulator default values ==> OK", "STV0910 Init done",
                      std::string(11, ' ') + "------ LNA booster detection ------",
                      "LNA found by reading the value : 32", "2nd LNA found by reading the value: 32",
                      "Reading STV6120 is OK", end},
                     6, "Serit FTS-4334", 7, "0", 1, true, true});
    cases.push_back({"Fts4334OnAV2Board", OneChip("Rendax", 0xF4, 5),
                     {"NIM is a SERIT_FTS4335/FTS4334L", "  Rendax with NIM Serit FTS-433x detected  ",
                      "LNA not found ", "Reading STV6120 is OK", end},
                     5, "?????", 3, "0", 1, true, true});
    cases.push_back({"Fts4339OnAV2Board", OneChip("Rendax", 0xF4, 7),
                     {"Demodulator Address = $d6", "we get the value = 81", "Demodulator is a STV0910A",
                      "NIM is a SERIT_FTS4339", "Serit FTS4339 NIM detected",
                      "  Rendax with NIM Serit FTS-4339 detected  ", "STV0910 Init done", "LNA not found ",
                      std::string(20, ' ') + "Init STV6111 ZeroTuner", "Reading values in STV6111_A registers",
                      "values found in STV6111_A : $8 $41 $8f $82 $39 $1 $0 $43 $2 $b1 $11 ",
                      "Demodulator Address = $d6", end},
                     7, "FTS-4339", 3, "0", 1, true, true});
    return cases;
}

class BenchNimTest : public ::testing::TestWithParam<NimCase> {};

TEST_P(BenchNimTest, NamesTheModuleAndTestsIt)
{
    const NimCase& c = GetParam();
    NimRun run(c.scenario);
    EXPECT_TRUE(InOrder(run.log, c.lines)) << ::testing::PrintToString(run.log);
    EXPECT_EQ(run.bench.state().NimKind, c.nimKind);
    EXPECT_EQ(run.bench.c().NimNameTxt->text().toStdString(), c.nimName);
    EXPECT_EQ(run.bench.c().HardwareType->ItemIndex(), c.hardwareType);
    EXPECT_EQ(run.bench.c().NbI2CerrorsTxt->text().toStdString(), c.count);
    EXPECT_EQ(run.bench.c().I2CerrorsLed->Tag(), c.lamp);
    EXPECT_EQ(run.bench.c().Rg22kHzP2->isEnabled(), c.tone22kHzA);
    EXPECT_EQ(run.bench.c().Rg22kHzP1->isEnabled(), c.tone22kHzB);
    // None of these runs, not even the one without a module, may raise a message box or end the
    // program.
    EXPECT_TRUE(run.bench.messages.empty()) << ::testing::PrintToString(run.bench.messages);
    EXPECT_EQ(run.bench.terminations, 0);
}

INSTANTIATE_TEST_SUITE_P(Modules, BenchNimTest, ::testing::ValuesIn(NimCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// Looks at the write trace and not at the register's value, so it also catches a write that leaves
// the value as it was. The value written does not matter.
bool Wrote(sim::Demodulator& d, uint16_t reg)
{
    for (const auto& [r, v] : d.writes())
        if (r == reg)
            return true;
    return false;
}

// Two kinds of evidence are used: register values show what the chip holds at the end, and the
// write trace shows order and absence, which the final values cannot.
TEST(BenchNimTestBoard, TheStv0910HoldsTheBenchSequenceAndTheTonesAfterwards)
{
    NimRun run(TwoChipBoardWithKind(5));
    sim::Demodulator& d = run.demod();
    EXPECT_EQ(d.reg(0xF453), 0x1E); // P1_TMGTHRISE
    EXPECT_EQ(d.reg(0xF253), 0x1E); // P2_TMGTHRISE
    EXPECT_EQ(d.reg(0xF11C), 0xFF); // OUTCFG
    EXPECT_EQ(d.reg(0xF241), 0xF9); // P2_CFRICFG
    EXPECT_EQ(d.reg(0xF250), 0xD2); // P2_TMGCFG
    EXPECT_EQ(d.reg(0xF551), 0x20); // P1_PDELCTRL2
    for (uint16_t clcs2 : {0xF43B, 0xF43C, 0xF23B, 0xF23C})
        EXPECT_FALSE(Wrote(d, clcs2)) << std::hex << clcs2;
    // The window's tone settings (both off) went to both paths: divider, then switch.
    const auto writes = d.writes();
    // Gives the position of the first write of exactly this register and value, or writes.size()
    // if there is none. A missing divider write therefore counts as last and fails the "divider
    // before switch" comparison.
    const auto at = [&](uint16_t reg, uint8_t value) {
        return std::find(writes.begin(), writes.end(), std::make_pair(reg, value)) - writes.begin();
    };
    EXPECT_LT(at(0xF706, 0xC0), at(0xF702, 0x02));
    EXPECT_LT(at(0xF746, 0xC0), at(0xF742, 0x02));
    // A missing switch write would also count as last and let the comparison above pass, so its
    // position has to lie inside the trace.
    EXPECT_LT(at(0xF742, 0x02), static_cast<std::ptrdiff_t>(writes.size()));
    // The tuner got its whole table.
    auto tuner = run.bench.bridge(0).frontEnd().tuners.tuner;
    ASSERT_TRUE(tuner);
    // Contains accepts any order and extra writes; the test asks only that each default value
    // reached its own register at some time.
    for (size_t r = 0; r < hw::Stv6120Defaults.size(); ++r)
        EXPECT_THAT(tuner->writes(), Contains(std::make_pair(static_cast<uint8_t>(r), hw::Stv6120Defaults[r])));
}

TEST(BenchNimTestBoard, SingleChipSequencesAndAllEightStv6110Defaults)
{
    {
        // The inner block ends this window's life before the second board is built, so the two
        // runs do not overlap.
        NimRun sharp(OneChip("Rendax", 0xFF, 1));
        EXPECT_EQ(sharp.demod().reg(0xF453), 0x20); // TMGTHRISE, STV0903 bench value
        // F22TX and the tone off on input A; nothing for input B.
        const auto writes = sharp.demod().writes();
        EXPECT_THAT(writes, Contains(std::make_pair(uint16_t{0xF1A9}, uint8_t{0x71})));
        EXPECT_THAT(writes, Contains(std::make_pair(uint16_t{0xF1A0}, uint8_t{0x02})));
        std::vector<std::pair<uint8_t, uint8_t>> expected;
        for (size_t r = 0; r < hw::Stv6110Defaults.size(); ++r)
            expected.emplace_back(static_cast<uint8_t>(r), hw::Stv6110Defaults[r]);
        // Stricter than the STV6120 check: the tuner's trace must equal the table, with registers
        // in rising order, each written once and nothing else written.
        EXPECT_EQ(sharp.bench.bridge(0).frontEnd().tuners.tuner->writes(), expected);
    }
    NimRun serit(OneChip("Rendax", 0xFF, 2));
    EXPECT_EQ(serit.demod().reg(0xF453), 0x1E); // TMGTHRISE, STV0913 bench value
}

// The demodulator search does not look at the board, so the module is still named in the log. Then
// the board class USB-NIM turns out not to fit kind 5, and the run stops before the framed board
// line and before the link test, with one message, one termination and all devices closed.
TEST(BenchNimTestBoard, AFts4334OnABoardOfNoClassEndsTheProgramCleanly)
{
    NimRun run(OneChip("USB <-> NIM tuner", 0xFF, 5));
    EXPECT_TRUE(InOrder(run.log, {"Demodulator is a STV0910A", "NIM is a SERIT_FTS4335/FTS4334L"}));
    EXPECT_THAT(run.log, Not(Contains(colons)));
    EXPECT_THAT(run.log, Not(Contains("Repeater mode  OFF")));
    EXPECT_EQ(run.bench.messages, std::vector<std::string>{"Hardware incompatible , we quit!"});
    EXPECT_EQ(run.bench.terminations, 1);
    EXPECT_FALSE(run.bench.anyOpen());
}

// The search goes on after a match: $d2 is accepted first, then $d6 answers with 0x20, a pair the
// identity table does not know. The earlier find must survive that error, the count must stay 0,
// and the unknown chip must not be written to.
TEST(BenchNimTestBoard, AnUnknownChipAtALaterAddressIsNotTaken)
{
    sim::Scenario s = TwoChipBoardWithKind(5);
    s.bridges[0].frontEnd.secondDemodAddress = 0xD6;
    s.bridges[0].frontEnd.secondDemodIdentity = 0x20;
    NimRun run(s);
    EXPECT_TRUE(InOrder(run.log, {"Demodulator Address = $d2", "NIM is a SERIT_FTS4335/FTS4334L",
                                  "Demodulator Address = $d6", "we get the value = 32", "ERROR : Unknown Demodulator",
                                  "  Rendax-Pro with NIM Serit FTS-4334 detected  ", "STV0910 Init done"}));
    EXPECT_EQ(run.bench.state().DemodI2cAddress, 0xD2);
    EXPECT_EQ(run.bench.state().NimKind, 5);
    EXPECT_EQ(run.bench.c().NbI2CerrorsTxt->text().toStdString(), "0");
    EXPECT_TRUE(run.bench.bridge(0).frontEnd().secondDemodulator->writes().empty());
}

TEST(BenchNimTestBoard, TheSequenceTimeOnTheBoardSetsTheGauge)
{
    // Every USB transfer a microframe: the STV0910's sequence takes board time, read on the program clock.
    sim::Scenario s = TwoChipBoardWithKind(5);
    s.bridges[0].usbRoundTripMicros = 125;
    NimRun run(s);
    const auto title = std::find(run.log.begin(), run.log.end(), std::string(12, ' ') + "STV0910 Demodulator setup");
    // The search starts at the sequence's title, so an earlier time line cannot be taken by
    // mistake. If the title is missing, both searches end at log.end() and the assertion below
    // catches it.
    const auto time = std::find_if(title, run.log.end(), [](const std::string& l) { return l.rfind("time to do it: ", 0) == 0; });
    ASSERT_NE(time, run.log.end());
    // The prefix is 15 characters long; stoi reads the number after it and stops at the first
    // character that is not a digit. The gauge is then checked against this logged time, so the
    // test need not fix an exact duration. Above 450 ms the time has passed the point where the
    // scale begins to fall.
    const int ms = std::stoi(time->substr(15));
    EXPECT_GT(ms, 450);
    const rendaxtest::I2cSpeed speed = rendaxtest::I2cSpeedOf(ms);
    EXPECT_EQ(run.bench.c().I2CnoiseGauge->value(), speed.value);
    EXPECT_FALSE(run.bench.c().I2CnoiseGauge->isHidden());
    EXPECT_FALSE(run.bench.c().I2CnoiseTxt->isHidden());
    EXPECT_TRUE(run.bench.c().writeTimeTxt->isHidden());
    EXPECT_TRUE(run.bench.c().LNAsuccessLED->isHidden());
}

// Writes are acknowledged, but the register reads back 0x00 whatever was written. In each pass the
// 1000 single readings all count, and of the 512 rounds 510 mismatch, because two agree with 0x00.
// Two passes give 2 * (1000 + 510) = 3020.
TEST(BenchLinkFaults, ARegisterThatKeepsNothingCountsOneErrorPerRead)
{
    sim::Scenario s = TwoChipBoardWithKind(5);
    s.bridges[0].frontEnd.writeTestReadback = 0x00;
    NimRun run(s);
    EXPECT_TRUE(InOrder(run.log, {"writing a value at address X seems OK", "writing at register X failed",
                                  "we have : 0 writing errors and 510 reading errors from 512",
                                  "writing in register X failed",
                                  "we have : 0 writing errors and 510 reading errors from 512"}));
    EXPECT_EQ(run.bench.state().I2cErrorCount, 3020u);
    EXPECT_EQ(run.bench.c().NbI2CerrorsTxt->text().toStdString(), "3020");
    EXPECT_EQ(run.bench.c().I2CerrorsLed->Tag(), 0);
}

TEST(BenchLinkFaults, ReadsRefusedAfterTheIdentityCountTwice)
{
    // The fault is on the register used for the link test, not on the one that holds the identity,
    // so the chip is still recognised and the test gets as far as its counting.
    NimRun run(TwoChipBoardWithKind(5), [](BenchWindow& b) { b.bridge(0).frontEnd().demodulator->refuseReads(0xF536); });
    EXPECT_TRUE(InOrder(run.log, {"Demodulator is a STV0910A", "we have : 2000 reading errors from 1000",
                                  "we have : 0 writing errors and 1022 reading errors from 512",
                                  "Writing demodulator default values ==> OK",
                                  "we have : 2000 reading errors from 1000"}));
    // Each refused single reading adds two errors, so 1000 readings give 2000. The 512 rounds give
    // 1022, two short of twice their number. Over both passes that makes 2 * (2000 + 1022) = 6044.
    EXPECT_EQ(run.bench.state().I2cErrorCount, 6044u);
    EXPECT_EQ(run.bench.c().I2CerrorsLed->Tag(), 0);
}

// Without the repeater write the link test has nothing to work with: its opening and closing rules
// are logged without the reset and repeater lines between them, and one message appears. The NIM
// test itself goes on to report the missing link, and the program is not ended.
TEST(BenchLinkFaults, ARefusedRepeaterWriteEndsTheLinkTest)
{
    NimRun run(TwoChipBoardWithKind(5), [](BenchWindow& b) { b.bridge(0).frontEnd().demodulator->refuseWrites(0xF12A); });
    EXPECT_EQ(run.bench.messages, std::vector<std::string>{"Probl\u00e8me liaison 12C avec le d\u00e9modulateur"});
    EXPECT_THAT(run.log, Not(Contains(" Reset Demod")));
    EXPECT_THAT(run.log, Not(Contains("Repeater mode  OFF")));
    EXPECT_TRUE(InOrder(run.log, {std::string(62, '-'), std::string(62, '*'), "ERROR: Demodulator not found !",
                                  "error in NIM choice(Sharp/ Serit / Eardatek / Serit Pro)? or I2C link to NIM not "
                                  "working",
                                  "Demodulator Address = $d2"}));
    // NoLink is a special value in the error count and not a number of errors, so the field shows
    // question marks for it.
    EXPECT_EQ(run.bench.state().I2cErrorCount, rendaxtest::LinkTest::NoLink);
    EXPECT_EQ(run.bench.c().NbI2CerrorsTxt->text().toStdString(), "????????");
    EXPECT_EQ(run.bench.c().I2CerrorsLed->Tag(), 0);
    EXPECT_FALSE(run.bench.c().Rg22kHzP2->isEnabled());
}

TEST(BenchLinkFaults, AFailedStv0910SequenceAdds300AndTheTimerRunsOn)
{
    // Only one register of the default sequence refuses its write. The timer is started by hand
    // here, to show that the NIM test does not leave it stopped.
    NimRun run(TwoChipBoardWithKind(5), [](BenchWindow& b) {
        b.bridge(0).frontEnd().demodulator->refuseWrites(0xF11C); // OUTCFG
        b.c().Timer1->start();
    });
    EXPECT_TRUE(InOrder(run.log, {"Problem writing demodulator default values", "STV0910 Init done",
                                  "we have : 0 reading errors from 1000"}));
    // Both passes read without errors, so the count is the fixed 300 for the failed sequence
    // alone. That is enough to put the lamp at 0, and the speed gauge stays hidden.
    EXPECT_EQ(run.bench.state().I2cErrorCount, 300u);
    EXPECT_EQ(run.bench.c().I2CerrorsLed->Tag(), 0);
    EXPECT_TRUE(run.bench.c().Timer1->isActive()) << "the device-B watch goes on";
    EXPECT_TRUE(run.bench.c().I2CnoiseGauge->isHidden());
}

TEST(BenchNimTables, DemodulatorIdentities)
{
    // Neither value is enough alone: 0x20 means kind 1 at 0xD0 and kind 3 at 0xD4, and 0x51 gives
    // kinds 2, 5 and 7 at three addresses. Empty braces mean that the pair is unknown. No row
    // gives kind 6, which shows up only in the run with LNAs.
    const struct {
        uint8_t address, identity;
        std::optional<uint8_t> kind;
    } cases[] = {{0xD0, 0x20, 1}, {0xD0, 0x51, 2}, {0xD4, 0x20, 3}, {0xD2, 0x51, 5}, {0xD6, 0x51, 7},
                 {0xD4, 0x51, {}}, {0xD2, 0x20, {}}, {0xD6, 0x20, {}}, {0xD0, 0x00, {}}};
    for (const auto& c : cases) {
        const auto id = rendaxtest::IdentifyDemodulator(c.address, c.identity);
        EXPECT_EQ(id ? std::optional<uint8_t>(id->nimKind) : std::nullopt, c.kind)
            << std::hex << int(c.address) << " " << int(c.identity);
    }
}

TEST(BenchNimTables, BoardLinesOfTheFts4334AndFts4339)
{
    // Builds a class with just the given flag set, or with none for nullptr, so each row shows
    // what a single flag does.
    auto with = [](bool BoardClass::*flag) {
        BoardClass b;
        if (flag)
            b.*flag = true;
        return b;
    };
    // An incompatible pair has an empty line and no item. No module (kind 0) also has no item but
    // does have a line and is not incompatible, so callers must not take a missing item for a
    // reason to stop.
    const struct {
        uint8_t kind;
        BoardClass board;
        const char* description;
        std::string line;
        std::optional<int> item;
        bool incompatible;
    } cases[] = {
        {5, with(&BoardClass::BoardPro2), "Rendax_Pro_TS2 A", "  Rendax-Pro with NIM Serit FTS-4334 detected  ", 6, false},
        {5, with(&BoardClass::BoardExpress), "Rendax-Express B", "  Rendax-Express with NIM Serit FTS-4334 detected  ", 5,
         false},
        {5, with(&BoardClass::BoardV2Plus), "Rendax_Pro_TS2 A", "  RendaxV2+ with NIM Serit FTS-4334 detected  ", 4, false},
        {5, with(&BoardClass::BoardPlain), "Rendax A", "  Rendax with NIM Serit FTS-433x detected  ", 3, false},
        {5, with(&BoardClass::BoardUsbNim), "USB <-> NIM tuner A", "", std::nullopt, true},
        {5, with(nullptr), "Rendax_Pro_TS2 A", "", std::nullopt, true},
        {7, with(&BoardClass::BoardPro2), "Rendax_Pro_TS2 A", "  Rendax-Pro with NIM Serit FTS-4339 detected  ", 6, false},
        {7, with(&BoardClass::BoardV2), "Rendax A", "  Rendax with NIM Serit FTS-4339 detected  ", 3, false},
        {0, with(&BoardClass::BoardPro2), "Rendax_Pro_TS2 A", "No NIM detected", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const rendaxtest::BoardLine line = rendaxtest::BoardLineOf(c.kind, c.board, c.description);
        EXPECT_EQ(line.line, c.line) << int(c.kind) << " " << c.description;
        EXPECT_EQ(line.hardwareType, c.item) << int(c.kind) << " " << c.description;
        EXPECT_EQ(line.incompatible, c.incompatible) << int(c.kind) << " " << c.description;
    }
}

TEST(BenchNimTables, I2cSpeedFromTheSequenceTime)
{
    // The rows fit 250 - (ms - 450) / 10 with the division cut to whole numbers and the result
    // held between 0 and 250: 459 ms still gives 250, 755 ms gives 250 - 30 = 220, and 2950 ms
    // reaches 0. The colour changes between 220 (lime) and 219 (money green).
    const struct {
        int64_t ms;
        int value;
        GaugeColour colour;
    } cases[] = {{450, 250, GaugeColour::Lime},       {460, 249, GaugeColour::Lime},
                 {1000, 195, GaugeColour::MoneyGreen}, {1500, 145, GaugeColour::MedGray},
                 {2000, 95, GaugeColour::Red},         {2950, 0, GaugeColour::Red},
                 {100, 250, GaugeColour::Lime},        {755, 220, GaugeColour::Lime},
                 {765, 219, GaugeColour::MoneyGreen},  {459, 250, GaugeColour::Lime},
                 {10'000, 0, GaugeColour::Red}};
    for (const auto& c : cases)
        EXPECT_EQ(rendaxtest::I2cSpeedOf(c.ms), (rendaxtest::I2cSpeed{c.value, c.colour})) << c.ms;
    EXPECT_EQ(rendaxtest::GaugeRgb(GaugeColour::MoneyGreen), 0xC0DCC0u);
}

TEST(BenchNimTables, ToneWritesByModuleKind)
{
    using W = std::vector<ToneWrite>;
    // The divider comes before the switch, and the switch takes 0x00 for on and 0x02 for off.
    // Kinds 5 to 7 have a register pair for each input. Kinds 1 to 3 use one pair for input A,
    // with divider 0xC0 for kind 3 and 0x71 for the other two. An empty list means that nothing is
    // written.
    const struct {
        uint8_t kind;
        ToneInput input;
        bool on;
        W writes;
    } cases[] = {
        {3, ToneInput::A, false, W{{0xF1A9, 0xC0}, {0xF1A0, 0x02}}},
        {1, ToneInput::A, true, W{{0xF1A9, 0x71}, {0xF1A0, 0x00}}},
        {2, ToneInput::A, false, W{{0xF1A9, 0x71}, {0xF1A0, 0x02}}},
        {1, ToneInput::B, true, W{}},
        {0, ToneInput::A, true, W{}},
        {5, ToneInput::A, true, W{{0xF746, 0xC0}, {0xF742, 0x00}}},
        {6, ToneInput::B, false, W{{0xF706, 0xC0}, {0xF702, 0x02}}},
        {7, ToneInput::B, true, W{{0xF706, 0xC0}, {0xF702, 0x00}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rendaxtest::ToneWrites(c.kind, c.input, c.on), c.writes) << int(c.kind);
}

} // namespace
} // namespace ondrel::testing
