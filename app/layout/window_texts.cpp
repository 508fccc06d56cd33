/*
 * Supplies fixed strings and picks among them: a switch turns a number into a window title, and a
 * constant table pairs control names with their captions. Nothing here keeps changing state or
 * touches a widget, so calls may come in any order. Putting the texts on the controls is left to
 * the caller.
 */
#include "app/layout/window_texts.h"

#include <array>

namespace ondrel::app::layout {

const char* const DesignedTitle =
    "Ondrel-  Récepteur / Analyseur DVB-S/S2 - Version 0.9.9.1g pour Rendax ou Rendax-Pro";

// The result is a fresh string the caller owns. For example, kind 3 gives the 950 MHz to 2150 MHz
// title, while 0 or 8 falls through to the designed one.
std::string WindowTitle(uint8_t nimKind)
{
    switch (nimKind) {
    case 1:
    case 2:
    case 4:
        return "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 650 MHz to 2600 MHz - SRmini=65 kS/s - for Rendax";
    case 3:
        return "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 950 MHz to 2150 MHz - SRmini=65 kS/s - for Rendax";
    case 5:
    case 6:
        return "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 144 MHz to 2450 MHz - SRmini=32 kS/s - for "
               "Rendax/Rendax-Pro";
    // Kind 7 needs its own case: it pairs the 650 to 2600 MHz range of kinds 1, 2 and 4 with the
    // 32 kS/s minimum of 5 and 6.
    case 7:
        return "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 650 MHz to 2600 MHz - SRmini=32 kS/s - for "
               "Rendax/Rendax-Pro";
    default:
        return DesignedTitle;
    }
}

std::span<const CaptionRow> EnglishCaptions()
{
    // Static, because the returned span points into this array after the call ends. Keep the 46 in
    // step with the rows: one too many fails to compile, one too few leaves a last row with a null
    // name.
    static constexpr std::array<CaptionRow, 46> rows{{
        {"StaticText37", "BaseBand Gain"},
        {"StaticText40", "Bandwidth"},
        {"StaticText3", "Frequency (kHz)"},
        {"StaticText82", "Freq. set:"},
        {"Label15", "Deviation:"},
        {"StaticText83", "Freq --->"},
        {"StaticText101", "Carrier Width:"},
        {"StaticText89", "SR set:"},
        {"StaticText7", "Deviation:"},
        {"StaticText91", "SR --->"},
        {"StaticText9", "TV mode:"},
        {"StaticText15", "compensation speed"},
        {"Seuil", "Referency"},
        {"StaticText61", "AGC1 ="},
        {"StaticText13", "compensation speed"},
        {"StaticText14", "post Nyquist Ref."},
        {"StaticText62", "AGC2 ="},
        {"StaticText29", "Error counter"},
        {"DirAntenneTxt", "Ant. Dir."},
        {"VilleTxt", "City"},
        {"StaticText76", "Gain"},
        {"StaticText77", "Preamp"},
        {"StaticText78", "Lg Msg"},
        {"StaticText42", "Web Station ID:"},
        {"StaticText21", "Carrier"},
        {"ChoixImage", "Picture"},
        {"", nullptr}, // the title
        {"RgIQImbComp", "Imbalance"},
        {"StaticText17", "Imbal="},
        {"StaticText64", "PIDs"},
        {"StaticText51", "Width :"},
        {"StaticText52", "Height :"},
        {"StaticText48", "PID Video"},
        {"StaticText49", "PID audio"},
        {"Label4", "Program"},
        {"Label5", "infos :"},
        {"Label6", "Lg Pic"},
        {"Label9", "sec"},
        {"RgFormat", "Format"},
        {"RgAffichage", "Zoom"},
        {"GetInfoIni", "Pid from .ini"},
        {"REcordOnOffTxt", "Record"},
        {"CheckInfo", "Info"},
        {"StaticText45", "Audio level"},
        {"VoirPhoto", "Look at Web pictures"},
        {"Label14", "Target dev."},
    }};
    // No row is copied. The title's row has a null text, so a reader must test for the empty name
    // before using the text.
    return rows;
}

// The pieces join into one string, so a space ending a piece separates two words, and lines break
// only at \n.
const char* const LicenceText =
    "ondrel - receiver and analyser for DVB-S and DVB-S2 amateur television\n"
    "\n"
    "Licence\n"
    "\n"
    "You may use this program, copy it and give it to others, unchanged and free of charge, as long as "
    "this notice goes with it.\n"
    "\n"
    "The program is offered as it is, without any warranty: it may fail to receive, to record or to "
    "report, and it drives hardware (the LNB supply, the 22 kHz tone) on your command. Its authors accept "
    "no liability for any damage or loss that comes from using it.\n"
    "\n"
    "Reception reports and pictures are sent to the report service only while you switch them on.\n"
    "\n"
    "Receiving and transmitting are subject to the rules of your country; respecting them is your "
    "responsibility.";

} // namespace ondrel::app::layout
