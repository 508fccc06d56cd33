/*
 * Checks how the settings files become the values the program starts with. ConvertConfiguration
 * takes the main file, a second file that supplies the programme list and the UDP section, and a
 * context with the tuner kind and the board edition; its result is split by step and carries the
 * memo lines to be shown. The large tables feed it ini texts held in memory and check a part of
 * the result for each row. ReadConfiguration, tested last, takes a directory and a file name
 * instead, which shows what comes from a named file and what from the default one.
 */
#include "app/config/config_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ondrel::app;
using namespace ondrel::receiver;

namespace {

// Every memo line of a read, in the order the window writes them.
MemoLines AllMemo(const ConfigReadResult& r)
{
    MemoLines all;
    // The replaced values come right after the main file's own lines and before those of the later
    // steps. A memo list left out here would escape HasLine and the search for the password.
    for (const MemoLines* m : {&r.Step2MainFile.memo, &r.Step2MainFile.replacedValues, &r.Step3Buffers.memo, &r.Step4Captions.memo,
                               &r.Step5Calibration.memo, &r.Step6Report.memo, &r.Step7Switches.memo,
                               &r.Step9Displays.memo, &r.Step10SecondFile.memo})
        all.insert(all.end(), m->begin(), m->end());
    return all;
}

// Matches a whole line, not a part of one, so the expected text must carry any leading blanks.
bool HasLine(const ConfigReadResult& r, const std::string& line)
{
    const MemoLines all = AllMemo(r);
    return std::find(all.begin(), all.end(), line) != all.end();
}

ConfigReadContext Kind(uint8_t nimKind)
{
    ConfigReadContext c;
    c.NimKind = nimKind;
    return c;
}

// Sets the edition flags and leaves the tuner kind at its default; a row that needs both fills a
// context by hand, as "pro" does below.
ConfigReadContext OnEdition(bool pro, bool plus, bool v1)
{
    ConfigReadContext c;
    c.EditionPro = pro;
    c.EditionPlus = plus;
    c.EditionV1 = v1;
    return c;
}

struct Case {
    const char* name;
    std::string main;
    ConfigReadContext context;
    std::function<void(const ConfigReadResult&)> check;
    // Has a default, so a row may end after its check; the empty text then counts as a second file
    // without keys.
    std::string second = ""; // the [PIDs]/[UDP] file
};

const std::string Rule(70, 'x');
const char* const AdjustQpskError = "error reading AdjustQPSK in ondrelConfig.ini";
const char* const Cnr12Error = "error reading CNRmini_S_12 in ondrelConfig.ini";

} // namespace

TEST(ConfigRead, NoFileAtAllGivesEveryDefault)
{
    // The path does not exist, so each lookup gives the caller's default; the same profile serves
    // as main and second file.
    const ProfileFile none = ProfileFile::Load("/nonexistent/ondrelConfig.ini");
    const ConfigReadResult r = ConvertConfiguration(none, none, ConfigReadContext{});

    EXPECT_EQ(r.Step3Buffers.Totalbuffers, 10);
    // 1316 bytes for each buffer: 10 give 13160, and 20 give 26320 in the table further down.
    EXPECT_EQ(r.Step3Buffers.NbBufferTxt, "13160 bytes");
    EXPECT_EQ(r.Step4Captions.OM_ID, "NO-INI");
    // The column count is the length of the text shown, here the six characters of NO-INI.
    EXPECT_EQ(r.Step4Captions.ILSegmentCALLColumns, 6);
    EXPECT_TRUE(r.Step2MainFile.FrenchTexts);
    ASSERT_TRUE(r.Step12SymbolRate);
    // Padded to five digits from the first symbol-rate preset, whose default is 0250.
    EXPECT_EQ(r.Step12SymbolRate->mskSymbolRateText, "00250");
    EXPECT_FALSE(r.Step12SymbolRate->LowSRcheck);
    EXPECT_EQ(r.Step8Modes.DVBmodeRgIndices, (std::vector<int>{1, 0}));
    EXPECT_FALSE(r.Step9Displays.SetOledDisplayOn);
    EXPECT_FALSE(r.Step9Displays.SetDigoleDisplayOn);
    EXPECT_EQ(r.Step10SecondFile.IniProgramCount, 0);
    EXPECT_EQ(r.Step5Calibration.CalibrationPpm, 0.0);
    EXPECT_EQ(r.Step5Calibration.calibration_ppmTxt, "0.00 (i)");
    ASSERT_TRUE(r.Step7Switches.videoMode);
    EXPECT_EQ(r.Step7Switches.videoMode->RgAffichageIndex, 1);
    EXPECT_EQ(r.Step1Resets.RollOff, 0.35);

    // The whole log is compared, so an extra line fails as well: the defaults must draw no report
    // of a replaced value. The C/N minimums have two decimals here, as in 1.70, while the settings
    // table keeps 1.7dB.
    const MemoLines expected = {
        Rule,                       // end of the captions
        "not enough EEprom memory", // no EEPROM read given
        "AdjustQPSK: 0.00", "Adjust8PSK: 0.00", "Adjust16APSK: 0.00", "Adjust32APSK: 0.00", Rule,
        "CNRmini_12: 1.70", "CNRmini_23: 3.30", "CNRmini_34: 4.20", "CNRmini_56: 5.10", "CNRmini_67: 5.50",
        "CNRmini_78: 5.80", Rule,
    };
    EXPECT_EQ(AllMemo(r), expected);
}

// Compares the table entry by entry, so a key added to the reading needs its row here at the same
// place. Presets 6 to 8 repeat the defaults of presets 1 to 3, both for the symbol rates and for
// the frequencies.
TEST(ConfigRead, SettingsTableHoldsEveryKeyWithItsDefaultInReadOrder)
{
    // Every key of the settings table with the text it holds when the files give nothing but a programme
    // count of 1, in the order read: the version first, the main file (pllcorrection is converted, not
    // kept; the C/N minimums are kept with "dB" appended), the programme count, the first programme row,
    // the UDP section.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Version", "991h"},
        {"Langue", "Français"}, {"Totalbuffers", "10"}, {"Xposition", "0"}, {"YPosition", "0"}, {"DualScreen", "no"},
        {"Station_ID", "0"}, {"ForumPassword", "Lanterns"}, {"OM_ID", "NO-INI"}, {"Locator", "IN86XC"},
        {"Ville", "Ocean"}, {"DirectionAntenne", "Omni"}, {"GainAntennedB", "0"}, {"GainPreamplidB", "0"}, {"ReportServer", ""},
        {"SR1Value", "0250"}, {"SR1Text", "SR250"}, {"SR2Value", "0333"}, {"SR2Text", "SR333"},
        {"SR3Value", "2000"}, {"SR3Text", "SR2000"}, {"SR4Value", "4000"}, {"SR4Text", "SR4000"},
        {"SR5Value", "22000"}, {"SR5Text", "SR22000"}, {"SR6Value", "0250"}, {"SR6Text", "SR250"},
        {"SR7Value", "0333"}, {"SR7Text", "SR333"}, {"SR8Value", "2000"}, {"SR8Text", "SR2000"},
        {"Freq1Value", "01255000"}, {"Freq1Offset", "00000000"}, {"Freq1Doppler", "no"}, {"Freq1Text", "1255Mhz"},
        {"Freq1Fplug", "A"}, {"Freq1LNBvoltage", "0"}, {"Freq1_22kHz", "Off"},
        {"Freq2Value", "01280000"}, {"Freq2Offset", "00000000"}, {"Freq2Doppler", "no"}, {"Freq2Text", "1280Mhz"},
        {"Freq2Fplug", "A"}, {"Freq2LNBvoltage", "0"}, {"Freq2_22kHz", "Off"},
        {"Freq3Value", "01337000"}, {"Freq3Offset", "00000000"}, {"Freq3Doppler", "no"}, {"Freq3Text", "437Mhz"},
        {"Freq3Fplug", "A"}, {"Freq3LNBvoltage", "0"}, {"Freq3_22kHz", "Off"},
        {"Freq4Value", "01788000"}, {"Freq4Offset", "00000010"}, {"Freq4Doppler", "no"}, {"Freq4Text", "11538 Mhz"},
        {"Freq4Fplug", "A"}, {"Freq4LNBvoltage", "0"}, {"Freq4_22kHz", "Off"},
        {"Freq5Value", "01847000"}, {"Freq5Offset", "00000010"}, {"Freq5Doppler", "no"}, {"Freq5Text", "11597 MHz"},
        {"Freq5Fplug", "A"}, {"Freq5LNBvoltage", "0"}, {"Freq5_22kHz", "Off"},
        {"Freq6Value", "01255000"}, {"Freq6Offset", "00000000"}, {"Freq6Doppler", "no"}, {"Freq6Text", "1255Mhz"},
        {"Freq6Fplug", "A"}, {"Freq6LNBvoltage", "0"}, {"Freq6_22kHz", "Off"},
        {"Freq7Value", "01280000"}, {"Freq7Offset", "00000000"}, {"Freq7Doppler", "no"}, {"Freq7Text", "1280Mhz"},
        {"Freq7Fplug", "A"}, {"Freq7LNBvoltage", "0"}, {"Freq7_22kHz", "Off"},
        {"Freq8Value", "01337000"}, {"Freq8Offset", "00000000"}, {"Freq8Doppler", "no"}, {"Freq8Text", "437Mhz"},
        {"Freq8Fplug", "A"}, {"Freq8LNBvoltage", "0"}, {"Freq8_22kHz", "Off"},
        {"Calibration_ppm", "0"}, {"S2_QPSK_adjust", "0"}, {"S2_8PSK_adjust", "0"}, {"S2_16APSK_adjust", "0"},
        {"S2_32APSK_adjust", "0"}, {"CNRmini_S_12", "1.7dB"}, {"CNRmini_S_23", "3.3dB"}, {"CNRmini_S_34", "4.2dB"},
        {"CNRmini_S_56", "5.1dB"}, {"CNRmini_S_67", "5.5dB"}, {"CNRmini_S_78", "5.8dB"}, {"AutoPID", "yes"},
        {"SRscanmode", "narrow"}, {"SRsearchMode", "1"}, {"DVBmode", "DVBS"}, {"External_Auto", "no"},
        {"V2LNBmodule", "no"}, {"TS", "2"}, {"dsave_switch", "0"}, {"web_switch", "0"},
        {"udp_switch", "0"}, {"record_switch", "0"}, {"TsErrorBit_switch", "0"}, {"Expert_switch", "0"},
        {"Video_mode", "1"}, {"LowSR_switch", "0"}, {"BBgainAuto_switch", "0"}, {"OLED", "no"},
        {"Digole", "no"},
        {"NbProgramsIni", "1"},
        {"Program1", "Program1"}, {"PIDVideo1", "00000"}, {"PIDaudio1", "00000"}, {"CodecVideo1", "Mpeg2"}, {"CodecAudio1", "MPA"},
        {"TS_AddrUDP", "230.0.0.1"}, {"TS_Port", "1234"}, {"TS_LocalIP", "0.0.0.0"},
        {"Conf_AddrUDP", "231.0.0.1"}, {"Conf_Port", "5678"},
    };
    // One key in each file: pllcorrection shows that it is converted without being stored, and the
    // count of 1 brings in the keys of programme row 1 and of no other row.
    const ConfigReadResult r = ConvertConfiguration(ProfileFile::FromText("[ScanAndLock]\npllcorrection=1\n"),
                                                    ProfileFile::FromText("[PIDs]\nNbProgramsIni=1\n"), {});
    const auto& e = r.Settings.Entries();
    ASSERT_EQ(e.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(e[i].key, expected[i].first) << "entry " << i;
        EXPECT_EQ(e[i].value, expected[i].second) << e[i].key;
    }
    EXPECT_EQ(r.Settings.Find("pllcorrection"), nullptr);
    EXPECT_TRUE(r.Step7Switches.PllCorrectionOn);
}

TEST(ConfigRead, ValuesAndMemoLinesByCase)
{
    // The helpers return checks that copy their arguments with [=], since those are gone when the
    // check runs. Totalbuffers is cut to its low 16 bits and then held within 2 to 30: 65538 is
    // 65536 + 2 and gives 2, and -1 becomes 65535 and gives 30. A text that is empty, no number or
    // beyond 32 bits gives 6 and the memo line, whereas a missing key gives 10 without it.
    auto totalbuffers = [](int expected, bool bad) {
        return [=](const ConfigReadResult& r) {
            EXPECT_EQ(r.Step3Buffers.Totalbuffers, expected);
            EXPECT_EQ(HasLine(r, "bad buffer number"), bad);
        };
    };
    // The call sign is cut to eight characters, counted as characters and not as bytes: ÉtéF4ABCDE
    // keeps its first eight, although É and é take two bytes each in UTF-8. Accented letters,
    // dots, slashes and blanks are replaced by underscores, which gives _t_F4ABC. The settings
    // table must hold this cleaned text and not the one in the file. 12ABC is replaced by NO CALL,
    // while 09ABC is kept.
    auto omId = [](const char* expected, int columns) {
        return [=](const ConfigReadResult& r) {
            EXPECT_EQ(r.Step4Captions.OM_ID, expected);
            EXPECT_EQ(r.Settings.Get("OM_ID"), expected);
            EXPECT_EQ(r.Step4Captions.ILSegmentCALLColumns, columns);
        };
    };
    // Positions wrap to signed 16 bits without a line in this step's memo: 70000 - 65536 is 4464,
    // 65531 - 65536 is -5, and -32769 + 65536 is 32767. The wrap is reported in replacedValues
    // instead.
    auto position = [](int32_t left, int32_t top) {
        return [=](const ConfigReadResult& r) {
            EXPECT_EQ(r.Step7Switches.SavedWindowLeft, left);
            EXPECT_EQ(r.Step7Switches.SavedWindowTop, top);
            EXPECT_TRUE(r.Step7Switches.memo.empty());
        };
    };
    // The count keeps its low 8 bits, so 258 gives 2 and -1 becomes 255. Counts of 8 and 10 are
    // lowered to 6, but 11 and 255 are too far out and give 0, as does a text that is no number.
    auto programs = [](int count) {
        return [=](const ConfigReadResult& r) { EXPECT_EQ(r.Step10SecondFile.IniProgramCount, count); };
    };
    // The rate can overrule the switch: 179 sets the low-rate mark with the switch at its default
    // 0, and 6500 clears it with the switch at 1, while at 4000 the switch decides. The rate keeps
    // its low 16 bits, so 70000 shows as 04464.
    auto symbolRate = [](const char* text, bool lowSr) {
        return [=](const ConfigReadResult& r) {
            ASSERT_TRUE(r.Step12SymbolRate);
            EXPECT_EQ(r.Step12SymbolRate->mskSymbolRateText, text);
            EXPECT_EQ(r.Step12SymbolRate->LowSRcheck, lowSr);
        };
    };
    // A number other than 1 is a manual gain, halved towards zero into a step: 7 gives 3 and -3
    // gives -1. On the STB6100, kind 3, the position is the step + 7, so a setting of 6 gives step
    // 3 and position 10; in the rows of the other kinds it is the step itself. A step outside the
    // tuner's range becomes step 0: 16 on kind 3 would be step 8, beyond its 7, and gives position
    // 7, and 40 on kind 1 gives position 0.
    auto gain = [](std::optional<int> gainPosition, BasebandGainSetter setter, bool tsCroise, bool disable) {
        return [=](const ConfigReadResult& r) {
            const ConfigStep11BasebandGain& g = r.Step11BasebandGain;
            EXPECT_TRUE(g.apply);
            EXPECT_FALSE(g.CboxBBgainChecked);
            EXPECT_EQ(g.TbarBaseBandGainPosition, gainPosition);
            EXPECT_EQ(g.setter, setter);
            // In the rows, kinds 6 and 7 ask for this extra step and kinds 2 and 6 for the
            // disabled box; neither flag follows from the other.
            EXPECT_EQ(g.thenSetTScroise, tsCroise);
            EXPECT_EQ(g.disableCboxBBgain, disable);
        };
    };
    // The pair is the item to select and the display mode. The number keeps its low 8 bits, so 259
    // counts as 3 and gives item 2 with mode 2; the numbers 2 to 4 share item 2 and differ in the
    // mode, which is one less than the number. nullopt is for a setting that selects nothing, such
    // as 0 or a word.
    auto videoMode = [](std::optional<std::pair<int, int>> expected) {
        return [=](const ConfigReadResult& r) {
            const auto& v = r.Step7Switches.videoMode;
            ASSERT_EQ(v.has_value(), expected.has_value());
            if (v) {
                EXPECT_EQ(v->RgAffichageIndex, expected->first);
                EXPECT_EQ(v->DisplayMode, expected->second);
            }
        };
    };
    // The first memo line of the step belongs to this adjustment, whether it gives the value or
    // the error. nan, -inf and the overflowing 1e999 are refused like 1,5 and leave 0, so no value
    // that is not finite gets into the report.
    auto adjustQpsk = [](double value, const char* line) {
        return [=](const ConfigReadResult& r) {
            EXPECT_EQ(r.Step6Report.AdjustQPSK, value);
            EXPECT_EQ(r.Step6Report.memo.at(0), line);
        };
    };
    // Index 5, because the four adjustment lines and the rule take 0 to 4. A refused text puts the
    // default 1.7dB into the settings table, not the text itself; an accepted 2.5 is stored as
    // 2.5dB and logged as 2.50.
    auto cnr12 = [](const char* text, const char* line) {
        return [=](const ConfigReadResult& r) {
            EXPECT_EQ(r.Settings.Get("CNRmini_S_12"), text);
            EXPECT_EQ(r.Step6Report.memo.at(5), line);
        };
    };
    // No EEPROM record is given in these rows, so the setting decides. -1 is an ordinary value and
    // not a sign for a missing one; nan and 1e6, which is outside -100 to 100, are refused, which
    // gives 0 and the error line.
    auto calibration = [](double ppm, const char* text, bool errorLine) {
        return [=](const ConfigReadResult& r) {
            EXPECT_EQ(r.Step5Calibration.CalibrationPpm, ppm);
            EXPECT_EQ(r.Step5Calibration.calibration_ppmTxt, text);
            EXPECT_EQ(HasLine(r, "error reading Calibration ppm in Scan&Zorvel.ini"), errorLine);
        };
    };
    // The edition decides first: the same "yes" that turns the OLED on for a Pro does nothing on a
    // V1. Digole counts as on for a type number such as 22 and as off for 0. In these rows the
    // detection heading comes with the OLED and not with the Digole display.
    auto displays = [](bool oled, bool digole, bool detectionLines) {
        return [=](const ConfigReadResult& r) {
            EXPECT_EQ(r.Step9Displays.SetOledDisplayOn, oled);
            EXPECT_EQ(r.Step9Displays.SetDigoleDisplayOn, digole);
            EXPECT_EQ(HasLine(r, "                  External display detection"), detectionLines);
        };
    };
    // The setting enables the group on a + but not on a Pro, and a V1 has it enabled without the
    // setting.
    auto lnb = [](bool enable) {
        return [=](const ConfigReadResult& r) { EXPECT_EQ(r.Step8Modes.EnableRgLNB, enable); };
    };
    // The items are compared in order: DVBS2 gives 0, 1 and AUTO gives 0, 2, against 1, 0 for the
    // default DVBS. The word is case-sensitive, so dvbs2 selects nothing.
    auto dvbMode = [](std::vector<int> indices) {
        return [=](const ConfigReadResult& r) { EXPECT_EQ(r.Step8Modes.DVBmodeRgIndices, indices); };
    };

    // A row names only the keys it is about, and the rest take their defaults. The fifth member,
    // where given, is the text of the second file, which alone supplies the programmes and the UDP
    // settings.
    const std::vector<Case> cases = {
        {"Totalbuffers 1", "[TSbuffer]\nTotalbuffers=1", {}, totalbuffers(2, false)},
        {"Totalbuffers 31", "[TSbuffer]\nTotalbuffers=31", {}, totalbuffers(30, false)},
        {"Totalbuffers low 16 bits", "[TSbuffer]\nTotalbuffers=65538", {}, totalbuffers(2, false)},
        {"Totalbuffers -1", "[TSbuffer]\nTotalbuffers=-1", {}, totalbuffers(30, false)},
        {"Totalbuffers abc", "[TSbuffer]\nTotalbuffers=abc", {}, totalbuffers(6, true)},
        {"Totalbuffers beyond 32 bits", "[TSbuffer]\nTotalbuffers=4294967298", {}, totalbuffers(6, true)},
        {"Totalbuffers empty", "[TSbuffer]\nTotalbuffers=", {}, totalbuffers(6, true)},
        {"buffer text", "[TSbuffer]\nTotalbuffers=+20", {},
         [](const ConfigReadResult& r) { EXPECT_EQ(r.Step3Buffers.NbBufferTxt, "26320 bytes"); }},

        {"OM_ID of ten letters", "[WebMonitoring]\nOM_ID=ABCDEFGHIJ", {}, omId("ABCDEFGH", 8)},
        {"OM_ID 12..", "[WebMonitoring]\nOM_ID=12ABC", {}, omId("NO CALL", 7)},
        {"OM_ID 09..", "[WebMonitoring]\nOM_ID=09ABC", {}, omId("09ABC", 5)},
        {"OM_ID letter first", "[WebMonitoring]\nOM_ID=F4ABC", {}, omId("F4ABC", 5)},
        {"OM_ID path characters", "[WebMonitoring]\nOM_ID=../a b", {}, omId("___a_b", 6)},
        {"OM_ID accented, cut by characters", "[WebMonitoring]\nOM_ID=ÉtéF4ABCDE", {}, omId("_t_F4ABC", 8)},

        {"NbProgramsIni 8", "", {}, programs(6), "[PIDs]\nNbProgramsIni=8"},
        {"NbProgramsIni 11", "", {}, programs(0), "[PIDs]\nNbProgramsIni=11"},
        {"NbProgramsIni 10", "", {}, programs(6), "[PIDs]\nNbProgramsIni=10"},
        {"NbProgramsIni -1", "", {}, programs(0), "[PIDs]\nNbProgramsIni=-1"},
        {"NbProgramsIni 258", "", {}, programs(2), "[PIDs]\nNbProgramsIni=258"},
        {"NbProgramsIni bad", "", {}, programs(0), "[PIDs]\nNbProgramsIni=two"},
        {"programme rows", "", {},
         [](const ConfigReadResult& r) {
             // The count is asserted before the rows are read. Programme 1 gives some of its keys
             // and programme 2 none, and the gaps are filled with defaults, the name with the
             // row's own number. The row after the count stays empty and does not become Program3.
             ASSERT_EQ(r.Step10SecondFile.IniProgramCount, 2);
             const auto& t = r.Step10SecondFile.IniProgramTable;
             EXPECT_EQ(t[0].name, "News");
             EXPECT_EQ(t[0].videoPid, "00256");
             EXPECT_EQ(t[0].audioCodec, "AAC");
             EXPECT_EQ(t[1].name, "Program2");
             EXPECT_EQ(t[1].videoCodec, "Mpeg2");
             EXPECT_EQ(t[2].name, "");
             EXPECT_EQ(r.Settings.Get("TS_AddrUDP"), "239.1.1.1");
         },
         "[PIDs]\nNbProgramsIni=2\nProgram1=News\nPIDVideo1=00256\nCodecAudio1=AAC\n[UDP]\nTS_AddrUDP=239.1.1.1"},
        {"[PIDs] and [UDP] of the main file are not the second file's", "[PIDs]\nNbProgramsIni=3\n[UDP]\nTS_Port=1",
         {}, [](const ConfigReadResult& r) {
             // Both keys stand in the main file, where they have no effect: the count stays 0 and
             // the port keeps its default. AutoPID, of the same [PIDs] section, is nevertheless a
             // key of the main file.
             EXPECT_EQ(r.Step10SecondFile.IniProgramCount, 0);
             EXPECT_EQ(r.Settings.Get("TS_Port"), "1234");
         }},

        {"LowSR 1, SR 4000", "[buttons]\nLowSR_switch=1\n[SRPresetButtons]\nSR1Value=4000", {},
         symbolRate("04000", true)},
        {"LowSR 0, SR 4000", "[buttons]\nLowSR_switch=0\n[SRPresetButtons]\nSR1Value=4000", {},
         symbolRate("04000", false)},
        {"LowSR 0, SR 179", "[SRPresetButtons]\nSR1Value=179", {}, symbolRate("00179", true)},
        {"LowSR 1, SR 6500", "[buttons]\nLowSR_switch=1\n[SRPresetButtons]\nSR1Value=6500", {},
         symbolRate("06500", false)},
        {"SR1 low 16 bits", "[SRPresetButtons]\nSR1Value=70000", {}, symbolRate("04464", false)},
        {"SR1 bad", "[SRPresetButtons]\nSR1Value=25O", {},
         [](const ConfigReadResult& r) { EXPECT_FALSE(r.Step12SymbolRate); }},

        {"BBgain 6 on kind 3", "[buttons]\nBBgainAuto_switch=6", Kind(3),
         gain(10, BasebandGainSetter::STB6100, false, false)},
        {"BBgain 40 on kind 1", "[buttons]\nBBgainAuto_switch=40", Kind(1),
         gain(0, BasebandGainSetter::STV6110, false, false)},
        {"BBgain -3 on kind 3", "[buttons]\nBBgainAuto_switch=-3", Kind(3),
         gain(6, BasebandGainSetter::STB6100, false, false)},
        {"BBgain 16 on kind 3", "[buttons]\nBBgainAuto_switch=16", Kind(3),
         gain(7, BasebandGainSetter::STB6100, false, false)},
        {"BBgain 17 on kind 4", "[buttons]\nBBgainAuto_switch=17", Kind(4),
         gain(8, BasebandGainSetter::STV6110, false, false)},
        {"BBgain 7 on kind 2", "[buttons]\nBBgainAuto_switch=7", Kind(2),
         gain(3, BasebandGainSetter::STV6111, false, true)},
        {"BBgain 4 on kind 6", "[buttons]\nBBgainAuto_switch=4", Kind(6),
         gain(2, BasebandGainSetter::STV6120, true, true)},
        {"BBgain 4 on kind 7", "[buttons]\nBBgainAuto_switch=4", Kind(7),
         gain(2, BasebandGainSetter::STV6111, true, false)},
        {"BBgain 1 is automatic", "[buttons]\nBBgainAuto_switch=1", Kind(1),
         [](const ConfigReadResult& r) {
             // 1 means automatic: the box is ticked and no slider position is given, so the number
             // must not be halved into a step.
             EXPECT_TRUE(r.Step11BasebandGain.CboxBBgainChecked);
             EXPECT_FALSE(r.Step11BasebandGain.TbarBaseBandGainPosition);
         }},
        {"BBgain bad on kind 5", "[buttons]\nBBgainAuto_switch=x", Kind(5),
         [](const ConfigReadResult& r) {
             // Without a usable number no gain is applied, but the box is disabled all the same,
             // because that depends on the tuner kind and not on the setting.
             EXPECT_FALSE(r.Step11BasebandGain.apply);
             EXPECT_TRUE(r.Step11BasebandGain.disableCboxBBgain);
         }},

        {"Video_mode 0", "[buttons]\nVideo_mode=0", {}, videoMode(std::nullopt)},
        {"Video_mode 2", "[buttons]\nVideo_mode=2", {}, videoMode(std::pair{2, 1})},
        {"Video_mode 4", "[buttons]\nVideo_mode=4", {}, videoMode(std::pair{2, 3})},
        {"Video_mode 5", "[buttons]\nVideo_mode=5", {}, videoMode(std::pair{0, 0})},
        {"Video_mode low 8 bits", "[buttons]\nVideo_mode=259", {}, videoMode(std::pair{2, 2})},
        {"Video_mode bad", "[buttons]\nVideo_mode=big", {}, videoMode(std::nullopt)},

        {"adjustment", "[Report]\nS2_QPSK_adjust=-1.25", {}, adjustQpsk(-1.25, "AdjustQPSK: -1.25")},
        {"adjustment with a comma", "[Report]\nS2_QPSK_adjust=1,5", {}, adjustQpsk(0, AdjustQpskError)},
        {"adjustment nan", "[Report]\nS2_QPSK_adjust=nan", {}, adjustQpsk(0, AdjustQpskError)},
        {"adjustment inf", "[Report]\nS2_QPSK_adjust=-inf", {}, adjustQpsk(0, AdjustQpskError)},
        {"adjustment overflow", "[Report]\nS2_QPSK_adjust=1e999", {}, adjustQpsk(0, AdjustQpskError)},
        {"32APSK adjustment", "[Report]\nS2_32APSK_adjust=x", {},
         [](const ConfigReadResult& r) {
             EXPECT_EQ(r.Step6Report.memo.at(3), "error reading Adjust32APSK in ondrelConfig.ini");
         }},
        {"C/N text", "[Report]\nCNRmini_S_12=2.5", {}, cnr12("2.5dB", "CNRmini_12: 2.50")},
        {"C/N text bad", "[Report]\nCNRmini_S_12=2,5", {}, cnr12("1.7dB", Cnr12Error)},
        {"C/N text nan", "[Report]\nCNRmini_S_12=NaN", {}, cnr12("1.7dB", Cnr12Error)},

        {"Calibration_ppm 1.5", "[NIMcalibration]\nCalibration_ppm=1.5", {}, calibration(1.5, "1.50 (i)", false)},
        {"Calibration_ppm -1", "[NIMcalibration]\nCalibration_ppm=-1", {}, calibration(-1.0, "-1.00 (i)", false)},
        {"Calibration_ppm 1,5", "[NIMcalibration]\nCalibration_ppm=1,5", {}, calibration(0, "0.00 (i)", true)},
        {"Calibration_ppm nan", "[NIMcalibration]\nCalibration_ppm=nan", {}, calibration(0, "0.00 (i)", true)},
        {"Calibration_ppm implausible", "[NIMcalibration]\nCalibration_ppm=1e6", {}, calibration(0, "0.00 (i)", true)},

        {"positions", "[Position]\nXposition=-10\nYPosition=12.5", {},
         [](const ConfigReadResult& r) {
             // Each coordinate is judged by itself: 12.5 is no whole number, so the top has no
             // value, while the left one is kept.
             EXPECT_EQ(r.Step7Switches.SavedWindowLeft, -10);
             EXPECT_FALSE(r.Step7Switches.SavedWindowTop);
             EXPECT_EQ(r.Step7Switches.memo, MemoLines{"bad value for Yposition in ondrel.ini"});
         }},
        // Positions keep their low 16 bits, signed.
        {"positions -5, 32767", "[Position]\nXposition=-5\nYPosition=32767", {}, position(-5, 32767)},
        {"positions 32768, 65531", "[Position]\nXposition=32768\nYPosition=65531", {}, position(-32768, -5)},
        {"positions 70000, -32769", "[Position]\nXposition=70000\nYPosition=-32769", {}, position(4464, 32767)},
        {"step 7 memo order", "[Position]\nXposition=a\nYPosition=b\n[buttons]\nTsErrorBit_switch=c", {},
         [](const ConfigReadResult& r) {
             // The lines follow the order of the reading and not that of the file, which has the
             // positions first.
             EXPECT_EQ(r.Step7Switches.memo, (MemoLines{"bad value for TSerrorBit_switch in ondrel.ini",
                                                        "bad value for Xposition in ondrel.ini",
                                                        "bad value for Yposition in ondrel.ini"}));
             EXPECT_FALSE(r.Step7Switches.RgTSerrorBitIndex);
         }},
        {"TsErrorBit 5 is the last item", "[buttons]\nTsErrorBit_switch=5", {},
         [](const ConfigReadResult& r) { EXPECT_EQ(r.Step7Switches.RgTSerrorBitIndex, 1); }},
        {"switches", "[buttons]\nTS=1\nweb_switch=2\nrecord_switch=x\nExpert_switch=0\ndsave_switch=yes\n"
                     "[ScanAndLock]\nSRscanmode=wide\nSRsearchMode=0\n[Position]\nDualScreen=yes",
         {}, [](const ConfigReadResult& r) {
             // record_switch=x and dsave_switch=yes count as on and Expert_switch=0 as off, so
             // these switches need no particular text to be on. TS differs, with 1 for on and 2
             // for off, and the number of web_switch is also the picture choice.
             const auto& s = r.Step7Switches;
             EXPECT_TRUE(s.TScroiseOn);
             EXPECT_TRUE(s.WebOn);
             EXPECT_EQ(s.ChoixImageIndex, 2);
             EXPECT_TRUE(s.RecordOn);
             EXPECT_FALSE(s.ExpertOn);
             EXPECT_TRUE(s.WideSRScan);
             EXPECT_EQ(s.RgSRfixIndex, 0);
             EXPECT_TRUE(s.DualScreen);
             EXPECT_TRUE(r.Step15Final.SaveOnOffOn);
         }},
        {"web switch 7: on, no picture choice", "[buttons]\nweb_switch=7", {},
         [](const ConfigReadResult& r) {
             // Being on does not depend on a valid picture choice: 7 turns the web output on, but
             // no item is selected.
             EXPECT_TRUE(r.Step7Switches.WebOn);
             EXPECT_FALSE(r.Step7Switches.ChoixImageIndex);
         }},
        {"language other than French", "[Language]\nLangue=English", {},
         [](const ConfigReadResult& r) { EXPECT_FALSE(r.Step2MainFile.FrenchTexts); }},

        {"DVBmode AUTO", "[modulation]\nDVBmode=AUTO", {}, dvbMode({0, 2})},
        {"DVBmode DVBS2", "[modulation]\nDVBmode=DVBS2", {}, dvbMode({0, 1})},
        {"DVBmode other", "[modulation]\nDVBmode=dvbs2", {}, dvbMode({})},

        {"OLED on a Pro", "[Display]\nOLED=yes", OnEdition(true, false, false), displays(true, false, true)},
        {"Digole type on a +", "[Display]\nDigole=22", OnEdition(false, true, false), displays(false, true, false)},
        {"Digole 0", "[Display]\nDigole=0", OnEdition(true, false, false), displays(false, false, false)},
        {"displays on a V1", "[Display]\nOLED=yes\nDigole=yes", OnEdition(false, false, true),
         displays(false, false, false)},

        {"LNB module on a +", "[RendaxV2]\nV2LNBmodule=yes", OnEdition(false, true, false), lnb(true)},
        {"LNB module on a Pro", "[RendaxV2]\nV2LNBmodule=yes", OnEdition(true, false, false), lnb(false)},
        {"LNB on a V1", "", OnEdition(false, false, true), lnb(true)},

        {"password never in the log", "[WebMonitoring]\nForumPassword=S3cret!\nOM_ID=S3cret!", {},
         [](const ConfigReadResult& r) {
             // The settings table keeps the password as it is, while no memo line may contain it.
             // OM_ID holds the same text, so a line that quoted the call sign would be caught as
             // well; the search leaves off the exclamation mark, which the cleaning of the call
             // sign may replace.
             EXPECT_EQ(r.Settings.Get("ForumPassword"), "S3cret!");
             for (const std::string& line : AllMemo(r))
                 EXPECT_EQ(line.find("S3cret"), std::string::npos) << line;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(ConvertConfiguration(ProfileFile::FromText(c.main), ProfileFile::FromText(c.second), c.context));
    }
}

// replacedValues is kept apart from the memo lines of the steps. A line gives the section, key and
// text as found, then the reason, then what is used instead or that the setting is ignored.
TEST(ConfigRead, EveryValueNotTakenAsItStandsIsSaidOnceWithWhatIsUsedInstead)
{
    struct Case {
        const char* name;
        std::string main;
        ConfigReadContext context;
        // Compared as a whole and in order, so an empty list demands silence and a value reported
        // twice fails.
        MemoLines lines;
        std::string second = "";
    };
    // Edition and tuner kind together: the OLED setting is looked at on a Pro, and kind 5 has no
    // automatic gain, so a setting of 1 is reported for it.
    ConfigReadContext pro;
    pro.EditionPro = true;
    pro.NimKind = 5;
    // The text is judged, not the result: 65538 is reported although its low 16 bits, 2, are in
    // range. Words must match exactly, so Yes and dvbs2 are reported. A setting that is not used
    // draws no line, such as OLED=1 on a V1, or PIDVideo1=bad once a count of 11 has become 0.
    // SR1Value=70000 is reported, SR3Value=70000 is not. Gains are judged as steps: on the STB6100
    // -10 is step -5 and accepted, while -12 is step -6 and replaced by step 0.
    const std::vector<Case> cases = {
        {"no file: the defaults", "", {}, {}},
        {"every default written out", "[TSbuffer]\nTotalbuffers=10\n[Position]\nDualScreen=no\n[buttons]\nTS=2\n"
                                      "Video_mode=1\nBBgainAuto_switch=0\n[PIDs]\nAutoPID=yes\nNbProgramsIni=0\n",
         Kind(1), {}},
        {"buffers", "[TSbuffer]\nTotalbuffers=abc", {},
         {"[TSbuffer] Totalbuffers=abc: not a whole number; 6 is used instead"}},
        {"buffers beyond their range and their 16 bits", "[TSbuffer]\nTotalbuffers=65538", {},
         {"[TSbuffer] Totalbuffers=65538: outside 2 to 30; 2 is used instead"}},
        {"buffers below their range", "[TSbuffer]\nTotalbuffers=-1", {},
         {"[TSbuffer] Totalbuffers=-1: outside 2 to 30; 30 is used instead"}},
        {"position and screens", "[Position]\nXposition=70000\nYPosition=top\nDualScreen=Yes", {},
         {"[Position] Xposition=70000: outside -32768 to 32767; 4464 is used instead",
          "[Position] YPosition=top: not a whole number; the setting is ignored",
          "[Position] DualScreen=Yes: not \"yes\" or \"no\"; \"no\" is used instead"}},
        {"symbol-rate presets", "[SRPresetButtons]\nSR1Value=70000\nSR2Value=fast\nSR3Value=70000", {},
         {"[SRPresetButtons] SR1Value=70000: outside 0 to 65535; 4464 is used instead",
          "[SRPresetButtons] SR2Value=fast: not a whole number; the preset leaves the symbol rate as it is"}},
        {"a frequency preset", "[FreqPresetButtons]\nFreq3Value=x\nFreq3Offset=+-1\nFreq3Doppler=oui\nFreq3Text=any\n"
                               "Freq3Fplug=C\nFreq3LNBvoltage=14\nFreq3_22kHz=on",
         {},
         {"[FreqPresetButtons] Freq3Value=x: not a whole number; the preset tunes nothing",
          "[FreqPresetButtons] Freq3Offset=+-1: not a whole number; the preset leaves the LNB offset as it is",
          "[FreqPresetButtons] Freq3Doppler=oui: not \"yes\" or \"no\"; \"no\" is used instead",
          "[FreqPresetButtons] Freq3Fplug=C: not \"A\" or \"B\"; \"A\" is used instead",
          "[FreqPresetButtons] Freq3LNBvoltage=14: not 0, 13 or 18; 0 is used instead",
          "[FreqPresetButtons] Freq3_22kHz=on: not \"Off\", \"On\" or \"TS\"; \"Off\" is used instead"}},
        {"calibration without a record on the board", "[NIMcalibration]\nCalibration_ppm=250", {},
         {"[NIMcalibration] Calibration_ppm=250: not a number of ppm from -100 to 100; 0 is used instead"}},
        {"report decibels", "[Report]\nS2_QPSK_adjust=60\nS2_8PSK_adjust=-1.5\nCNRmini_S_34=x", {},
         {"[Report] S2_QPSK_adjust=60: not a number of dB from -50 to 50; 0 is used instead",
          "[Report] CNRmini_S_34=x: not a number of dB from -50 to 50; 4.2 is used instead"}},
        {"words", "[PIDs]\nAutoPID=oui\n[ScanAndLock]\nSRscanmode=large\nSRsearchMode=2\n[modulation]\nDVBmode=dvbs2\n"
                  "[WorkingMode]\nExternal_Auto=1\n[RendaxV2]\nV2LNBmodule=1\n[buttons]\nTS=3",
         {},
         {"[PIDs] AutoPID=oui: not \"yes\" or \"no\"; \"yes\" is used instead",
          "[ScanAndLock] SRscanmode=large: not \"wide\" or \"narrow\"; \"narrow\" is used instead",
          "[ScanAndLock] SRsearchMode=2: not 0 (fixed) or 1 (scan); 1 (scan) is used instead",
          "[modulation] DVBmode=dvbs2: not DVBS, DVBS2 or AUTO; the setting is ignored",
          "[WorkingMode] External_Auto=1: not \"yes\" or \"no\"; \"no\" is used instead",
          "[RendaxV2] V2LNBmodule=1: not \"yes\" or \"no\"; \"no\" is used instead",
          "[buttons] TS=3: not 1 (on) or 2 (off); 2 (off) is used instead"}},
        {"numbered switches", "[buttons]\nTsErrorBit_switch=5\nVideo_mode=257", {},
         {"[buttons] TsErrorBit_switch=5: outside 0 to 1; 1 is used instead",
          "[buttons] Video_mode=257: not 1 to 5; 1 is used instead"}},
        {"switches that are ignored", "[buttons]\nTsErrorBit_switch=on\nVideo_mode=9\nBBgainAuto_switch=auto", Kind(1),
         {"[buttons] TsErrorBit_switch=on: not a whole number; the setting is ignored",
          "[buttons] Video_mode=9: not 1 to 5; the setting is ignored",
          "[buttons] BBgainAuto_switch=auto: not a whole number; the setting is ignored"}},
        {"a gain beyond the STV6110's steps", "[buttons]\nBBgainAuto_switch=40", Kind(1),
         {"[buttons] BBgainAuto_switch=40: a gain step outside 0 to 8; step 0 is used instead"}},
        {"a gain beyond the STB6100's steps", "[buttons]\nBBgainAuto_switch=-12", Kind(3),
         {"[buttons] BBgainAuto_switch=-12: a gain step outside -5 to 7; step 0 is used instead"}},
        {"the STB6100's lowest step", "[buttons]\nBBgainAuto_switch=-10", Kind(3), {}},
        {"automatic gain on the STV6120", "[buttons]\nBBgainAuto_switch=1\n[Display]\nOLED=1", pro,
         {"[buttons] BBgainAuto_switch=1: the automatic gain, which this tuner does not have; the manual gain is kept",
          "[Display] OLED=1: not \"yes\" or \"no\"; \"no\" is used instead"}},
        {"the display setting on a board without displays", "[Display]\nOLED=1", OnEdition(false, false, true), {}},
        {"free texts and open switches are never replaced",
         "[WebMonitoring]\nStation_ID=x y\nLocator=?\n[buttons]\nweb_switch=9\nLowSR_switch=maybe\n"
         "[Display]\nDigole=26\n[ScanAndLock]\npllcorrection=on",
         {}, {}},
        {"programmes", "", {},
         {"[PIDs] NbProgramsIni=8: not 0 to 6; 6 is used instead",
          "[PIDs] PIDVideo2=0x100: not a PID (0 to 65535); the programme's button keeps the PIDs in force",
          "[PIDs] PIDaudio2=70000: not a PID (0 to 65535); the programme's button keeps the PIDs in force",
          "[PIDs] CodecVideo2=HEVC: not Mpeg2, H264 or H265; Mpeg2 is used instead",
          "[PIDs] CodecAudio2=AC-3: not MPA, AAC or AC3; MPA is used instead"},
         "[PIDs]\nNbProgramsIni=8\nPIDVideo1=256\nCodecVideo1=H264\nCodecAudio1=AAC\nPIDVideo2=0x100\n"
         "PIDaudio2=70000\nCodecVideo2=HEVC\nCodecAudio2=AC-3\nCodecVideo3=Mpeg2\nCodecAudio3=MPA"},
        {"too many programmes", "", {}, {"[PIDs] NbProgramsIni=11: not 0 to 6; 0 is used instead"},
         "[PIDs]\nNbProgramsIni=11\nPIDVideo1=bad"},
        {"a programme count that is no number", "", {}, {"[PIDs] NbProgramsIni=two: not 0 to 6; 0 is used instead"},
         "[PIDs]\nNbProgramsIni=two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigReadResult r =
            ConvertConfiguration(ProfileFile::FromText(c.main), ProfileFile::FromText(c.second), c.context);
        EXPECT_EQ(r.Step2MainFile.replacedValues, c.lines);
    }
}

TEST(ConfigRead, FilesInTheProgramDirectory)
{
    const auto dir = std::filesystem::temp_directory_path() / "ondrel_config_read_test";
    // Clears what a run that stopped early may have left, since a failed ASSERT skips the removal
    // at the end.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The two files differ in every key they share, so each value below shows which file it came
    // from.
    std::ofstream(dir / "ondrelConfig.ini")
        << "[TSbuffer]\nTotalbuffers=12\n[PIDs]\nAutoPID=no\nNbProgramsIni=1\nProgram1=Default\n[UDP]\nTS_Port=9999\n";
    std::ofstream(dir / "ondrelConfigTwo.ini")
        << "[TSbuffer]\nTotalbuffers=20\n[PIDs]\nAutoPID=maybe\nNbProgramsIni=2\nProgram1=Named\n[UDP]\nTS_Port=1111\n";

    // The default file gives everything.
    const ConfigReadResult byDefault = ReadConfiguration(dir, "ondrelConfig.ini", {});
    EXPECT_EQ(byDefault.Step3Buffers.Totalbuffers, 12);
    EXPECT_EQ(byDefault.Settings.Get("AutoPID"), "no");
    EXPECT_EQ(byDefault.Step10SecondFile.IniProgramTable[0].name, "Default");

    // A named file: its [PIDs] programmes and [UDP] texts are ignored, those of the default file used.
    const ConfigReadResult named = ReadConfiguration(dir, "ondrelConfigTwo.ini", {});
    EXPECT_EQ(named.Step3Buffers.Totalbuffers, 20);
    EXPECT_EQ(named.Settings.Get("AutoPID"), "maybe"); // a key of the main table
    EXPECT_EQ(named.Step10SecondFile.IniProgramCount, 1);
    EXPECT_EQ(named.Step10SecondFile.IniProgramTable[0].name, "Default");
    EXPECT_EQ(named.Settings.Get("TS_Port"), "9999");
    // The ignored sections of the named file draw no line in this step's memo.
    EXPECT_TRUE(named.Step2MainFile.memo.empty());

    // A named file that does not exist: defaults, silently; the programmes still come from the default file.
    const ConfigReadResult missing = ReadConfiguration(dir, "ondrelConfigNone.ini", {});
    // 10 and not 12: the main settings do not fall back to the default file when the named one is
    // missing.
    EXPECT_EQ(missing.Step3Buffers.Totalbuffers, 10);
    EXPECT_TRUE(missing.Step2MainFile.memo.empty());
    EXPECT_EQ(missing.Step10SecondFile.IniProgramCount, 1);

    // A file that exists but cannot be read: defaults, and a line that says so.
    std::filesystem::create_directories(dir / "ondrelConfigDir.ini");
    const ConfigReadResult unreadable = ReadConfiguration(dir, "ondrelConfigDir.ini", {});
    EXPECT_EQ(unreadable.Step3Buffers.Totalbuffers, 10);
    ASSERT_EQ(unreadable.Step2MainFile.memo.size(), 1u);
    // rfind from position 0 tests for a prefix; the reason that follows the path is left open.
    EXPECT_EQ(unreadable.Step2MainFile.memo[0].rfind("cannot read " + (dir / "ondrelConfigDir.ini").string(), 0), 0u);

    // A file that is no text: defaults, and one line that says it was not understood.
    struct NotText {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // Totalbuffers=20 differs from the default of 10, so a file whose text was used after all
    // would show.
    const std::string ini = "[TSbuffer]\nTotalbuffers=20\n";
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    std::string utf16NoMark;
    // Widens plain ASCII to UTF-16 by adding a zero byte, after the character for little-endian
    // and before it for big-endian. The braces build a string of two characters; parentheses would
    // take the first as a count.
    for (const char c : ini) {
        utf16le += std::string{c, '\0'};
        utf16be += std::string{'\0', c};
        utf16NoMark += std::string{c, '\0'};
    }
    // Without its byte order mark the UTF-16 text is reported as binary data. The last row gives
    // its length because the zero bytes would end a plain literal.
    const std::vector<NotText> notText = {
        {"UTF-16LE", utf16le, "UTF-16 text"},
        {"UTF-16BE", utf16be, "UTF-16 text"},
        {"UTF-16 without its mark", utf16NoMark, "binary data"},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0Totalbuffers=20\n", 21), "binary data"},
    };
    for (const NotText& c : notText) {
        SCOPED_TRACE(c.name);
        // Replaces the content left by the row before; binary mode writes the bytes unchanged.
        std::ofstream(dir / "ondrelConfigBin.ini", std::ios::binary) << c.bytes;
        const ConfigReadResult read = ReadConfiguration(dir, "ondrelConfigBin.ini", {});
        EXPECT_EQ(read.Step3Buffers.Totalbuffers, 10);
        EXPECT_EQ(read.Step2MainFile.memo,
                  std::vector<std::string>{(dir / "ondrelConfigBin.ini").string() + " was not understood (" + c.why +
                                           "): the default settings are used"});
        EXPECT_TRUE(read.Step10SecondFile.memo.empty()) << "the default file was understood";
    }
    std::filesystem::remove_all(dir);
}
