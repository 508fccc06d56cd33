#pragma once
// Configuration messages as they arrive: the datagram's bytes as text, the text cut into fields, the value
// of a field and its number. Pure functions.
//
// Wire format: one message per UDP datagram of at most 512 bytes of ASCII text; fields separated by ",";
// empty fields dropped (consecutive commas act as one, a leading comma is ignored); no quoting. Field 0 is
// the marker ("[GlobalMsg]", "[SoloMsg]", "[CompletMsg]"); every other field is "key=value" or a bare value,
// and only its position counts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::app {

inline constexpr size_t MessageFieldCount = 37;    // fields kept of one message
inline constexpr size_t MaxDatagramBytes = 512;    // longer datagrams are dropped whole
inline constexpr std::string_view GlobalMarker = "[GlobalMsg]";
inline constexpr std::string_view SoloMarker = "[SoloMsg]";
inline constexpr std::string_view CompletMarker = "[CompletMsg]";

// The field store of one message: field 0 the marker, the missing ones empty.
using MessageFields = std::array<std::string, MessageFieldCount>;

// A datagram's bytes as the text of a message: line ends (CR, LF) at its end stripped, every other byte
// outside printable ASCII (0x20..0x7E) shown as '?'.
std::string DatagramText(std::string_view bytes);

// Cuts `text` at each `separator` into the field store: empty fields dropped, at most MessageFieldCount
// kept (any further field is dropped), the rest of the store empty.
MessageFields SplitConfigMessage(std::string_view text, char separator);

// A field reduced to its value: the text after the first "=" when the field holds one (the key before it
// is not checked), otherwise the whole field.
std::string_view FieldValue(std::string_view field);

// A value as a signed decimal integer: an optional '-' and digits, nothing else, within 64 bits.
std::optional<int64_t> MessageNumber(std::string_view value);

// printf's "%.<digits>d" of the low 32 bits of a number, read as signed (a negative value keeps its sign).
std::string Low32Padded(int64_t value, int digits);

} // namespace ondrel::app
