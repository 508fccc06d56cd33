#pragma once
// The configuration file's values (Areas::configRead) applied to the areas' controls, one start-up step
// each, and the tuners of the module's kind initialised.
namespace ondrel::app {

class Areas;
class WindowLink;

// The window title and the English captions, then the captions of the file.
void ApplyConfiguredCaptions(Areas& a);
// The stream outputs' crossing, the search switches, the web and recording switches, the stream error
// bit, the expert view, the position and the video mode, each with its log lines in place.
void ApplyConfiguredSwitches(Areas& a, WindowLink& w);
// The baseband gain (automatic or a bar position).
void ApplyConfiguredBasebandGain(Areas& a);
// The select and DVB modes with the LNB supply's enabling.
void ApplyConfiguredModes(Areas& a);
void ApplyConfiguredSymbolRate(Areas& a);
// The decoder set-up, the read-backs of the expert panels, the master clock and the input.
void ApplyConfiguredDecoder(Areas& a);
// The tuner(s), and the LNAs, of NimKind, with their memo lines.
void InitTunersOfKind(Areas& a);

} // namespace ondrel::app
