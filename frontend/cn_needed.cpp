/*
 * Looks up which setting holds a DVB-S rate's C/N and turns C/N texts into numbers, answering
 * nullopt for whatever does not match in full.
 */
#include "frontend/cn_needed.h"

#include <charconv>

namespace ondrel::frontend {

std::optional<std::string> CnSettingOfRate(std::string_view rate)
{
    // Paired with DvbSRates by index, so both lists must keep the same order and length.
    constexpr const char* settings[] = {"CNRmini_S_12", "CNRmini_S_23", "CNRmini_S_34",
                                        "CNRmini_S_56", "CNRmini_S_67", "CNRmini_S_78"};
    for (size_t i = 0; i < std::size(DvbSRates); ++i)
        if (rate == DvbSRates[i])
            return settings[i];
    return std::nullopt;
}

std::optional<double> ParseCnText(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // from_chars would also take "inf", "nan" and exponents; this filter refuses them.
    if (text.find_first_not_of("+-0123456789.") != std::string_view::npos)
        return std::nullopt;
    // from_chars accepts a leading minus but no plus.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "1.2.3" stops after "1.2" and is refused.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> CnNeededOfText(std::string_view shown)
{
    // With fewer than two characters the unsigned subtraction below would wrap.
    if (shown.size() < 2)
        return std::nullopt;
    return ParseCnText(shown.substr(0, shown.size() - 2));
}

} // namespace ondrel::frontend
