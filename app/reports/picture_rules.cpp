/*
 * Turns radio-group items and typed texts into the values of a picture report and writes that
 * report as XML. The rules keep no state and take their input as arguments, so they can be called
 * in any order. Typed numbers pass through ParseInteger, and a text that yields no usable number
 * falls back to a fixed value or to the frame's own size. BuildPictureDocument comes last: it
 * takes finished texts and the JPEG bytes, which it encodes with Base64.
 */
#include "app/reports/picture_rules.h"

#include "app/config/config_conversions.h"
#include "app/reports/report_document.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ondrel::app {

namespace {

// These bound the typed sizes; a frame's own size is returned unchecked. At 4320 lines the 16/9
// width is 7680, still below the width limit.
constexpr int MaxSnapshotHeight = 4320;
constexpr int MaxSnapshotWidth = 8192;

// Round half to even, as the picture sizes have always been rounded.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }


} // namespace

uint8_t SelectPictureSource(int choixImageItem, bool bytesArriving, bool graphBuilt)
{
    switch (choixImageItem) {
    case ChoixQsl:
        return PictureFromQsl;
    case ChoixVideo:
        return PictureFromVideo;
    case ChoixAuto:
        return bytesArriving && graphBuilt ? PictureFromVideo : PictureFromQsl;
    default:
        return NoPicture;
    }
}

int VideoPictureWidth(int rgFormatItem, std::string_view largeurTxt, std::string_view hauteurTxt)
{
    // The fixed widths are those of 192 lines: 192 x 4 / 3 = 256, and 192 x 16 / 9 = 341.3,
    // rounded to 341.
    if (rgFormatItem == 0)
        return 256;
    if (rgFormatItem == 1)
        return 341;
    const std::optional<int32_t> w = ParseInteger(largeurTxt);
    if (!w || *w <= 0)
        return 256;
    const std::optional<int32_t> parsedH = ParseInteger(hauteurTxt);
    const double h = parsedH && *parsedH > 0 ? *parsedH : 576;
    // 720 x 576 gives 240 and 1920 x 1080 gives 341.3, rounded to 341.
    const double width = static_cast<double>(*w) * 576.0 / (h * 3.0);
    // Tested before rounding because a very wide text with a tiny height, such as 2147483647 by 1,
    // gives a double that no int can hold.
    if (width >= MaxPictureWidth)
        return MaxPictureWidth;
    return std::clamp(RoundEven(width), MinPictureWidth, MaxPictureWidth);
}

std::string PictureFormatText(uint8_t pictureSource, int rgFormatItem)
{
    if (pictureSource == PictureFromVideo && rgFormatItem == 0)
        return "4:3";
    return "16:9";
}

std::string VideoCodecForItem(int choixCodecVideoItem)
{
    switch (choixCodecVideoItem) {
    case 1:
        return "H264";
    case 2:
        return "H265";
    default:
        return "Mpeg2";
    }
}

CapturePeriod CapturePeriodFor(std::string_view vitesseCaptureTxt)
{
    CapturePeriod period;
    // A number is cut to 3600 before it is multiplied, so the product is at most 3600000; 2147484
    // seconds uncut would overflow a 32-bit int.
    const std::optional<int32_t> seconds = ParseInteger(vitesseCaptureTxt);
    if (!seconds)
        period.intervalMs = 3000;
    else if (*seconds <= 0)
        period.intervalMs = 1000; // a timer needs a positive period: 0, or a negative text, is one second
    else
        period.intervalMs = std::min<int32_t>(*seconds, 3600) * 1000;
    // Taken from the period in force, not from the text: "99999" shows 3600 and "-5" shows 1.
    period.shown = std::to_string(period.intervalMs / 1000);
    return period;
}

PictureSize SnapshotSize(int rgFormatItem, std::string_view largeurTxt, std::string_view hauteurTxt, int frameWidth,
                         int frameHeight)
{
    const PictureSize frame{frameWidth, frameHeight};
    const std::optional<int32_t> h = ParseInteger(hauteurTxt);
    // Without a usable height the typed width is ignored too.
    if (!h || *h <= 0 || *h > MaxSnapshotHeight)
        return frame;
    switch (rgFormatItem) {
    case 0:
        // 576 lines give 768 here; in the next case 1080 lines give 1920.
        return {RoundEven(*h * 4.0 / 3.0), *h};
    case 1:
        return {RoundEven(*h * 16.0 / 9.0), *h};
    case 2: {
        const std::optional<int32_t> w = ParseInteger(largeurTxt);
        // Width and height fall back separately: with "576" typed, no usable width and a 1920 x
        // 1080 frame, the result is 1920 x 576.
        return {w && *w > 0 && *w <= MaxSnapshotWidth ? *w : frameWidth, *h};
    }
    default:
        return frame;
    }
}

std::string SnapshotFileName(const std::tm& when, int attempt)
{
    char name[48];
    // At 09:05:07 the first attempt gives photoT090507.JPG and the second photoT090507_2.JPG.
    if (attempt <= 1)
        std::snprintf(name, sizeof name, "photoT%02d%02d%02d.JPG", when.tm_hour, when.tm_min, when.tm_sec);
    else
        std::snprintf(name, sizeof name, "photoT%02d%02d%02d_%d.JPG", when.tm_hour, when.tm_min, when.tm_sec, attempt);
    return name;
}

std::string Base64(const std::vector<uint8_t>& bytes)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read back as four 6-bit indices: "Man" becomes "TWFu".
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += Alphabet[(v >> 6) & 63];
        out += Alphabet[v & 63];
    }
    const size_t left = bytes.size() - i;
    if (left > 0) {
        // One or two bytes remain, and the second is read only when it exists. "Ma" becomes "TWE="
        // and "M" becomes "TQ==".
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (left == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += left == 2 ? Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void BuildPictureDocument(pugi::xml_document& document, const PictureReportFields& fields,
                          const std::vector<uint8_t>& jpeg)
{
    pugi::xml_node root = StartZorvelReport(document);
    AppendTextElement(root, "Station_ID", fields.Station_ID);
    AppendTextElement(root, "OM_ID", fields.OM_ID);
    AppendTextElement(root, "ForumPassword", fields.ForumPassword);
    AppendTextElement(root, "RcvStationID", fields.RcvStationID);
    AppendTextElement(root, "RcvStationQTH", fields.RcvStationQTH);
    pugi::xml_node image = root.append_child("Image");
    AppendTextElement(image, "Width", fields.Width);
    AppendTextElement(image, "Height", fields.Height);
    AppendTextElement(image, "Format", fields.Format);
    AppendTextElement(image, "PidVideo", fields.PidVideo);
    AppendTextElement(image, "CodageVideo", fields.CodageVideo);
    // Base64 never holds "]]>", so one CDATA section carries it whole.
    image.append_child("Data").append_child(pugi::node_cdata).set_value(Base64(jpeg).c_str());
}

} // namespace ondrel::app
