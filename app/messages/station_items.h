#pragma once
// The texts by which messages and memories name the items of the window's radio groups, in item order.
// Comparisons are exact and case-sensitive.
#include <array>
#include <optional>
#include <string_view>

namespace ondrel::app {

inline constexpr std::array<std::string_view, 2> FplugTexts = {"A", "B"};                 // FplugChoiceRg
inline constexpr std::array<std::string_view, 3> VoltTexts = {"0", "13", "18"};           // RgLNB
inline constexpr std::array<std::string_view, 3> ToneTexts = {"Off", "On", "TS"};         // Rg22kHz
inline constexpr std::array<std::string_view, 3> DvbModeTexts = {"DVB-S", "DVB-S2", "Auto"}; // DVBmodeRg
inline constexpr std::array<std::string_view, 7> FecTexts = {"All", "1/2", "2/3", "3/4", "5/6", "6/7", "7/8"};
inline constexpr std::array<std::string_view, 4> FormatTexts = {"4/3", "16/9", "1/1", "auto"}; // RgFormat

// The item a text names; nothing for any other text.
template <size_t N>
std::optional<int> ItemOfText(const std::array<std::string_view, N>& texts, std::string_view text)
{
    for (size_t i = 0; i < N; ++i)
        if (texts[i] == text)
            return int(i);
    return std::nullopt;
}

// The text of an item; empty for no selection (-1) or an item beyond the texts.
template <size_t N>
std::string_view TextOfItem(const std::array<std::string_view, N>& texts, int item)
{
    return item >= 0 && size_t(item) < N ? texts[size_t(item)] : std::string_view();
}

} // namespace ondrel::app
