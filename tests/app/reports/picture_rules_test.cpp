// The picture reports' rules as tables: the picture's source and size, the period of the picture timer, the
// snapshot's size and file name, base64, and the picture document as the service reads it.
#include "app/reports/picture_rules.h"
#include "app/reports/report_document.h"
#include "stream/reader/reader_rig.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using namespace app;

// Automatic choice gives the video only when bytes arrive and the graph exists; either one missing
// falls back to the QSL picture. An explicit choice ignores both flags, so ChoixVideo with nothing
// arriving still means video. An item outside the list, such as -1, gives no picture, just as
// ChoixStop does.
TEST(PictureRules, SourceByItemAndWhatArrives)
{
    struct Case {
        int item;
        bool bytes, graph;
        uint8_t source;
    };
    const Case cases[] = {
        {ChoixVideo, false, false, PictureFromVideo}, {ChoixQsl, true, true, PictureFromQsl},
        {ChoixAuto, true, true, PictureFromVideo},    {ChoixAuto, true, false, PictureFromQsl},
        {ChoixAuto, false, true, PictureFromQsl},     {ChoixAuto, false, false, PictureFromQsl},
        {ChoixStop, true, true, NoPicture},           {-1, true, true, NoPicture},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectPictureSource(c.item, c.bytes, c.graph), c.source) << c.item << c.bytes << c.graph;
}

TEST(PictureRules, VideoPictureWidthKeepsTheAspectAt192LinesWithinBounds)
{
    struct Case {
        int format; // RgFormat: 0 "4/3", 1 "16/9", 2 "1/1", 3 "auto"
        const char* w;
        const char* h;
        int width;
    };
    // Fixed formats ignore the texts: 192 * 4 / 3 = 256 and 192 * 16 / 9 = 341.33, shown as 341.
    // The others, -1 included, scale the picture's own size: 720 * 192 / 576 = 240. A width that
    // is unknown, zero or negative gives 256, a bad height counts as 576, and the result stays
    // within 64 to 1024. The width 2147483647 also checks that the multiplication by 192 does not
    // overflow before the upper bound applies.
    const Case cases[] = {
        {3, "720", "576", 240},   {2, "720", "576", 240},   {0, "720", "576", 256},  {1, "720", "576", 341},
        {3, "1920", "1080", 341}, {3, "1280", "720", 341},  {-1, "720", "576", 240},
        {3, "????", "????", 256}, {3, "????", "576", 256},  {3, "720", "????", 240}, // h unknown: 576
        {3, "720", "0", 240},     {3, "720", "-5", 240},    {3, "0", "576", 256},    {3, "-720", "576", 256},
        {3, "4", "576", 64},      {3, "99999", "576", 1024}, {3, "2147483647", "1", 1024},
        {3, "721", "1", 1024},    {0, "????", "0", 256},    {1, "0", "0", 341},
        {3, "722", "576", 241},   // 240.67 rounds up
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPictureWidth(c.format, c.w, c.h), c.width) << c.format << " " << c.w << " x " << c.h;
}

// The QSL picture is "16:9" even with item 0, which means "4:3" for video. For video every other
// tested item, -1 included, gives "16:9", and a codec item of -1 falls back to "Mpeg2".
TEST(PictureRules, FormatAndCodecTexts)
{
    EXPECT_EQ(PictureFormatText(PictureFromQsl, 0), "16:9");
    // Pins the numeric value, so reordering the source constants fails here.
    EXPECT_EQ(PictureFromQsl, 1);
    for (const int item : {1, 2, 3, -1})
        EXPECT_EQ(PictureFormatText(PictureFromVideo, item), "16:9") << item;
    EXPECT_EQ(PictureFormatText(PictureFromVideo, 0), "4:3");
    EXPECT_EQ(VideoCodecForItem(0), "Mpeg2");
    EXPECT_EQ(VideoCodecForItem(1), "H264");
    EXPECT_EQ(VideoCodecForItem(2), "H265");
    EXPECT_EQ(VideoCodecForItem(-1), "Mpeg2");
}

TEST(PictureRules, CapturePeriod)
{
    struct Case {
        const char* text;
        int ms;
        const char* shown;
    };
    // Text without a number gives the default of 3 seconds, and a number is held within 1 to 3600
    // seconds. That is why "-" gives 3 but "-4" gives 1. The value 99999999 must be limited before
    // it is turned into milliseconds, since 99,999,999,000 does not fit a 32-bit int.
    const Case cases[] = {
        {"", 3000, "3"}, {" ", 3000, "3"}, {"x", 3000, "3"}, {"0", 1000, "1"}, {"1", 1000, "1"},
        {"5", 5000, "5"}, {"9", 9000, "9"}, {"-", 3000, "3"}, {"-4", 1000, "1"}, {"99999999", 3600000, "3600"},
    };
    for (const Case& c : cases) {
        const CapturePeriod p = CapturePeriodFor(c.text);
        EXPECT_EQ(p.intervalMs, c.ms) << '"' << c.text << '"';
        // The shown text is the period in use after the limits, not the text that was typed: "-4"
        // comes back as "1".
        EXPECT_EQ(p.shown, c.shown) << '"' << c.text << '"';
    }
}

TEST(PictureRules, SnapshotSizeByFormatOrTheFramesOwn)
{
    struct Case {
        int format;
        const char* w;
        const char* h;
        PictureSize size;
    };
    // Formats 0 and 1 take the height and derive the width, ignoring the width text: 1080 * 4 / 3
    // = 1440, and 1 * 16 / 9 = 1.78 rounds to 2. Format 2 takes both texts, and a bad width is
    // replaced alone, by 1920. A bad height drops the whole size in favour of the frame's 1920 x
    // 1080.
    const Case cases[] = {
        {0, "720", "576", {768, 576}},  {1, "720", "576", {1024, 576}}, {2, "720", "576", {720, 576}},
        {3, "720", "576", {1920, 1080}}, // "auto": the frame as it is
        {2, "????", "576", {1920, 576}}, // width not a number: the frame's
        {2, "0", "576", {1920, 576}},    {2, "99999", "576", {1920, 576}},
        {0, "720", "????", {1920, 1080}}, {0, "720", "0", {1920, 1080}}, {1, "720", "-3", {1920, 1080}},
        {0, "720", "99999", {1920, 1080}}, // a huge height keeps the frame's size
        {0, "720", "1080", {1440, 1080}}, {1, "720", "1080", {1920, 1080}},
        {0, "1", "1", {1, 1}},            {1, "1", "1", {2, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapshotSize(c.format, c.w, c.h, 1920, 1080), c.size) << c.format << " " << c.w << " x " << c.h;
}

TEST(PictureRules, SnapshotFileNames)
{
    std::tm t = FixedTime();
    t.tm_hour = 23;
    t.tm_min = 18;
    t.tm_sec = 38;
    // The name holds the time but no date, so pictures taken within one second need the number of
    // the second argument to differ.
    EXPECT_EQ(SnapshotFileName(t), "photoT231838.JPG");
    EXPECT_EQ(SnapshotFileName(t, 2), "photoT231838_2.JPG");
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 0;
    // Hour, minute and second are padded to two digits; the number after the underscore is not
    // fixed in width.
    EXPECT_EQ(SnapshotFileName(t, 12), "photoT070500_12.JPG");
}

TEST(PictureRules, Base64StandardAlphabetWithPadding)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // One byte left over gives two padding signs, two give one, and a full group of three gives
    // none. The bytes FB FF BF split into the six-bit values 62, 63, 62, 63, which reach both "+"
    // and "/", the two characters that differ in the URL-safe alphabet.
    const Case cases[] = {
        {{}, ""},
        {{'f'}, "Zg=="},
        {{'f', 'o'}, "Zm8="},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
        {{0xFB, 0xFF, 0xBF}, "+/+/"},
        {{0xFF, 0xD8, 0xFF, 0xE0}, "/9j/4A=="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64(c.bytes), c.text);
}

TEST(PictureDocument, ParsesWithTheDeclarationTheChildrenInOrderAndOneCdata)
{
    PictureReportFields f;
    f.Station_ID = "F1ABC";
    f.OM_ID = "NO-INI";
    f.ForumPassword = "pa<ss&";
    // Markup characters and quotes must survive the round trip through escaping and parsing.
    f.RcvStationID = "QO-100 <beacon> & \"x\"";
    // XML 1.0 does not allow these two control characters even when escaped, and a bare "]]>" is
    // not allowed in character data.
    f.RcvStationQTH = "JN18\x01\x1F info ]]>";
    f.Width = "720";
    f.Height = "576";
    f.Format = "4:3";
    f.PidVideo = "00256";
    f.CodageVideo = "H264+MPA";
    const std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xD9};

    pugi::xml_document document;
    BuildPictureDocument(document, f, jpeg);
    const std::string text = SerialiseReport(document);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // It also fixes that no line break stands between the declaration and the root.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><ZorvelReport>", 0), 0u)
        << text;
    EXPECT_NE(text.find("<Data><![CDATA[/9j/2Q==]]></Data>"), std::string::npos) << text;

    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration));
    const pugi::xml_node root = parsed.child("ZorvelReport");
    std::vector<std::string> names;
    for (const pugi::xml_node child : root.children())
        names.push_back(child.name());
    // Comparing the whole list catches a missing, extra or misplaced child alike.
    EXPECT_EQ(names, (std::vector<std::string>{"Station_ID", "OM_ID", "ForumPassword", "RcvStationID",
                                               "RcvStationQTH", "Image"}));
    std::vector<std::string> image;
    for (const pugi::xml_node child : root.child("Image").children())
        image.push_back(child.name());
    EXPECT_EQ(image, (std::vector<std::string>{"Width", "Height", "Format", "PidVideo", "CodageVideo", "Data"}));
    EXPECT_STREQ(root.child_value("ForumPassword"), "pa<ss&");
    EXPECT_STREQ(root.child_value("RcvStationID"), "QO-100 <beacon> & \"x\"");
    EXPECT_STREQ(root.child_value("RcvStationQTH"), "JN18 info ]]>") << "the control characters are dropped";
    const pugi::xml_node data = root.child("Image").child("Data");
    ASSERT_EQ(data.first_child().type(), pugi::node_cdata);
    // First and last child being the same node means that the data was not split.
    EXPECT_EQ(data.first_child(), data.last_child()) << "one CDATA section";
    EXPECT_STREQ(data.first_child().value(), "/9j/2Q==");
    EXPECT_STREQ(root.child("Image").child_value("CodageVideo"), "H264+MPA");
}

} // namespace
} // namespace ondrel::testing
