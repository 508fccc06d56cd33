#pragma once
// What start-up shows once the front-end module is known: the log line, the module and board names on
// the window, the first line of the start-up hint, and the board's edition flags and the LNB and tone
// controls that follow from the module and the board edition.
#include "receiver/receiver_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::app {

struct NimIdentification {
    std::string memoLine;
    std::string nimName;                   // NimNameTxt
    std::optional<std::string> rendaxName; // RendaxNameTxt; none: left as it is
    std::string hintFirstLine;
    std::string boardFamily;               // "Rendax" or "RendaxPro"; empty: the hint has no further lines
    bool incompatible = false;             // an STV0910 module on a board of no known edition: the program ends
    bool v1 = false;                       // the board is a first-generation Rendax
    bool express = false;                  // the board is a Rendax-Express
    std::optional<bool> lnbEnabled;        // RgLNB; none: left as it is
    std::optional<bool> tone22kEnabled;    // Rg22kHz; none: left as it is
};

NimIdentification IdentifyNim(uint8_t nimKind, const receiver::Edition& edition, const std::string& firstChannelDescription);

// Where the hint sends the user for the board's schematic.
inline constexpr const char* SchematicAddress = "www.rendax.example";

// The start-up hint's text: its first line, then (for a known module) the schematic line and the
// loading line. Line breaks are a line feed followed by a carriage return.
std::string HintText(const NimIdentification& identification);

} // namespace ondrel::app
