/*
 * Builds the reception report as XML and the data log's comma-separated line from the same three
 * inputs: the texts of the window's controls, words copied from the receiver state, and the
 * settings. ReadReportWords and ReadReportSettings make the copies, BuildReportDocument or
 * DataLogLine formats them, and SerialiseReport turns a document into bytes. Element texts and the
 * Status attributes pass through XmlSafeText, which repairs or drops what XML cannot carry. No
 * state is kept between calls.
 */
#include "app/reports/report_document.h"

#include "app/config/config_conversions.h"

#include <pugixml.hpp>

#include <cstdio>
#include <iterator>

namespace ondrel::app {

namespace {

const std::string UnknownCount = "--------";

// Appends `name` holding one text node.
void Attribute(pugi::xml_node node, const char* name, std::string_view value)
{
    node.append_attribute(name).set_value(XmlSafeText(value).c_str());
}

// The length of the UTF-8 sequence that starts `text` when it is a valid character XML 1.0 allows
// (0 when it is not), and the character.
size_t AllowedCharacter(std::string_view text, char32_t& character)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The text must not be empty, which the loop in XmlSafeText ensures. Control characters count
    // as valid here, with length 1; XmlAllows judges them afterwards.
    const unsigned char lead = byte(0);
    size_t length = 0;
    if (lead < 0x80) {
        character = lead;
        length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // The mask keeps the lead byte's payload bits, and the loop below adds six bits per
        // following byte: C3 A9 gives 3, then 3 x 64 + 0x29 = 0xE9.
        character = lead & 0x1F;
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        character = lead & 0x0F;
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        character = lead & 0x07;
        length = 4;
    } else {
        // Bytes 80 to BF only continue a character, C0 and C1 could start only overlong forms, and
        // F5 and above would pass U+10FFFF.
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, which also keeps the loop's reads
    // in range.
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Smallest is indexed by length. E0 80 80 decodes to 0, below 0x800, and is refused as
    // overlong; F4 90 80 80 decodes to 0x110000 and is too large.
    if (character < Smallest[length] || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return 0;
    return length;
}

bool XmlAllows(char32_t c)
{
    // Surrogates and values past U+10FFFF need no test here, because AllowedCharacter has already
    // refused them.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

std::string Decimal(int64_t value) { return std::to_string(value); }

} // namespace

ReportWords ReadReportWords(const receiver::ReceiverState& state)
{
    ReportWords w;
    w.ActiveFreqPreset = state.ActiveFreqPreset;
    w.NimKind = state.NimKind;
    w.SymbolRateKs = state.SymbolRateKs;
    w.CnTenths = state.CnTenths;
    // The size of w.I sets the number of points, so w.Q and both arrays of ConstellIQ must be at
    // least as long.
    for (size_t k = 0; k < w.I.size(); ++k) {
        w.I[k] = state.ConstellIQ.I[k];
        w.Q[k] = state.ConstellIQ.Q[k];
    }
    return w;
}

ReportSettings ReadReportSettings(const receiver::ConfigSettingsTable& table)
{
    // One snapshot serves all the fields, so they agree with each other even if the table changes
    // meanwhile.
    const receiver::ConfigSettings settings = table.snapshot();
    ReportSettings s;
    // The version is the value of the first entry, whatever its key, so the order of the table
    // matters. An empty table gives the built-in version text.
    s.Version = settings.size() > 0 ? settings.Entries().front().value : std::string(receiver::VersionText);
    s.Station_ID = settings.Get("Station_ID");
    s.OM_ID = settings.Get("OM_ID");
    s.ForumPassword = settings.Get("ForumPassword");
    s.Locator = settings.Get("Locator");
    s.Ville = settings.Get("Ville");
    s.DirectionAntenne = settings.Get("DirectionAntenne");
    s.GainAntennedB = settings.Get("GainAntennedB");
    s.GainPreamplidB = settings.Get("GainPreamplidB");
    for (size_t n = 0; n < 8; ++n) {
        // Names count from 1 and the arrays from 0: Freq1Value goes to FreqValue[0].
        const std::string preset = "Freq" + std::to_string(n + 1);
        s.FreqValue[n] = settings.Get(preset + "Value");
        s.FreqText[n] = settings.Get(preset + "Text");
    }
    return s;
}

std::string ReportBoardText(uint8_t nimKind, const receiver::Edition& edition)
{
    // Below 5 the kind alone decides and the edition is not looked at.
    if (nimKind < 5)
        return "RendaxV1-9";
    // The first flag that matches wins, so the order of these tests matters: an edition with both
    // Pro2 and Pro set is named as Pro2.
    if (edition.Pro2)
        return "RendaxPro2-9";
    if (edition.Pro)
        return "RendaxPro1-9";
    if (edition.Express)
        return "RendaxX-9";
    if (edition.Pikdax)
        return "Pikdax-9";
    if (edition.Plus || edition.Plain)
        return "Rendax-9";
    return "Rendax?-9";
}

std::string Agc1Text(std::string_view caption)
{
    const size_t count = CharacterCount(caption);
    // Drops the last two characters, so "abcde" gives "abc". The test keeps the unsigned
    // subtraction from wrapping on a shorter caption.
    return count <= 2 ? std::string() : FirstCharacters(caption, count - 2);
}

std::string ReportFreqText(const std::string& freqtxt, uint8_t activePreset, const ReportSettings& settings)
{
    const std::optional<int32_t> entry = ParseInteger(freqtxt);
    // Presets are numbered 1 to 8, so preset 3 reads index 2, and any other number skips the
    // lookup. The preset's text is used only while the entered frequency still equals its value;
    // otherwise the entry itself is reported with its unit.
    if (entry && activePreset >= 1 && activePreset <= 8) {
        const std::optional<int32_t> preset = ParseInteger(settings.FreqValue[activePreset - 1]);
        if (preset && *preset == *entry)
            return settings.FreqText[activePreset - 1];
    }
    return freqtxt + " kHz";
}

std::string ReportErrorText(const std::string& text) { return text == UnknownCount ? "-" : text; }

std::string DataLogFecField(std::string_view fecValTxt)
{
    // Keeps characters 7 to 9: "abcdefghijk" gives "ghi". With six characters or fewer, skipped
    // equals head and the result is empty.
    const std::string head = FirstCharacters(fecValTxt, 9);
    const std::string skipped = FirstCharacters(head, 6);
    return head.substr(skipped.size());
}

std::string XmlSafeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const size_t length = AllowedCharacter(text, c);
        // A bad byte is replaced and scanning resumes at the next one, while a valid character
        // that XML forbids is dropped without a mark: the bytes 41 FF 01 42 give "A", U+FFFD, "B".
        // Each turn removes at least one byte, so the loop ends.
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no UTF-8 character
            text.remove_prefix(1);
            continue;
        }
        if (XmlAllows(c))
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

pugi::xml_node StartZorvelReport(pugi::xml_document& document)
{
    // Lets a document be used again; node handles taken from it earlier are invalid after this.
    document.reset();
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.set_name("xml");
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    declaration.append_attribute("standalone").set_value("yes");
    return document.append_child("ZorvelReport");
}

void AppendTextElement(pugi::xml_node parent, const char* name, std::string_view text)
{
    // The element is written even when its text is empty. XmlSafeText has dropped any zero byte,
    // so c_str() cannot cut the value short.
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(XmlSafeText(text).c_str());
}

void BuildReportDocument(pugi::xml_document& document, const ReportSnapshot& snapshot, const ReportWords& words,
                         const ReportSettings& settings)
{
    pugi::xml_node root = StartZorvelReport(document);
    AppendTextElement(root, "PavrinoVersion", settings.Version);
    AppendTextElement(root, "Station_ID", settings.Station_ID);
    AppendTextElement(root, "OM_ID", settings.OM_ID);
    AppendTextElement(root, "ForumPassword", settings.ForumPassword);
    AppendTextElement(root, "Locator", settings.Locator);
    AppendTextElement(root, "Ville", settings.Ville);
    AppendTextElement(root, "CarteTuner", snapshot.ReportBoardText);
    AppendTextElement(root, "DirAntenne", settings.DirectionAntenne);
    AppendTextElement(root, "GainAntenne", settings.GainAntennedB);
    AppendTextElement(root, "GainPreampli", settings.GainPreamplidB);
    AppendTextElement(root, "Freq", ReportFreqText(snapshot.freqtxt, words.ActiveFreqPreset, settings));
    AppendTextElement(root, "SR", Decimal(words.SymbolRateKs) + " kS");
    // For kind 3 the gain is reported as "0" whatever the label shows.
    AppendTextElement(root, "BBgain", words.NimKind == 3 ? std::string("0") : snapshot.bbgaintxt);
    AppendTextElement(root, "AGC1", snapshot.agc1txt);
    AppendTextElement(root, "RFLevel", snapshot.rfleveltxt);
    pugi::xml_node constellations = root.append_child("Constellations");
    for (size_t k = 0; k < words.I.size(); ++k) {
        pugi::xml_node point = constellations.append_child("IQPos");
        point.append_attribute("I").set_value(Decimal(ReportIq(words.I[k])).c_str());
        point.append_attribute("Q").set_value(Decimal(ReportIq(words.Q[k])).c_str());
    }
    AppendTextElement(root, "MER", snapshot.mertxt);
    AppendTextElement(root, "VBER", snapshot.vbertxt);
    AppendTextElement(root, "VitErr", ReportErrorText(snapshot.viterrtxt));
    AppendTextElement(root, "RSErr", ReportErrorText(snapshot.rserrtxt));
    pugi::xml_node status = root.append_child("Status");
    Attribute(status, "FreqLock", snapshot.freqlocktxt);
    Attribute(status, "SRLock", snapshot.srlocktxt);
    Attribute(status, "Fec", snapshot.fecValTxt);
    Attribute(status, "TS_OK", snapshot.TS_OkTxt);
}

std::string SerialiseReport(const pugi::xml_document& document)
{
    struct Collect final : pugi::xml_writer {
        std::string bytes;
        // pugixml may hand over the output in several pieces, so each is appended.
        void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
    } collect;
    // Raw format adds no indentation or line breaks, and the encoding matches the one named in the
    // declaration.
    document.save(collect, "", pugi::format_raw, pugi::encoding_utf8);
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // text would be copied.
    return std::move(collect.bytes);
}

std::string DataLogLine(const ReportSnapshot& snapshot, const ReportWords& words, const ReportSettings& settings,
                        const std::tm& when, int milliseconds)
{
    char time[32];
    // Milliseconds follow a colon and are padded to three digits: 09:05:07:042.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d:%03d", when.tm_hour, when.tm_min, when.tm_sec, milliseconds);
    // The order here is the order of the columns in the log, so a field moved or inserted shifts
    // those after it for whoever reads the file.
    const std::string fields[] = {settings.OM_ID,
                                  time,
                                  snapshot.rfleveltxt,
                                  Decimal(words.CnTenths),
                                  snapshot.vbertxt,
                                  ReportErrorText(snapshot.viterrtxt),
                                  ReportErrorText(snapshot.rserrtxt),
                                  snapshot.freqlocktxt,
                                  snapshot.srlocktxt,
                                  DataLogFecField(snapshot.fecValTxt),
                                  snapshot.TS_OkTxt};
    // Starting with the first field avoids a leading comma. An empty field keeps its place between
    // commas, and the line carries no line end of its own.
    std::string line = fields[0];
    for (size_t i = 1; i < std::size(fields); ++i)
        line += ',' + fields[i];
    return line;
}

} // namespace ondrel::app
