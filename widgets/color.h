#pragma once
// The colour type of the drawn controls: a 32-bit value holding either an RGB triple laid out as
// 0x00BBGGRR or one of the system colours. System colours resolve through a fixed table, so every
// control paints the same pixels on every machine whatever the desktop theme.
#include <QRgb>

#include <cstdint>

namespace ondrel::widgets {

struct TColor {
    int32_t value = 0;

    constexpr TColor() = default;
    constexpr explicit TColor(int32_t v) : value(v) {}
    friend constexpr bool operator==(TColor, TColor) = default;
};

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b)
{
    return TColor(int32_t(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16)));
}

// Marks a system colour; the low byte is its index in the system table.
constexpr int32_t kSystemColorFlag = int32_t(0xFF000000u);
constexpr TColor SystemColor(uint8_t index) { return TColor(kSystemColorFlag | index); }
constexpr bool IsSystemColor(TColor c) { return (uint32_t(c.value) & 0xFF000000u) == 0xFF000000u; }

// Named colours.
inline constexpr TColor clBlack = TColor(0x000000);
inline constexpr TColor clMaroon = TColor(0x000080);
inline constexpr TColor clGreen = TColor(0x008000);
inline constexpr TColor clOlive = TColor(0x008080);
inline constexpr TColor clNavy = TColor(0x800000);
inline constexpr TColor clPurple = TColor(0x800080);
inline constexpr TColor clTeal = TColor(0x808000);
inline constexpr TColor clGray = TColor(0x808080);
inline constexpr TColor clSilver = TColor(0xC0C0C0);
inline constexpr TColor clRed = TColor(0x0000FF);
inline constexpr TColor clLime = TColor(0x00FF00);
inline constexpr TColor clYellow = TColor(0x00FFFF);
inline constexpr TColor clBlue = TColor(0xFF0000);
inline constexpr TColor clFuchsia = TColor(0xFF00FF);
inline constexpr TColor clAqua = TColor(0xFFFF00);
inline constexpr TColor clWhite = TColor(0xFFFFFF);
inline constexpr TColor clMoneyGreen = TColor(0xC0DCC0);
inline constexpr TColor clSkyBlue = TColor(0xF0CAA6);
inline constexpr TColor clCream = TColor(0xF0FBFF);
inline constexpr TColor clMedGray = TColor(0xA4A0A0);
// What a pixel read answers outside the drawable area.
inline constexpr TColor clInvalid = TColor(-1);

// System colours.
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

// The RGB value of a colour (0x00BBGGRR); system colours come from the fixed table, unknown system
// indexes give black.
TColor ColorToRGB(TColor c);

constexpr uint8_t GetRValue(TColor rgb) { return uint8_t(rgb.value & 0xFF); }
constexpr uint8_t GetGValue(TColor rgb) { return uint8_t((rgb.value >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor rgb) { return uint8_t((rgb.value >> 16) & 0xFF); }

// Opaque Qt pixel value of a colour, and back.
QRgb ToQRgb(TColor c);
TColor FromQRgb(QRgb rgb);

} // namespace ondrel::widgets
