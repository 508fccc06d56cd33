// The reception report's document and data-log line: the field rules as tables, the document as the
// service reads it (declaration, 21 children in order, no whitespace nodes, every text escaped).
#include "app/reports/data_log.h"
#include "app/reports/report_document.h"
#include "stream/reader/reader_rig.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using app::ReportSettings;
using app::ReportSnapshot;
using app::ReportWords;

// Builds the edition flags from a readable string by substring search. The search for "Pro "
// includes the trailing space so that "Pro2" alone does not also set Pro: "Pro2 Pro " sets both,
// "Pro Express" sets Pro and Express, and a final "Pro" without a space sets neither.
receiver::Edition Edition(const char* flags)
{
    receiver::Edition e;
    const std::string f = flags;
    e.Pro2 = f.find("Pro2") != std::string::npos;
    e.Pro = f.find("Pro ") != std::string::npos;
    e.Express = f.find("Express") != std::string::npos;
    e.Pikdax = f.find("Pikdax") != std::string::npos;
    e.Plus = f.find("Plus") != std::string::npos;
    e.Plain = f.find("Plain") != std::string::npos;
    return e;
}

TEST(ReportFields, BoardTextFirstMatchingRow)
{
    struct Case {
        int kind;
        const char* flags;
        const char* text;
    };
    // Several rows set flags that compete, which fixes the order of precedence. Kind 3 gives V1
    // even with Pro2 and Pro set, Pro2 wins over Pro, Express over Plus, and Pikdax over Plain.
    // With no flag at all, kind 5 falls through to the text with a question mark.
    const std::vector<Case> cases = {
        {3, "Pro2 Pro ", "RendaxV1-9"},  {4, "", "RendaxV1-9"},          {5, "Pro2 Pro ", "RendaxPro2-9"},
        {6, "Pro Express", "RendaxPro1-9"}, {7, "Express Plus", "RendaxX-9"}, {5, "Pikdax Plain", "Pikdax-9"},
        {5, "Plus", "Rendax-9"},         {6, "Plain", "Rendax-9"},      {5, "", "Rendax?-9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::ReportBoardText(uint8_t(c.kind), Edition(c.flags)), c.text) << c.kind << " " << c.flags;
}

TEST(ReportFields, TextRules)
{
    // The last two characters are cut off as text, not divided away as a number: "1234" becomes
    // "12", while "87" and "5" become empty rather than "0". A minus sign is just another
    // character, so "-1234" gives "-12".
    const std::vector<std::pair<std::string, std::string>> agc1 = {
        {"1234", "12"}, {"87", ""}, {"5", ""}, {"", ""}, {"-1234", "-12"}, {"100", "1"}};
    for (const auto& [caption, text] : agc1)
        EXPECT_EQ(app::Agc1Text(caption), text) << caption;

    // Only a text of exactly eight dashes shrinks to one. Seven dashes, or eight after a prefix,
    // pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> errors = {
        {"--------", "-"}, {"0", "0"}, {"-------", "-------"}, {"LDPC_--------", "LDPC_--------"}};
    for (const auto& [count, text] : errors)
        EXPECT_EQ(app::ReportErrorText(count), text) << count;

    // The field is up to three characters starting at the seventh, so "3/4 QPSK_LP35" gives "SK_"
    // and six characters give nothing. The accented row shows that characters are counted, not
    // bytes: by bytes it would give "fgh". Its literal is split because the hex escape would
    // otherwise swallow the following "def".
    const std::vector<std::pair<std::string, std::string>> fec = {
        {"3/4 QPSK_LP35", "SK_"}, {"   ERR", ""}, {"1234567", "7"}, {"12345678", "78"}, {"", ""}, {"ab\xC3\xA9" "defgh", "gh"}};
    for (const auto& [caption, field] : fec)
        EXPECT_EQ(app::DataLogFecField(caption), field) << caption;

    // The reported value is three quarters of the input, truncated toward zero: -5 gives -3.75 and
    // so -3, 127 gives 95.25 and so 95, and both -1 and 1 give 0.
    const std::vector<std::pair<int32_t, int32_t>> iq = {{-5, -3}, {5, 3}, {0, 0}, {-1, 0}, {1, 0}, {127, 95}, {-128, -96}};
    for (const auto& [value, reported] : iq)
        EXPECT_EQ(app::ReportIq(value), reported) << value;
}

TEST(ReportFields, FreqIsThePresetsLabelOnlyWhenTheEntryEqualsItsValue)
{
    ReportSettings s;
    // Presets are numbered from 1 while these arrays start at 0, so preset 8 is the last element,
    // "QO-100".
    s.FreqValue = {"01255000", "01280000", "abc", "", "", "", "", "10491500"};
    s.FreqText = {"1255Mhz", "1280Mhz", "broken", "", "", "", "", "QO-100"};
    struct Case {
        const char* entry;
        int preset;
        const char* text;
    };
    // A label needs both a preset from 1 to 8 and an entry equal to that preset's value as text.
    // Presets 0 and 9 must not index the arrays, and "01280000" under preset 1 does not borrow the
    // label of preset 2. Each of these falls back to the entry followed by " kHz".
    const std::vector<Case> cases = {
        {"01255000", 1, "1255Mhz"},       {"01280000", 2, "1280Mhz"},      {"01280000", 1, "01280000 kHz"},
        {"01255000", 0, "01255000 kHz"},  {"01255000", 9, "01255000 kHz"}, {"01337000", 3, "01337000 kHz"},
        {"10491500", 8, "QO-100"},        {"0125 000", 1, "0125 000 kHz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::ReportFreqText(c.entry, uint8_t(c.preset), s), c.text) << c.entry << " preset " << c.preset;
}

TEST(ReportFields, XmlSafeTextDropsWhatXmlForbidsAndMendsBrokenUtf8)
{
    // There are two different treatments. Characters that are validly encoded but forbidden in XML
    // (NUL, BEL, U+FFFF) vanish, while each byte of a broken sequence becomes one U+FFFD, so the
    // overlong pair gives two and the surrogate three. The NUL row passes its length because a
    // plain literal would end at the NUL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ocean", "Ocean"},
        {"Orl\xC3\xA9" "ans", "Orl\xC3\xA9" "ans"},
        {std::string("a\0b", 3), "ab"},
        {"tab\there\r\n", "tab\there\r\n"},
        {"bell\x07", "bell"},
        {"Orl\xE9" "ans", "Orl\xEF\xBF\xBD" "ans"},        // a Latin-1 byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // an overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"\xEF\xBF\xBF", ""},                               // U+FFFF
        {"\xF0\x9F\x93\xA1", "\xF0\x9F\x93\xA1"},           // beyond the BMP
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(app::XmlSafeText(text), safe);
}

// Holds one complete set of inputs that the tests adjust before they serialise. Settings, snapshot
// and words stay separate because the builder and the log line take them as three arguments.
class ReportDocumentTest : public ::testing::Test {
protected:
    ReportDocumentTest()
    {
        settings.Version = "991h";
        settings.Station_ID = "12";
        settings.OM_ID = "F1ABC";
        // Contains all five characters that XML markup reserves, so a missing escape would either
        // break the parse or change the text read back.
        settings.ForumPassword = "a\"b<c>&'d";
        settings.Locator = "IN86XC";
        settings.Ville = "Saint-Malo & <Dinard>";
        settings.DirectionAntenne = "Omni";
        settings.GainAntennedB = "10";
        settings.GainPreamplidB = "20";
        settings.FreqValue[0] = "01255000";
        settings.FreqText[0] = "1255Mhz";
        snapshot.freqtxt = "01255000";
        snapshot.bbgaintxt = "6";
        snapshot.agc1txt = "12";
        snapshot.rfleveltxt = "-45";
        snapshot.mertxt = "8.7dB";
        snapshot.vbertxt = "3";
        snapshot.viterrtxt = "LDPC_0";
        snapshot.rserrtxt = "--------";
        snapshot.fecValTxt = "3/4 QPSK_LP35";
        snapshot.freqlocktxt = "1";
        snapshot.srlocktxt = "0";
        snapshot.TS_OkTxt = "1";
        snapshot.ReportBoardText = "RendaxPro2-9";
        words.ActiveFreqPreset = 1;
        words.NimKind = 5;
        words.SymbolRateKs = 333;
        words.CnTenths = 87;
        for (int k = 0; k < 16; ++k) {
            words.I[size_t(k)] = k - 8;
            words.Q[size_t(k)] = 8 - k;
        }
    }
    // Builds a new document from the members as they are at the time of the call, so a test must
    // make its changes first.
    std::string Serialised()
    {
        pugi::xml_document document;
        app::BuildReportDocument(document, snapshot, words, settings);
        return app::SerialiseReport(document);
    }
    ReportSettings settings;
    ReportSnapshot snapshot;
    ReportWords words;
};

TEST_F(ReportDocumentTest, ParsesWithTheDeclarationAndTheChildrenInOrder)
{
    const std::string xml = Serialised();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The literal also proves that nothing, not even a line break, stands between the declaration,
    // the root and the first child.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><ZorvelReport><PavrinoVersion>991h"
                        "</PavrinoVersion>",
                        0),
              0u)
        << xml;

    pugi::xml_document parsed;
    // The default options drop the declaration and whitespace-only text. Both are kept here,
    // otherwise an indented document would pass the check for element nodes below.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;
    ASSERT_TRUE(parsed.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8)) << xml;
    const pugi::xml_node declaration = parsed.first_child();
    ASSERT_EQ(declaration.type(), pugi::node_declaration);
    std::vector<std::string> declared;
    for (const pugi::xml_attribute a : declaration.attributes())
        declared.push_back(std::string(a.name()) + "=" + a.value());
    EXPECT_EQ(declared, (std::vector<std::string>{"version=1.0", "encoding=UTF-8", "standalone=yes"}));

    const pugi::xml_node root = declaration.next_sibling();
    ASSERT_STREQ(root.name(), "ZorvelReport");
    EXPECT_FALSE(root.next_sibling());
    std::vector<std::string> names;
    for (const pugi::xml_node child : root.children()) {
        ASSERT_EQ(child.type(), pugi::node_element) << "no whitespace or text between elements";
        names.push_back(child.name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PavrinoVersion", "Station_ID", "OM_ID", "ForumPassword", "Locator",
                                               "Ville", "CarteTuner", "DirAntenne", "GainAntenne", "GainPreampli",
                                               "Freq", "SR", "BBgain", "AGC1", "RFLevel", "Constellations", "MER",
                                               "VBER", "VitErr", "RSErr", "Status"}));

    // A missing child also reads as an empty string here, so this helper proves only texts that
    // are not empty; the list of names above proves presence.
    const auto text = [&](const char* name) { return std::string(root.child(name).text().get()); };
    EXPECT_EQ(text("ForumPassword"), "a\"b<c>&'d") << "escaped by the writer, read back whole";
    EXPECT_EQ(text("Ville"), "Saint-Malo & <Dinard>");
    EXPECT_EQ(text("CarteTuner"), "RendaxPro2-9");
    EXPECT_EQ(text("Freq"), "1255Mhz");
    EXPECT_EQ(text("SR"), "333 kS");
    EXPECT_EQ(text("BBgain"), "6");
    EXPECT_EQ(text("AGC1"), "12");
    EXPECT_EQ(text("MER"), "8.7dB");
    EXPECT_EQ(text("VitErr"), "LDPC_0");
    EXPECT_EQ(text("RSErr"), "-");

    std::vector<std::string> points;
    for (const pugi::xml_node point : root.child("Constellations").children()) {
        ASSERT_STREQ(point.name(), "IQPos");
        ASSERT_FALSE(point.first_child()) << "empty elements";
        ASSERT_STREQ(point.first_attribute().name(), "I");
        ASSERT_STREQ(point.first_attribute().next_attribute().name(), "Q");
        points.push_back(std::string(point.attribute("I").value()) + "," + point.attribute("Q").value());
    }
    ASSERT_EQ(points.size(), 16u);
    // The first point is (-8, 8) scaled by three quarters. The last is (7, -7), where 5.25 is
    // truncated to 5 on both axes.
    EXPECT_EQ(points.front(), "-6,6");
    EXPECT_EQ(points[3], "-3,3"); // -5 and 5
    EXPECT_EQ(points.back(), "5,-5");

    std::vector<std::string> status;
    for (const pugi::xml_attribute a : root.child("Status").attributes())
        status.push_back(std::string(a.name()) + "=" + a.value());
    // Here the Fec attribute carries the whole caption, unlike the data log, which takes three
    // characters of it.
    EXPECT_EQ(status, (std::vector<std::string>{"FreqLock=1", "SRLock=0", "Fec=3/4 QPSK_LP35", "TS_OK=1"}));
}

TEST_F(ReportDocumentTest, TheStb6100ModuleReportsNoBasebandGainAndEmptyTextsStayEmpty)
{
    // With kind 3 the gain is reported as "0" although the snapshot still holds "6", so the kind
    // overrides the caption.
    words.NimKind = 3;
    snapshot.agc1txt = app::Agc1Text("87");
    // Preset 1 is still active, but its value is 01255000, so the label is not used.
    snapshot.freqtxt = "01280000";
    pugi::xml_document parsed;
    const std::string xml = Serialised();
    ASSERT_TRUE(parsed.load_string(xml.c_str()));
    const pugi::xml_node root = parsed.child("ZorvelReport");
    EXPECT_STREQ(root.child("BBgain").text().get(), "0");
    // The element itself has to be checked, because reading the text of an absent element would
    // also give an empty string.
    EXPECT_TRUE(root.child("AGC1"));
    EXPECT_STREQ(root.child("AGC1").text().get(), "");
    EXPECT_STREQ(root.child("Freq").text().get(), "01280000 kHz");
}

TEST_F(ReportDocumentTest, ForbiddenCharactersNeverBreakTheDocument)
{
    // The explicit length of nine covers every byte, including the last one, which is not valid
    // UTF-8. The control byte is to vanish and the last byte to become U+FFFD.
    settings.Station_ID = std::string("st\x01" "ation\xFF", 9);
    // This caption ends up in an attribute, where an unescaped quote would end the value early;
    // the text before the control byte must come back whole.
    snapshot.fecValTxt = "a\"<>&\x02";
    const std::string xml = Serialised();
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(xml.c_str())) << xml;
    EXPECT_STREQ(parsed.child("ZorvelReport").child("Station_ID").text().get(), "station\xEF\xBF\xBD");
    EXPECT_STREQ(parsed.child("ZorvelReport").child("Status").attribute("Fec").value(), "a\"<>&");
}

TEST_F(ReportDocumentTest, DataLogLineFieldsInOrder)
{
    std::tm when{};
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    // Milliseconds are padded to three digits, so 42 is written as 042. The carrier-to-noise word
    // is logged as raw tenths, 87, and the eight dashes of the last error count shrink to "-".
    EXPECT_EQ(app::DataLogLine(snapshot, words, settings, when, 42), "F1ABC,09:05:03:042,-45,87,3,LDPC_0,-,1,0,SK_,1");

    snapshot.fecValTxt = "   ERR"; // shorter than seven characters: an empty field
    snapshot.viterrtxt = "--------";
    words.CnTenths = -12;
    EXPECT_EQ(app::DataLogLine(snapshot, words, settings, when, 999), "F1ABC,09:05:03:999,-45,-12,3,-,-,1,0,,1");
    EXPECT_EQ(app::DataLogLine(snapshot, words, settings, when, 999).find("a\"b"), std::string::npos)
        << "the password never goes into the log";
}

// The month in std::tm counts from 0, so 0 is printed as 01, and single digits are padded to two.
// The slash in "../x" becomes an underscore, which keeps the name from leading into another
// folder.
TEST(DataLogName, DayMonthYearAndTimeWithTheirUnits)
{
    std::tm when = FixedTime();
    EXPECT_EQ(app::DataLogFileName("NO-INI", when), "NO-INI_ZorvelData_14_12_2026_23h18mn38s.txt");
    when.tm_mday = 1;
    when.tm_mon = 0;
    when.tm_hour = 0;
    when.tm_min = 0;
    when.tm_sec = 5;
    EXPECT_EQ(app::DataLogFileName("../x", when), ".._x_ZorvelData_01_01_2026_00h00mn05s.txt");
}

} // namespace
} // namespace ondrel::testing
