// libFuzzer target of the configuration read's conversions: any bytes as the configuration file's text
// (read as start-up reads it, the file serving as both main and second file), a board taken from the
// input's last bytes, then every step worked out from it, the preset settings as the presets take them
// and the report server's address. Checks what must hold whatever the file says: each value the window
// applies lies within its control's range, texts that go into file names hold only safe characters,
// numbers shown have their fixed number of digits, a text that is no number keeps the default with a
// line saying so, and the report URL is made only of a host and port.
#include "app/config/config_conversions.h"
#include "app/config/config_read.h"
#include "app/preset_rules.h"
#include "web/report_upload.h"

#include "hardware/fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace ondrel::app;

using ondrel::fuzz::Check;

bool Digits(std::string_view text, size_t atLeast)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return text.size() >= atLeast && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void CheckSteps(const ConfigReadResult& r, const ConfigReadContext& context)
{
    Check(!r.Settings.Entries().empty() && r.Settings.Entries().front().key == ondrel::receiver::VersionKey);
    for (const ondrel::receiver::SettingKey& k : ondrel::receiver::MainFileKeys())
        Check(k.key == "pllcorrection" || r.Settings.Find(k.key) != nullptr);
    for (const char* rate : {"12", "23", "34", "56", "67", "78"})
        Check(EndsWith(r.Settings.Get(std::string("CNRmini_S_") + rate), "dB"));

    const ConfigStep3Buffers& buffers = r.Step3Buffers;
    Check(buffers.Totalbuffers >= 2 && buffers.Totalbuffers <= 30);
    Check(buffers.NbBufferTxt == std::to_string(int64_t{context.TsBlockSize} * buffers.Totalbuffers) + " bytes");

    const ConfigStep4Captions& captions = r.Step4Captions;
    if (captions.OM_ID != "NO CALL") {
        Check(CharacterCount(captions.OM_ID) <= 8);
        Check(captions.OM_ID.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
              std::string::npos);
    }
    Check(captions.ILSegmentCALLColumns == static_cast<int>(CharacterCount(captions.OM_ID)));
    Check(r.Settings.Get("OM_ID") == captions.OM_ID);
    Check(captions.captions.size() == 22);

    const CalibrationOutcome& calibration = r.Step5Calibration;
    Check(std::isfinite(calibration.CalibrationPpm));
    if (calibration.fromEeprom) {
        Check(EndsWith(calibration.calibration_ppmTxt, " (e)"));
    } else {
        Check(std::fabs(calibration.CalibrationPpm) <= MaxCalibrationPpm);
        Check(EndsWith(calibration.calibration_ppmTxt, " (i)"));
    }

    const ConfigStep6Report& report = r.Step6Report;
    for (const double dB : {report.AdjustQPSK, report.Adjust8PSK, report.Adjust16APSK, report.Adjust32APSK})
        Check(std::isfinite(dB) && std::fabs(dB) <= MaxReportDb);
    Check(report.memo.size() == 12);

    const ConfigStep7Switches& switches = r.Step7Switches;
    Check(switches.RgSRfixIndex == 0 || switches.RgSRfixIndex == 1);
    if (switches.ChoixImageIndex)
        Check(*switches.ChoixImageIndex >= 1 && *switches.ChoixImageIndex <= 3 && switches.WebOn);
    Check(switches.RgTSerrorBitIndex.has_value() == switches.tsErrorBitMemo.empty());
    if (switches.RgTSerrorBitIndex)
        Check(*switches.RgTSerrorBitIndex == 0 || *switches.RgTSerrorBitIndex == 1);
    Check(switches.SavedWindowLeft.has_value() + switches.SavedWindowTop.has_value() + switches.positionMemo.size() == 2);
    for (const auto& position : {switches.SavedWindowLeft, switches.SavedWindowTop})
        if (position)
            Check(*position >= INT16_MIN && *position <= INT16_MAX);
    Check(switches.memo.size() == switches.tsErrorBitMemo.size() + switches.positionMemo.size());
    if (switches.videoMode)
        Check(switches.videoMode->RgAffichageIndex >= 0 && switches.videoMode->RgAffichageIndex <= 2 &&
              switches.videoMode->DisplayMode <= 3);

    const ConfigStep8Modes& modes = r.Step8Modes;
    Check(modes.DVBmodeRgIndices.empty() || modes.DVBmodeRgIndices.size() == 2);
    for (const int index : modes.DVBmodeRgIndices)
        Check(index >= 0 && index <= 2);

    Check(r.Step10SecondFile.IniProgramCount <= 6);

    const ConfigStep11BasebandGain& gain = r.Step11BasebandGain;
    if (gain.TbarBaseBandGainPosition) {
        Check(gain.apply && !gain.CboxBBgainChecked);
        const int highest = gain.setter == BasebandGainSetter::STB6100 ? 14 : 8;
        Check(*gain.TbarBaseBandGainPosition >= 0 && *gain.TbarBaseBandGainPosition <= highest);
    }
    if (r.Step12SymbolRate)
        Check(r.Step12SymbolRate->mskSymbolRateText.size() == 5 && Digits(r.Step12SymbolRate->mskSymbolRateText, 5));
}

// The report server's address: a URL only for host[:port], nothing that could change the URL's meaning.
void CheckReportServer(const ondrel::receiver::ConfigSettings& settings)
{
    const std::string server = settings.Get("ReportServer");
    const ondrel::web::ReportEndpoint endpoint = ondrel::web::ReportServiceEndpoint(server);
    Check(endpoint.url.empty() != endpoint.problem.empty());
    if (!endpoint.url.empty()) {
        Check(endpoint.url == "http://" + server + ondrel::web::ReportServicePath);
        Check(server.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-:[]") ==
              std::string::npos);
    }
}

// The preset settings as the preset buttons take them.
void CheckPresets(const ondrel::receiver::ConfigSettings& settings)
{
    for (int n = 1; n <= 8; ++n) {
        const std::string frequency = "Freq" + std::to_string(n);
        (void)ParsePresetInteger(settings.Get(frequency + "Value"));
        if (const auto offset = PresetOffsetFromSetting(settings.Get(frequency + "Offset")))
            Check((offset->sign == "+" || offset->sign == "-") && Digits(offset->text, 8) && offset->text[0] != '-');
        if (const auto rate = SymbolRatePresetText(n, settings.Get("SR" + std::to_string(n) + "Value")))
            Check(Digits(*rate, 5));
        const int fplug = FplugItemFromSetting(settings.Get(frequency + "Fplug"));
        Check(fplug == 0 || fplug == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    ConfigReadContext context;
    context.NimKind = input.ConsumeIntegralInRange<uint8_t>(0, 8);
    context.EditionPro = input.ConsumeBool();
    context.EditionPlus = input.ConsumeBool();
    context.EditionV1 = input.ConsumeBool();
    context.eeprom.ok = input.ConsumeBool(); // an empty read: the setting gives the calibration
    const std::string text = input.ConsumeRemainingBytesAsString();
    const ProfileFile file = ProfileFile::FromText(text);
    const ConfigReadResult result = ConvertConfiguration(file, file, context);
    CheckSteps(result, context);
    CheckPresets(result.Settings);
    CheckReportServer(result.Settings);
    return 0;
}
