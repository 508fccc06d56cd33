#pragma once
// The displays take single-byte characters: texts of the program (UTF-8) become ISO 8859-1, each
// character one byte, '?' for a character that has none there and for each byte that begins no
// well-formed character.
#include <string>
#include <string_view>

namespace ondrel::hw {

std::string Utf8ToLatin1(std::string_view utf8);

} // namespace ondrel::hw
