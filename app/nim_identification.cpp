/*
 * Turns the number of the detected front-end module and the board edition into the names, hint and
 * control settings for start-up. IdentifyNim picks a builder by module number, and HintText later
 * expands the result into the full hint. Nothing here touches a control: a field that a builder
 * leaves unset keeps its default, which for the optional ones means that the control stays as it
 * is.
 */
#include "nim_identification.h"

namespace ondrel::app {

namespace {

NimIdentification SingleChip(const char* memo, const char* name, const char* hint)
{
    NimIdentification id;
    id.memoLine = memo;
    id.nimName = name;
    id.rendaxName = "Rendax V1";
    id.hintFirstLine = hint;
    id.boardFamily = "Rendax";
    id.v1 = true;
    return id;
}

NimIdentification DualChip(const receiver::Edition& edition, const std::string& description)
{
    NimIdentification id;
    id.memoLine = "Serit FTS-43xx NIM detected";
    id.nimName = "Serit FTS-43xx";
    // The early return leaves hintFirstLine and boardFamily empty, so HintText gives an empty text
    // for such a board.
    if (!edition.Plus && !edition.Plain && !edition.Pro) {
        id.incompatible = true;
        return id;
    }
    // Pro is tested before the description, so a Pro board is never taken for an Express. Pro2
    // merely selects the name here and has no effect without Pro, whereas TwoTuners tests Pro2 by
    // itself.
    if (edition.Pro) {
        id.hintFirstLine = "  Rendax-Pro with NIM Serit FTS-433x detected  ";
        id.rendaxName = edition.Pro2 ? "RendaxPro V2" : "RendaxPro V1";
        id.boardFamily = "RendaxPro";
        // The description must match one of two full names exactly, including case. This is the
        // one branch that also sets the tone control.
        id.lnbEnabled = true;
    } else if (description == "Rendax-Express A" || description == "Rendax-Express B") {
        id.hintFirstLine = "  Rendax-Express with NIM Serit FTS-4334 detected  ";
        id.rendaxName = "Rendax-Express";
        id.boardFamily = "Rendax";
        id.lnbEnabled = false;
        id.tone22kEnabled = false;
        id.express = true;
    } else {
        id.hintFirstLine = "  Rendax with NIM Serit FTS-433x detected  ";
        id.rendaxName = "Rendax V2";
        id.boardFamily = "Rendax";
        id.lnbEnabled = false;
    }
    return id;
}

NimIdentification TwoTuners(const receiver::Edition& edition)
{
    NimIdentification id;
    id.memoLine = "Serit FTS4339 NIM detected";
    id.nimName = "FTS-4339";
    id.boardFamily = "RendaxPro";
    if (edition.Pro2) {
        id.hintFirstLine = "  Rendax-Pro V2 with NIM Serit FTS-4339 detected  ";
        id.rendaxName = "RendaxPro V2";
        id.lnbEnabled = true;
    } else if (edition.Pro) {
        id.hintFirstLine = "  Rendax-Pro V1 with NIM Serit FTS-4339 detected  ";
        id.rendaxName = "RendaxPro V1";
        id.lnbEnabled = true;
    } else {
        // lnbEnabled stays unset here, which leaves the LNB control untouched; the false in
        // DualChip actively disables it.
        id.hintFirstLine = "  Rendax with NIM Serit FTS-4339 detected  ";
        id.rendaxName = "Rendax V2";
    }
    return id;
}

} // namespace

NimIdentification IdentifyNim(uint8_t nimKind, const receiver::Edition& edition, const std::string& description)
{
    switch (nimKind) {
    case 1:
    case 4:
        return SingleChip("Sharp or Samsung NIM detected", "SHARP/Samsung", "  Rendax with NIM Sharp or Samsung detected  ");
    case 2:
        return SingleChip("Serit NIM detected", "SERIT SP2246", "  Rendax with NIM Serit SP2246 detected  ");
    case 3:
        return SingleChip("Eardatek NIM detected", "EARDATEK", "     Rendax with NIM  Eardatek detected  ");
    case 5:
    case 6:
        return DualChip(edition, description);
    case 7:
        return TwoTuners(edition);
    // Takes 0 and everything from 8 up. With boardFamily empty, HintText returns the first line
    // alone, without the loading line.
    default: {
        NimIdentification id;
        id.memoLine = "No NIM detected";
        id.nimName = "NO NIM";
        id.hintFirstLine = "No NIM detected";
        return id;
    }
    }
}

std::string HintText(const NimIdentification& id)
{
    if (id.boardFamily.empty())
        return id.hintFirstLine;
    // For module 2 the result is the "SP2246 detected" line, the "(Rendax schematic: ...)" line,
    // an empty line made by the double break, and the loading line.
    const std::string lineBreak = "\n\r";
    return id.hintFirstLine + lineBreak + "   (" + id.boardFamily + " schematic: " + SchematicAddress + ")" +
           lineBreak + lineBreak + "   Please Wait 5 sec, Ondrel V0.9 is loading... ";
}

} // namespace ondrel::app
