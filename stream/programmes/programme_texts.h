#pragma once
// The texts of programme choice: names cut for the buttons and the two programme texts, the PID fields'
// numbers, and the picture panel's caption. Texts are UTF-8; "characters" are Unicode code points.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::stream {

// The first `count` characters of `text` (all of it when shorter).
std::string FirstChars(std::string_view text, size_t count);

// Keeps the characters whose code is 32..126 or above 376; the others (controls, DEL, the accented
// Latin-1 letters and the rest up to 376) and bytes that are not UTF-8 are dropped.
std::string KeepPrintableChars(std::string_view text);

// Caption of a programme button filled from the configuration: the name before its first "@" when it has
// one, else its first 10 characters.
std::string IniButtonCaption(std::string_view name);
// Caption of a programme button filled by the programme list: the first 10 characters.
std::string ListedButtonCaption(std::string_view name);

// ProgramRcvTxt for programme button n (1..6): the first 17 (n = 1) or 12 characters of the name;
// "Station" + n for an empty name.
std::string ReceivedProgrammeText(std::string_view name, int n);
// ProviderTxt for programme button n: the first 17 (n = 1) or 18 characters; "- - - - - " when empty.
std::string ProviderText(std::string_view provider, int n);

// The PID a PID text holds: decimal digits (surrounding spaces allowed) of a value up to 65535.
// Anything else is not a number.
std::optional<uint16_t> PidFromText(std::string_view text);
// A PID as the five-digit fields show it ("00512").
std::string PidFieldText(uint16_t pid);

// The video panel's caption while there is no picture, in the window's language.
std::string NoVideoCaption(bool french);

} // namespace ondrel::stream
