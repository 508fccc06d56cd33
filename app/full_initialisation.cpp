#include "full_initialisation.h"

namespace ondrel::app {

namespace {

void writeAll(const FullInitialisationView& view, const MemoLines& lines)
{
    for (const std::string& line : lines)
        view.memo(line);
}

} // namespace

ConfigReadResult FullInitialisation(receiver::ReceiverState& state, hw::BridgeDevices& devices,
                                    const std::filesystem::path& configDirectory, const std::string& configFileName,
                                    const FullInitialisationView& view)
{
    ConfigReadContext context;
    context.NimKind = state.NimKind;
    const receiver::Edition edition = state.BoardEdition.load();
    context.EditionPro = edition.Pro;
    context.EditionPlus = edition.Plus;
    context.EditionV1 = edition.V1;
    context.TsBlockSize = hw::BridgeDevices::TsBlockSize;
    context.eeprom = ReadEepromUserAreaA(devices);

    const ConfigReadResult r = ReadConfiguration(configDirectory, configFileName, context);

    // 1. Resets.
    state.DisplayMode = r.Step1Resets.DisplayMode;
    state.LayoutPassCount = 0;
    state.RollOff = r.Step1Resets.RollOff;
    state.WebErrorCount = 0;
    state.ConfigMessagePending = false;
    // 2. The file (and the settings table every area reads by key).
    writeAll(view, r.Step2MainFile.memo);
    writeAll(view, r.Step2MainFile.replacedValues);
    state.ConfigSettings.assign(r.Settings);
    // 3. Buffers.
    writeAll(view, r.Step3Buffers.memo);
    state.Totalbuffers = r.Step3Buffers.Totalbuffers;
    if (view.setNbBufferTxt)
        view.setNbBufferTxt(r.Step3Buffers.NbBufferTxt);
    // 4. Call sign and captions (their rule line included).
    writeAll(view, r.Step4Captions.memo);
    // 5. Calibration.
    writeAll(view, r.Step5Calibration.memo);
    state.CalibrationPpm = r.Step5Calibration.CalibrationPpm;
    if (view.setCalibrationPpmTxt)
        view.setCalibrationPpmTxt(r.Step5Calibration.calibration_ppmTxt);
    // 6. Modulation adjustments and C/N texts, each group closed by a rule.
    const ConfigStep6Report& report = r.Step6Report;
    state.ModulationAdjustDb = {report.AdjustQPSK, report.Adjust8PSK, report.Adjust16APSK, report.Adjust32APSK};
    writeAll(view, report.memo);
    // 7. Switches, window position and video mode (the display mode before the zoom radio moves); 8. modes.
    const ConfigStep7Switches& switches = r.Step7Switches;
    if (switches.SavedWindowLeft)
        state.SavedWindowLeft = *switches.SavedWindowLeft;
    if (switches.SavedWindowTop)
        state.SavedWindowTop = *switches.SavedWindowTop;
    state.DualScreen = switches.DualScreen;
    if (switches.videoMode)
        state.DisplayMode = switches.videoMode->DisplayMode;
    if (view.applySwitchesAndModes)
        view.applySwitchesAndModes(r);
    else
        writeAll(view, switches.memo);
    // 9. Displays.
    writeAll(view, r.Step9Displays.memo);
    if (r.Step9Displays.SetOledDisplayOn)
        state.OledDisplayOn = true;
    if (r.Step9Displays.SetDigoleDisplayOn)
        state.DigoleDisplayOn = true;
    // 10. The programmes and UDP texts.
    writeAll(view, r.Step10SecondFile.memo);
    state.IniProgramCount = r.Step10SecondFile.IniProgramCount;
    for (size_t i = 0; i < r.Step10SecondFile.IniProgramTable.size(); ++i) {
        const auto& p = r.Step10SecondFile.IniProgramTable[i];
        state.IniProgramTable[i] = {p.name, p.videoPid, p.audioPid, p.videoCodec, p.audioCodec};
    }
    // 11. The constellation ring starts empty; the lock actions run at the next refresh tick.
    state.ConstellRing.Clear();
    state.LockActionsPending = true;
    return r;
}

} // namespace ondrel::app
