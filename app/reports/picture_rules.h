#pragma once
// The picture reports' rules: which picture is sent, its size, the period of the picture timer, the
// snapshot's size and file name, and the picture document (root `ZorvelReport`, the JPEG inside as one
// CDATA section of base64). Pure functions.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

namespace ondrel::app {

// The items of ChoixImage.
enum ChoixImageItem { ChoixVideo = 0, ChoixQsl = 1, ChoixAuto = 2, ChoixStop = 3 };

// PictureSource: 0 video, 1 the QSL picture, 3 none.
inline constexpr uint8_t PictureFromVideo = 0;
inline constexpr uint8_t PictureFromQsl = 1;
inline constexpr uint8_t NoPicture = 3;

// The picture each step sends for the item of ChoixImage: "QSL" the QSL picture, "Video" the video, "Auto"
// the video while stream bytes arrive and a playback graph is built, else the QSL picture; none otherwise.
uint8_t SelectPictureSource(int choixImageItem, bool bytesArriving, bool graphBuilt);

// Every picture sent is this many lines high; the QSL picture is this wide.
inline constexpr int PictureHeight = 192;
inline constexpr int QslPictureWidth = 341;
// The width of a video picture is kept within these bounds whatever size the stream announces.
inline constexpr int MinPictureWidth = 64;
inline constexpr int MaxPictureWidth = 1024;

// The width of a video picture for the item of RgFormat ("4/3", "16/9", "1/1", "auto") and the native size
// shown in largeurTxt and hauteurTxt: 256 for "4/3", 341 for "16/9", otherwise the width that keeps the
// video's aspect at 192 lines, Round(w x 576 / (h x 3)), with h taken as 576 when it is not a positive
// number and 256 when w is not; within 64..1024.
int VideoPictureWidth(int rgFormatItem, std::string_view largeurTxt, std::string_view hauteurTxt);

// The `Format` text of a picture: the QSL picture is "16:9", the video "4:3" when RgFormat is on "4/3"
// and "16:9" otherwise.
std::string PictureFormatText(uint8_t pictureSource, int rgFormatItem);

// The video codec's name for the item of ChoixCodecVideo: "Mpeg2", "H264", "H265".
std::string VideoCodecForItem(int choixCodecVideoItem);

// The picture timer's period for the text of VitesseCaptureTxt: a number of seconds; not a number 3 s, 0
// (or below) 1 s. `shown` is what the edit then shows, the period in whole seconds.
struct CapturePeriod {
    int intervalMs = 3000;
    std::string shown;
};
CapturePeriod CapturePeriodFor(std::string_view vitesseCaptureTxt);

// The size of a snapshot written to file, for a frame of frameWidth x frameHeight: when hauteurTxt holds a
// usable height h (1..4320), h lines and, by RgFormat, Round(h x 4 / 3) ("4/3"), Round(h x 16 / 9)
// ("16/9"), the number in largeurTxt ("1/1"; the frame's width when that is not a usable width) or the
// frame's own size ("auto"); otherwise the frame's own size.
struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};
PictureSize SnapshotSize(int rgFormatItem, std::string_view largeurTxt, std::string_view hauteurTxt, int frameWidth,
                         int frameHeight);

// The snapshot's file name at local time `when`: "photoT" hhmmss ".JPG"; `attempt` 2 and more give the
// names "photoT" hhmmss "_" attempt ".JPG" for a name already taken.
std::string SnapshotFileName(const std::tm& when, int attempt = 1);

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64(const std::vector<uint8_t>& bytes);

// What the picture document carries besides the picture.
struct PictureReportFields {
    std::string Station_ID, OM_ID, ForumPassword; // the station's settings
    std::string RcvStationID;  // ProgramRcvTxt
    std::string RcvStationQTH; // InfoProgramTxt
    std::string Width;         // largeurTxt
    std::string Height;        // hauteurTxt
    std::string Format;        // PictureFormatText
    std::string PidVideo;      // mskVideoPid
    std::string CodageVideo;   // video codec "+" audio codec
};

// Fills `document`: the XML declaration, then `ZorvelReport` with the station, the programme and `Image`,
// whose `Data` holds the JPEG as one CDATA section of base64. Texts from the air and the settings are
// carried as the writer escapes them, with the characters XML 1.0 forbids dropped.
void BuildPictureDocument(pugi::xml_document& document, const PictureReportFields& fields,
                          const std::vector<uint8_t>& jpeg);

} // namespace ondrel::app
