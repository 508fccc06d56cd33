/*
 * Connects the messages and memories to the real controls of the window, in both directions. Two
 * functions build sets of hooks that write the controls, and the third copies the current values
 * into a snapshot. MakeSoloRecallView takes a finished StationView and adds the controls that only
 * a recall needs. The hooks hold references to the areas of the window, so those areas must
 * outlive every view made here, while the snapshot keeps no link to them.
 */
#include "app/messages/window_station.h"

#include "app/programme_list_area.h"
#include "app/programme_selection.h"

#include "frontend/refresh_controls.h"
#include "frontend/search_controls.h"
#include "frontend/tuning_controls.h"
#include "stream/programmes/codec_choice.h"
#include "widgets/image_led.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace ondrel::app {

namespace {

// Both helpers convert by way of UTF-8, so accented programme names survive the trip from a label
// to a memory and back.
std::string Text(const QLabel* label) { return label->text().toStdString(); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

StationView MakeStationView(const StationWindowControls& window, PresetTuningView tuning,
                            std::function<void(const std::string&)> memo)
{
    // The memoStation hook stays empty here; StationMessages fills it in its own copy of the view.
    StationView view;
    view.tuning = std::move(tuning);
    view.memo = std::move(memo);
    // Captured by reference below, these names stand for the control objects themselves, not for
    // the local names or the `window` bundle. The hooks therefore stay valid after this function
    // returns and the bundle is gone.
    frontend::TuningControls& t = window.tuning;
    frontend::SearchControls& s = window.search;
    view.lnbItem = [&t] { return t.RgLNB->ItemIndex(); };
    view.setDvbModeItem = [&s](int item) { s.DVBmodeRg->SetItemIndex(item); };
    view.setWideScan = [&t](bool on) { t.WideSRScan->setChecked(on); };
    view.setLowSR = [&t](bool on) { t.LowSRcheck->setChecked(on); };
    return view;
}

SoloRecallView MakeSoloRecallView(const StationWindowControls& window, StationView station)
{
    SoloRecallView view;
    view.station = std::move(station);
    receiver::ReceiverState& state = window.state;
    ProgrammeSelection& selection = window.selection;
    ProgrammeListArea& programmes = window.programmes;
    frontend::SearchControls& s = window.search;
    // A missing setting reads as "yes". A caller that saves this value and later restores it
    // therefore writes an explicit "yes" where there was no entry before.
    view.autoPidSetting = [&state] { return state.ConfigSettings.get("AutoPID").value_or("yes"); };
    view.setAutoPidSetting = [&state](const std::string& value) { state.ConfigSettings.set("AutoPID", value); };
    view.switchAutoPidOff = [&programmes] { programmes.AutoPIDbtn->SetTag(0); };
    view.PidFromIni = [&selection] { selection.PidFromIni(); };
    view.setFecItem = [&s](int item) { s.FecSQPSKrg->SetItemIndex(item); };
    view.setVideoPidText = [&selection](const std::string& text) { selection.mskVideoPid->setText(Q(text)); };
    view.setAudioPidText = [&selection](const std::string& text) { selection.mskAudioPid->setText(Q(text)); };
    view.setVideoCodecItem = [&selection](int item) { selection.ChoixCodecVideo->SetItemIndex(item); };
    view.setAudioCodecItem = [&selection](int item) { selection.ChoixCodecAudio->SetItemIndex(item); };
    // Kept apart from the two PID text hooks, so a caller can write both texts first and run the
    // change handler once, with both in place.
    view.mskPidChange = [&selection] { selection.mskPidChange(); };
    view.setFormatItem = [&selection](int item) { selection.RgFormat->SetItemIndex(item); };
    view.setProgramRcvTxt = [&selection](const std::string& text) { selection.ProgramRcvTxt->setText(Q(text)); };
    view.setProviderTxt = [&selection](const std::string& text) { selection.ProviderTxt->setText(Q(text)); };
    // Table rows count from 0 and programme buttons from 1, so row 0 belongs to button 1. Both are
    // written together to keep the button in agreement with the table; row[0] is the name and
    // row[3] the video codec that decides the shade.
    view.setFirstProgramme = [&state, &selection](const std::array<std::string, 6>& row) {
        state.ProgramTable[0] = row;
        selection.SetProgramButton(1, row[0], stream::ShadeOfVideoCodec(row[3]));
    };
    return view;
}

SoloSnapshot TakeSoloSnapshot(const StationWindowControls& window)
{
    const frontend::TuningControls& t = window.tuning;
    const frontend::SearchControls& s = window.search;
    const ProgrammeSelection& selection = window.selection;
    SoloSnapshot shot;
    shot.ProgramRcvTxt = Text(selection.ProgramRcvTxt);
    shot.ProviderTxt = Text(selection.ProviderTxt);
    shot.mskFrequency = t.mskFrequency->Text().toStdString();
    shot.MskLNBOffset = t.MskLNBOffset->Text().toStdString();
    shot.mskSymbolRate = t.mskSymbolRate->Text().toStdString();
    shot.DopplerChecked = s.DopplerCheckbox->isChecked();
    shot.WideScanChecked = t.WideSRScan->isChecked();
    shot.LowSRChecked = t.LowSRcheck->isChecked();
    // Only a Tag of exactly 1 counts as locked; any other value reads as no lock.
    shot.TimingLockOn = window.refresh.LedTimingLock->Tag() == 1;
    // Both values are copied in S/s as the state holds them, not in the unit of the symbol rate
    // entry; the conversion belongs to MemoriseSoloSetup.
    shot.FoundSymbolRate = window.state.FoundSymbolRate;
    shot.SymbolRateOffset = window.state.SymbolRateOffset;
    shot.DVBmodeItem = s.DVBmodeRg->ItemIndex();
    shot.DemodStateTxt = Text(s.DemodStateTxt);
    // Copied without trimming, because the text for an unknown code rate, UnknownFecText, has
    // spaces at both ends that belong to it.
    shot.FecTxt = Text(s.FecTxt);
    shot.FplugItem = window.fplug.ItemIndex();
    shot.LnbItem = t.RgLNB->ItemIndex();
    shot.Tone22kItem = t.Rg22kHz->ItemIndex();
    shot.mskVideoPid = selection.mskVideoPid->text().toStdString();
    shot.mskAudioPid = selection.mskAudioPid->text().toStdString();
    shot.VideoCodecItem = selection.ChoixCodecVideo->ItemIndex();
    shot.AudioCodecItem = selection.ChoixCodecAudio->ItemIndex();
    shot.FormatItem = selection.RgFormat->ItemIndex();
    return shot;
}

} // namespace ondrel::app
