/*
 * Turns the texts of the main and second configuration files into one `ConfigReadResult`.
 * `ReadConfiguration` loads the files and hands them to `ConvertConfiguration`, which runs one
 * converter after another; each fills its own step structure from the texts as read. The
 * converters for captions, the report and the second file also write to the shared settings table,
 * so that table must first hold the raw texts. The lines about replaced values are made last, from
 * the raw and the finished tables together. A bad value does not stop the read: it gives a
 * default, an unset optional or a memo line.
 */
#include "config_read.h"

#include "app/command_line.h"
#include "app/config/config_conversions.h"
#include "app/config/replaced_values.h"
#include "frontend/dvb_mode.h"

#include <algorithm>
#include <cmath>

namespace ondrel::app {

namespace {

// The parentheses matter: with braces this would be a string of two characters.
const std::string RuleLine(70, 'x');

// A [Report] decibel value: a decimal number within +-MaxReportDb.
std::optional<double> ParseReportDb(std::string_view text)
{
    const auto dB = ParseDecimal(text);
    // Both limits are accepted: 50 and -50 pass, 50.01 gives nothing. Callers thus treat a value
    // out of range just like a text that is no number.
    if (!dB || std::fabs(*dB) > MaxReportDb)
        return std::nullopt;
    return dB;
}

// A line for a configuration file that exists but cannot be read or was not understood; none for a file
// that was read or is missing.
std::optional<std::string> UnreadableLine(const std::string& name, const ProfileFile& file)
{
    switch (file.source()) {
    case ProfileFile::Source::Unreadable: return "cannot read " + name + ": " + file.error();
    case ProfileFile::Source::NotText:
        return name + " was not understood (" + file.error() + "): the default settings are used";
    default: return std::nullopt;
    }
}

// Every key of the main file as read, and the settings table built from it.
struct MainValues {
    // Kept as read while the settings table is changed, so a converter does not see another's
    // result and the two tables can be compared at the end.
    receiver::ConfigSettings raw;

    explicit MainValues(const ProfileFile& file)
    {
        for (const receiver::SettingKey& k : receiver::MainFileKeys())
            raw.Set(k.key, file.ReadString(k.section, k.key, k.defaultValue));
    }
    // `key` must be one of `MainFileKeys()`, since the result of `Find` is dereferenced untested.
    // The reference points into `raw`, so later changes to the settings table do not affect it.
    const std::string& operator[](std::string_view key) const { return *raw.Find(key); }
};

void ConvertBuffers(const MainValues& v, const ConfigReadContext& context, ConfigStep3Buffers& step)
{
    if (const auto n = ParseInteger(v["Totalbuffers"])) {
        // A number out of range goes to the nearest limit: 1 gives 2, 40 gives 30.
        step.Totalbuffers = std::clamp<int32_t>(Low16(*n), 2, 30);
    } else {
        step.memo.emplace_back("bad buffer number");
        // Both branches assign the count, so the 10 the field starts with does not survive this
        // step.
        step.Totalbuffers = 6;
    }
    // Widened before the multiplication so that a large block size cannot overflow 32 bits. With
    // blocks of 1316 and 6 buffers the text is "7896 bytes".
    step.NbBufferTxt = std::to_string(static_cast<int64_t>(context.TsBlockSize) * step.Totalbuffers) + " bytes";
}

void ConvertCaptions(const MainValues& v, receiver::ConfigSettings& settings, ConfigStep4Captions& step)
{
    // The converted call sign, not the raw text, goes to the step, the column count and the
    // settings table, so the three agree.
    step.OM_ID = ConvertOmId(v["OM_ID"]);
    step.ILSegmentCALLColumns = static_cast<int>(CharacterCount(step.OM_ID));
    settings.Set("OM_ID", step.OM_ID);

    step.captions = {
        {"Station_IDTxt", v["Station_ID"]},    {"LocatorTxt", v["Locator"]},
        {"VilleTxt", v["Ville"]},              {"DirAntenne", v["DirectionAntenne"]},
        {"GainAntenne", v["GainAntennedB"]},   {"GainPreampli", v["GainPreamplidB"]},
    };
    // These loops append to the six pairs assigned above, which makes 22 in a fixed order.
    for (int n = 1; n <= 8; ++n)
        step.captions.emplace_back("SR" + std::to_string(n) + "Btn", v["SR" + std::to_string(n) + "Text"]);
    for (int n = 1; n <= 8; ++n)
        step.captions.emplace_back("Freq" + std::to_string(n) + "Btn", v["Freq" + std::to_string(n) + "Text"]);
    step.memo.push_back(RuleLine);
}

void ConvertReport(const MainValues& v, receiver::ConfigSettings& settings, ConfigStep6Report& step)
{
    struct Adjustment {
        const char* key;
        const char* name;
        double ConfigStep6Report::*value;
    };
    // Pairs each setting with its memo name and the field it fills, so one loop serves all four. A
    // new adjustment needs a row here and its key in `MainFileKeys()`.
    static constexpr Adjustment Adjustments[] = {
        {"S2_QPSK_adjust", "AdjustQPSK", &ConfigStep6Report::AdjustQPSK},
        {"S2_8PSK_adjust", "Adjust8PSK", &ConfigStep6Report::Adjust8PSK},
        {"S2_16APSK_adjust", "Adjust16APSK", &ConfigStep6Report::Adjust16APSK},
        {"S2_32APSK_adjust", "Adjust32APSK", &ConfigStep6Report::Adjust32APSK},
    };
    for (const Adjustment& a : Adjustments) {
        if (const auto dB = ParseReportDb(v[a.key])) {
            step.*a.value = *dB;
            step.memo.push_back(std::string(a.name) + FormatNumber(": %.2f", *dB));
        } else {
            step.*a.value = 0;
            step.memo.push_back("error reading " + std::string(a.name) + " in ondrelConfig.ini");
        }
    }
    step.memo.push_back(RuleLine);

    // Each suffix completes both the setting's key and its memo name: "12" gives CNRmini_S_12 and
    // CNRmini_12.
    static constexpr const char* Rates[] = {"12", "23", "34", "56", "67", "78"};
    for (const char* rate : Rates) {
        const std::string key = std::string("CNRmini_S_") + rate;
        const std::string& text = v[key];
        if (const auto cn = ParseReportDb(text)) {
            step.memo.push_back(std::string("CNRmini_") + rate + FormatNumber(": %.2f", *cn));
            // The table keeps the digits as the file wrote them, while the memo shows two
            // decimals: "4.5" is stored as "4.5dB" and logged as 4.50.
            settings.Set(key, text + "dB");
        } else {
            step.memo.push_back("error reading " + key + " in ondrelConfig.ini");
            const auto& keys = receiver::MainFileKeys();
            // The search cannot fail, because `v[key]` above already relied on the key being in
            // this list.
            const auto it = std::find_if(keys.begin(), keys.end(), [&](const receiver::SettingKey& k) { return k.key == key; });
            settings.Set(key, it->defaultValue + "dB");
        }
    }
    step.memo.push_back(RuleLine);
}

void ConvertSwitches(const MainValues& v, ConfigStep7Switches& step)
{
    // The tests differ on unexpected text: TS is on only for exactly "1", while pllcorrection is
    // on for anything but "0", an empty text included.
    step.TScroiseOn = v["TS"] == "1";
    step.PllCorrectionOn = v["pllcorrection"] != "0";
    step.WideSRScan = v["SRscanmode"] == "wide";
    step.RgSRfixIndex = v["SRsearchMode"] == "0" ? 0 : 1;

    const std::string& web = v["web_switch"];
    step.WebOn = web != "0";
    // Only these one-character texts give an index, which keeps it within 1 to 3. Any other text
    // except "0" turns the web switch on and leaves the image choice unset.
    if (web == "1" || web == "2" || web == "3")
        step.ChoixImageIndex = web[0] - '0';

    step.RecordOn = v["record_switch"] != "0";

    if (const auto n = ParseInteger(v["TsErrorBit_switch"]))
        step.RgTSerrorBitIndex = std::min<int>(Low16(*n), 1); // the group has two items: "ON", "OFF"
    else
        step.tsErrorBitMemo.emplace_back("bad value for TSerrorBit_switch in ondrel.ini");

    step.ExpertOn = v["Expert_switch"] != "0";

    // Taken as signed, because a window on a screen left of or above the main one has negative
    // coordinates.
    if (const auto x = ParseInteger(v["Xposition"]))
        step.SavedWindowLeft = Signed16(*x);
    else
        step.positionMemo.emplace_back("bad value for Xposition in ondrel.ini");
    if (const auto y = ParseInteger(v["YPosition"]))
        step.SavedWindowTop = Signed16(*y);
    else
        step.positionMemo.emplace_back("bad value for Yposition in ondrel.ini");
    // Joined only after both lists are complete, with the stream error bit's line first.
    step.memo = step.tsErrorBitMemo;
    step.memo.insert(step.memo.end(), step.positionMemo.begin(), step.positionMemo.end());

    step.DualScreen = v["DualScreen"] == "yes";

    if (const auto mode = ParseInteger(v["Video_mode"])) {
        // Each pair is `RgAffichageIndex`, then `DisplayMode`. Settings 2, 3 and 4 share index 2
        // and differ only in display mode: 4 gives index 2 with mode 3. An unlisted number leaves
        // both unchanged.
        switch (Low8(*mode)) {
        case 1: step.videoMode = {{1, 0}}; break;
        case 2: step.videoMode = {{2, 1}}; break;
        case 3: step.videoMode = {{2, 2}}; break;
        case 4: step.videoMode = {{2, 3}}; break;
        case 5: step.videoMode = {{0, 0}}; break;
        default: break;
        }
    }
}

void ConvertModes(const MainValues& v, const ConfigReadContext& context, ConfigStep8Modes& step)
{
    // The last index is set after a different one, so that the group's click handler runs for it.
    const std::string& mode = v["DVBmode"];
    // The match is exact, case included; a text that matches none of the three leaves the list
    // empty.
    if (mode == "DVBS")
        step.DVBmodeRgIndices = {frontend::DvbModeDvbS2, frontend::DvbModeDvbS};
    else if (mode == "DVBS2")
        step.DVBmodeRgIndices = {frontend::DvbModeDvbS, frontend::DvbModeDvbS2};
    else if (mode == "AUTO")
        step.DVBmodeRgIndices = {frontend::DvbModeDvbS, frontend::DvbModeAuto};
    step.AutoMsgConfigChk = v["External_Auto"] == "yes";
    step.EnableRgLNB = context.EditionV1 || (context.EditionPlus && v["V2LNBmodule"] == "yes");
}

void ConvertDisplays(const MainValues& v, const ConfigReadContext& context, ConfigStep9Displays& step)
{
    // For other editions the step keeps its initial state: no memo lines and both flags false.
    if (!context.EditionPro && !context.EditionPlus)
        return;
    const std::string& oled = v["OLED"];
    const std::string& digole = v["Digole"];
    if (oled == "yes" || digole == "yes") {
        step.memo.push_back(RuleLine);
        step.memo.emplace_back("                  External display detection");
    }
    step.SetOledDisplayOn = oled == "yes";
    step.SetDigoleDisplayOn = digole != "0" && digole != "no";
}

void ReadSecondFile(const ProfileFile& file, receiver::ConfigSettings& settings, ConfigStep10SecondFile& step)
{
    const receiver::SettingKey countKey = receiver::ProgramCountKey();
    const std::string countText = file.ReadString(countKey.section, countKey.key, countKey.defaultValue);
    settings.Set(countKey.key, countText);
    // A count above 10 is refused and leaves 0, so no programme row is read; 7 to 10 are cut to
    // the six places of the table. Thus 8 gives 6 and 12 gives 0. The settings table keeps the
    // count's text as read.
    if (const auto n = ParseInteger(countText); n && Low8(*n) <= 10)
        step.IniProgramCount = std::min<uint8_t>(Low8(*n), 6);

    for (int i = 1; i <= step.IniProgramCount; ++i) {
        // `ProgramRowKeys` must give no more than five keys, in the order of `IniProgram`'s
        // fields, because the values are placed by position.
        std::array<std::string, 5> row;
        const std::vector<receiver::SettingKey> keys = receiver::ProgramRowKeys(i);
        for (size_t k = 0; k < keys.size(); ++k) {
            row[k] = file.ReadString(keys[k].section, keys[k].key, keys[k].defaultValue);
            settings.Set(keys[k].key, row[k]);
        }
        step.IniProgramTable[static_cast<size_t>(i - 1)] = {row[0], row[1], row[2], row[3], row[4]};
    }
    for (const receiver::SettingKey& k : receiver::UdpKeys())
        settings.Set(k.key, file.ReadString(k.section, k.key, k.defaultValue));
}

void ConvertBasebandGain(const MainValues& v, const ConfigReadContext& context, ConfigStep11BasebandGain& step)
{
    const uint8_t kind = context.NimKind;
    // Set before the early returns, so it holds for a bad setting and for automatic gain too.
    step.disableCboxBBgain = kind == 2 || kind == 5 || kind == 6;
    const auto value = ParseInteger(v["BBgainAuto_switch"]);
    if (!value)
        return;
    step.apply = true;
    if (*value == 1) {
        step.CboxBBgainChecked = true;
        return;
    }
    // The setting is twice the gain step: 16 and 17 both give 8, and -5 gives -2. The value 1
    // never gets here, having been taken as automatic.
    const int g = *value / 2; // toward zero
    switch (kind) {
    case 1:
    case 4:
    case 2:
    case 5:
    case 6:
    case 7:
        // A step out of range falls back to 0, not to the nearest limit: a setting of 20 gives 10,
        // hence position 0.
        step.TbarBaseBandGainPosition = (g >= 0 && g <= 8) ? g : 0;
        step.setter = (kind == 1 || kind == 4) ? BasebandGainSetter::STV6110
                      : (kind == 5 || kind == 6) ? BasebandGainSetter::STV6120
                                                 : BasebandGainSetter::STV6111;
        step.thenSetTScroise = kind >= 5;
        break;
    case 3:
        // The track bar starts at 0, so steps are shifted by 7: -5 becomes 2 and 7 becomes 14. A
        // step out of range gives 7, the position of step 0.
        step.TbarBaseBandGainPosition = (g >= -5 && g <= 7) ? g + 7 : 7;
        step.setter = BasebandGainSetter::STB6100;
        break;
    default:
        break; // no front end: no gain to set
    }
}

std::optional<ConfigStep12SymbolRate> ConvertSymbolRate(const MainValues& v)
{
    const auto s = ParseInteger(v["SR1Value"]);
    if (!s)
        return std::nullopt;
    const uint16_t rate = Low16(*s);
    ConfigStep12SymbolRate step;
    // Padded with zeros to five digits, as 250 becomes "00250". A 16-bit rate is at most 65535, so
    // it never needs a sixth.
    step.mskSymbolRateText = FormatNumber("%.5d", static_cast<int>(rate));
    // The switch picks the limit: a rate of 250 is low unless the switch is "0", when only rates
    // below 180 are.
    step.LowSRcheck = v["LowSR_switch"] == "0" ? rate < 180 : rate < 6500;
    return step;
}

} // namespace

ConfigReadResult ConvertConfiguration(const ProfileFile& mainFile, const ProfileFile& secondFile,
                                      const ConfigReadContext& context)
{
    ConfigReadResult r;
    const MainValues v(mainFile);

    // 1 and 2: the version first, then every key in the order read; pllcorrection is not kept.
    r.Settings.Set(receiver::VersionKey, r.Step1Resets.versionText);
    // Must come before the converters, whose rewritten OM_ID and CNRmini_S_ texts would otherwise
    // be overwritten by the raw ones. pllcorrection stays readable through `v`.
    for (const receiver::ConfigSettings::Entry& e : v.raw.Entries())
        if (e.key != "pllcorrection")
            r.Settings.Set(e.key, e.value);
    r.Step2MainFile.LanguageText = v["Langue"];
    r.Step2MainFile.FrenchTexts = r.Step2MainFile.LanguageText == "Français";

    ConvertBuffers(v, context, r.Step3Buffers);
    ConvertCaptions(v, r.Settings, r.Step4Captions);
    // The EEPROM record is decoded first; the setting gives the correction only when the record
    // yields none.
    r.Step5Calibration = CalibrationStep(ReadEEpromAndDecodPPM(context.eeprom), v["Calibration_ppm"]);
    ConvertReport(v, r.Settings, r.Step6Report);
    ConvertSwitches(v, r.Step7Switches);
    ConvertModes(v, context, r.Step8Modes);
    ConvertDisplays(v, context, r.Step9Displays);
    ReadSecondFile(secondFile, r.Settings, r.Step10SecondFile);
    ConvertBasebandGain(v, context, r.Step11BasebandGain);
    r.Step12SymbolRate = ConvertSymbolRate(v);
    r.Step15Final.SaveOnOffOn = v["dsave_switch"] != "0";
    // Has to stay after every converter that writes settings, and after step 5, whose `fromEeprom`
    // it takes.
    r.Step2MainFile.replacedValues = ReplacedValueLines(v.raw, r.Settings, context, r.Step5Calibration.fromEeprom);
    return r;
}

ConfigReadResult ReadConfiguration(const std::filesystem::path& configDirectory, const std::string& configFileName,
                                   const ConfigReadContext& context)
{
    const std::filesystem::path mainPath = configDirectory / configFileName;
    const std::filesystem::path secondPath = configDirectory / DefaultConfigFileName;
    const ProfileFile mainFile = ProfileFile::Load(mainPath);
    // Compares names, not paths. When they match, the one loaded file serves both roles and is not
    // read again.
    const bool sameFile = configFileName == DefaultConfigFileName;
    const ProfileFile secondFile = sameFile ? mainFile : ProfileFile::Load(secondPath);

    ConfigReadResult r = ConvertConfiguration(mainFile, secondFile, context);
    if (const auto line = UnreadableLine(mainPath.string(), mainFile))
        r.Step2MainFile.memo.push_back(*line);
    // With one file in both roles, step 2 already carries the line, so it is not given twice.
    if (const auto line = UnreadableLine(secondPath.string(), secondFile); line && !sameFile)
        r.Step10SecondFile.memo.push_back(*line);
    return r;
}

} // namespace ondrel::app
