#pragma once
// The C/N a DVB-S code rate needs: the configuration keeps one text per rate (CNRmini_S_12 ... _78, with
// "dB" appended), and the number before that "dB" is the need. Pure.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::frontend {

// The DVB-S code rates of the rate selector's items 1 to 6 ("1/2" ... "7/8").
inline constexpr const char* DvbSRates[] = {"1/2", "2/3", "3/4", "5/6", "6/7", "7/8"};

// The setting that holds the C/N of a rate ("3/4" -> "CNRmini_S_34"); nothing for any other text.
std::optional<std::string> CnSettingOfRate(std::string_view rate);

// A decimal number with a point, whatever the locale; blanks around it are allowed, nothing else.
std::optional<double> ParseCnText(std::string_view text);

// The need a shown text gives: the text less its last two characters ("1.7dB" -> 1.7); nothing when that
// is not a number.
std::optional<double> CnNeededOfText(std::string_view shown);

} // namespace ondrel::frontend
