// The rules and texts of programme choice and of the automatic programme list: the codec of a stream
// type, the printable names, the captions, the PID texts, the finished rule, the button numbering, and
// the listing of tables built from hand-made sections.
#include "stream/analysis/section_writer.h"

#include "stream/programmes/codec_choice.h"
#include "stream/programmes/programme_list.h"
#include "stream/programmes/programme_texts.h"

#include <gtest/gtest.h>

using namespace ondrel::stream;
using namespace ondrel::stream::test;

namespace {

using Lines = std::vector<std::string>;

// Stream types without a codec here, 0x06 and 0x80 among them, give EsKind::None and an empty name
// instead of an error, so a caller can pass over such a stream by its kind. Types may share a
// name: 0x0F and 0x11 both give "AAC", so a name does not lead back to one type.
TEST(CodecOfStreamType, Table)
{
    struct Case {
        uint8_t type;
        EsKind kind;
        const char* name;
    };
    const Case cases[] = {
        {0x01, EsKind::Video, "Mpeg1"}, {0x02, EsKind::Video, "Mpeg2"}, {0x03, EsKind::Audio, "MPA"},
        {0x04, EsKind::Audio, "MPA"},   {0x0F, EsKind::Audio, "AAC"},   {0x11, EsKind::Audio, "AAC"},
        {0x1B, EsKind::Video, "H264"},  {0x24, EsKind::Video, "H265"},  {0x81, EsKind::Audio, "AC3"},
        {0x87, EsKind::Audio, "AC3"},   {0x00, EsKind::None, ""},       {0x06, EsKind::None, ""},
        {0x10, EsKind::None, ""},       {0x80, EsKind::None, ""},       {0xFF, EsKind::None, ""},
    };
    for (const Case& c : cases) {
        const EsCodec codec = CodecOfStreamType(c.type);
        // A uint8_t is printed as a character, so without int() a failing row would show a raw
        // byte instead of its number.
        EXPECT_EQ(codec.kind, c.kind) << int(c.type);
        EXPECT_EQ(codec.name, c.name) << int(c.type);
    }
}

// The rule goes by decoded character, not by byte: 32 to 126 stay, 377 and above stay, and what
// lies between goes. So é loses both its bytes together, while the two bytes of Ź pass unchanged.
// Bytes that form no valid character are dropped and the text after them goes on, as "xy" shows.
TEST(KeepPrintableChars, KeepsAsciiAndCharactersAbove376)
{
    // The DEL literal is written in two pieces because a hex escape takes in every hex digit that
    // follows: in "\x7fB" the B would become part of the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"Camera One", "Camera One"},
        {" ~", " ~"},
        {"A\x7f" "B", "AB"},                 // DEL
        {"tab\there\n", "tabhere"},           // controls
        {"caf\xc3\xa9", "caf"},               // é (233)
        {"\xc2\xa0nbsp", "nbsp"},             // 160
        {"\xc5\xb8", ""},                     // Ÿ (376) is dropped
        {"\xc5\xb9", "\xc5\xb9"},             // Ź (377) is kept
        {"\xd0\x9c\xd0\xb8\xd1\x80", "\xd0\x9c\xd0\xb8\xd1\x80"}, // Cyrillic
        {"x\xff\xfey", "xy"},                 // not UTF-8
        {"end\xc3", "end"},                   // a cut character
        {"\xc0\xaf", ""},                     // an overlong '/'
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(KeepPrintableChars(in), out) << in;
}

// An "@" ends an INI caption where it stands, and the limit of ten characters counts only without
// one: "A very long name@x" keeps all sixteen characters before the sign. An "@" in first place
// leaves an empty caption, with no fallback to the text behind it.
TEST(ProgrammeTexts, ButtonCaptions)
{
    EXPECT_EQ(IniButtonCaption("Abcd@Relay North"), "Abcd"); // "@" as the fifth character
    EXPECT_EQ(IniButtonCaption("ABCDEFGHIJKLMNO"), "ABCDEFGHIJ"); // 15 characters cut to 10
    EXPECT_EQ(IniButtonCaption("@first"), "");
    EXPECT_EQ(IniButtonCaption("A very long name@x"), "A very long name");
    EXPECT_EQ(IniButtonCaption("Short"), "Short");
    // The ten characters kept are eleven bytes, since é takes two; a cut at ten bytes would lose
    // the last "e" of "Une".
    EXPECT_EQ(IniButtonCaption("Cam\xc3\xa9ra Une Deux"), "Cam\xc3\xa9ra Une"); // characters, not bytes
    EXPECT_EQ(ListedButtonCaption("Camera One Plus"), "Camera One");
}

TEST(ProgrammeTexts, ProgrammeAndProviderTexts)
{
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    EXPECT_EQ(ReceivedProgrammeText("", 1), "Station1");
    EXPECT_EQ(ReceivedProgrammeText("", 4), "Station4");
    // The limit depends on the number passed along: the same twenty letters keep 17 for number 1
    // but 12 for number 2.
    EXPECT_EQ(ReceivedProgrammeText(twenty, 1), twenty.substr(0, 17));
    EXPECT_EQ(ReceivedProgrammeText(twenty, 2), twenty.substr(0, 12));
    // The filler is five dashes, each followed by a space, so the text ends in a space that
    // belongs to it.
    EXPECT_EQ(ProviderText("", 1), "- - - - - ");
    EXPECT_EQ(ProviderText(twenty, 1), twenty.substr(0, 17));
    EXPECT_EQ(ProviderText(twenty, 6), twenty.substr(0, 18));
    EXPECT_EQ(NoVideoCaption(false), "No Video or bad codec/PID");
    EXPECT_EQ(NoVideoCaption(true), "Pas de vid\xc3\xa9o ou mauvais PID/codec");
}

// Reading accepts leading zeros and blanks around the digits, so the "00512" that PidFieldText
// writes reads back as 512. Text that is no number gives nullopt, which keeps it apart from an
// entered 0. The bound is that of sixteen bits: 65535 passes, and 65536 is refused instead of
// wrapping to 0.
TEST(ProgrammeTexts, PidTexts)
{
    const std::pair<const char*, std::optional<uint16_t>> cases[] = {
        {"00512", 512}, {"65535", 65535}, {"0", 0}, {"  12 ", 12}, {"65536", std::nullopt},
        {"", std::nullopt}, {"   ", std::nullopt}, {"12a", std::nullopt}, {"-1", std::nullopt},
        {"123456", std::nullopt}, {"$1FF", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const auto& [text, pid] : cases)
        EXPECT_EQ(PidFromText(text), pid) << '"' << text << '"';
    EXPECT_EQ(PidFieldText(512), "00512");
    EXPECT_EQ(PidFieldText(65535), "65535");
}

TEST(CodecChoice, RadioItemsAndShades)
{
    EXPECT_EQ(VideoItemOfProgramme("H265"), 2);
    // Text after the codec name does no harm here. Item 0 is both the answer for Mpeg1 and the one
    // for an empty name, so it does not prove that a codec was known.
    EXPECT_EQ(VideoItemOfProgramme("H264x"), 1);
    EXPECT_EQ(VideoItemOfProgramme("Mpeg1"), 0);
    EXPECT_EQ(VideoItemOfProgramme(""), 0);
    EXPECT_EQ(AudioItemOfCodec("MP2"), std::nullopt); // a programme button then takes "MPA"
    EXPECT_EQ(AudioItemOfCodec("AC3"), 2);
    // The listed items are numbered differently from those of VideoItemOfProgramme: item 2 is
    // Mpeg1 here but H265 there, so the two results must not be exchanged.
    EXPECT_EQ(ListedVideoItem("Mpeg1"), 2);
    EXPECT_EQ(ListedAudioItem(""), 0);
    EXPECT_EQ(ShadeOfVideoCodec("Mpeg2"), ButtonShade::SkyBlue);
    EXPECT_EQ(ShadeOfVideoCodec("H264"), ButtonShade::MoneyGreen);
    EXPECT_EQ(ShadeOfVideoCodec("H265"), ButtonShade::Green);
    // The result is signed so that -1 can say "no audio PID". It comes from a PID of 0, and also
    // from the set flag, although 0x1200 taken alone would be a usable number.
    EXPECT_EQ(DemuxAudioPid(0, false), -1);
    EXPECT_EQ(DemuxAudioPid(0x1200, true), -1);
    EXPECT_EQ(DemuxAudioPid(0x402, false), 0x402);
}

TEST(CodecChoice, DecodersOfTheFilterList)
{
    const GraphDecoders d = DecodersOfFilterList(
        {"FFmpeg AAC decoder", "H.264 decoder", "MPEG-2 Demultiplexer", "Default DirectSound Device",
         "Universal Source", "Video Mixing Renderer"});
    EXPECT_EQ(d.audio, "FFmpeg AAC decoder");
    EXPECT_EQ(d.video, "H.264 decoder");
    // The word "decoder" in a name is not enough to be chosen: this one stands behind the
    // demultiplexer, whereas both decoders above stand ahead of it. With nothing chosen, both
    // names are empty.
    const GraphDecoders none = DecodersOfFilterList({"MPEG-2 Demultiplexer", "", "Stray decoder"});
    EXPECT_EQ(none.audio, "");
    EXPECT_EQ(none.video, "");
}

// A list is finished when every programme of the PAT has its PMT and either the SDT has come or
// the block count has reached the limit (100 of 100, not 99). Failing that, more than twenty tries
// end it with what was found, so 21 does and 20 does not. A list already done, or one with no
// programme, is not finished by any of these; without the latter condition, 0 PMTs of 0 programmes
// would pass as complete.
TEST(ProgrammeListFinished, Table)
{
    struct Case {
        const char* what;
        // The rows fill this by position, so the order of its fields matters: blocks and limit,
        // such as 99 and 100, would change places unnoticed.
        ListProgress p;
        bool finished;
    };
    // ProgramCount, done, SDT, PAT programmes, PMTs accepted, blocks, limit, tries.
    const Case cases[] = {
        {"nothing found", {0, false, true, 0, 0, 500, 100, 30}, false},
        {"already done", {2, true, true, 2, 2, 500, 100, 0}, false},
        {"every PMT and the SDT", {2, false, true, 2, 2, 10, 100, 0}, true},
        {"every PMT and a full capture", {2, false, false, 2, 2, 100, 100, 0}, true},
        {"every PMT, capture still filling", {2, false, false, 2, 2, 99, 100, 0}, false},
        {"the SDT alone loses a programme", {1, false, true, 2, 1, 500, 100, 0}, false},
        {"a PMT missing, capture full", {1, false, false, 2, 1, 500, 100, 5}, false},
        {"tries run out with what was found", {1, false, false, 2, 1, 10, 100, 21}, true},
        {"twenty tries are not enough", {1, false, false, 2, 1, 10, 100, 20}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgrammeListFinished(c.p), c.finished) << c.what;
}

// The button is j - skipped + 1, given only to a programme with video and only up to 6. For j = 7,
// one skipped programme gives 7 and so no button, while two give button 6.
TEST(ProgrammeButtonNumber, SkippedProgrammesMoveTheOthersUp)
{
    struct Case {
        int j, skipped;
        bool video;
        std::optional<int> button;
    };
    const Case cases[] = {
        {0, 0, true, 1}, {1, 0, true, 2}, {0, 0, false, std::nullopt}, {1, 1, true, 1},
        {5, 0, true, 6}, {6, 0, true, std::nullopt}, {7, 1, true, std::nullopt}, {7, 2, true, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgrammeButtonNumber(c.j, c.skipped, c.video), c.button) << c.j << " " << c.skipped;
}

// Tables fed with hand-made sections.
struct Tables {
    DvbTables tables;
    // Set in the constructor so that it holds before the first packet is dispatched.
    Tables() { tables.SdtWanted = 1; }
    // Sections reach the tables as transport packets, in order, through DispatchTsPacket, so a
    // listing test also exercises the way from packets to tables.
    void section(uint16_t pid, const Bytes& s)
    {
        for (const Packet& p : Packetise(pid, s))
            tables.DispatchTsPacket(p.data());
    }
    // A PAT of `programmes` {number, PMT PID}, each with its PMT, in order.
    void programmes(const std::vector<std::pair<uint16_t, uint16_t>>& programmes,
                    const std::vector<std::vector<Es>>& streams, uint16_t pcr = 0x100)
    {
        // The PAT goes first because it is what ties each PMT PID to a programme number.
        section(0, Pat(programmes));
        // The two lists are matched by index, so `streams` needs an entry for each programme. All
        // PMTs get the same `pcr`.
        for (size_t i = 0; i < programmes.size(); ++i)
            section(programmes[i].second, Pmt(programmes[i].first, pcr, streams[i]));
    }
};

// PIDs go in as hexadecimal and come out as decimal text: 0x1200 is listed as 4608, 0x401 as 1025
// and 0x402 as 1026. The PCR PID is given as that of the video, hence 1025 twice.
TEST(ListProgrammes, OneH264AacProgrammeWithItsServiceDescription)
{
    Tables t;
    t.programmes({{10, 0x1200}}, {{{0x1B, 0x401}, {0x0F, 0x402}}}, 0x401);
    // The DEL inside the provider name must be gone from both the text line and the button row.
    t.section(0x11, Sdt({{10, ServiceDescriptor(0x19, "Relay\x7f North", "Camera One")}}));
    const ProgrammeListing listing = ListProgrammes(t.tables, false);
    const Lines expected = {"number of programs found: 1",
                            "------------------------------",
                            "Program1: Camera One",
                            "Provider : Relay North",
                            "Service Number: 10",
                            "Type of Service : Advanced codec HD Digital Television Service",
                            "PMt Pid : 4608",
                            "Pcr Pid : 1025",
                            "Video Pid : 1025",
                            "Video Codec : H264",
                            "Audio Pid : 1026",
                            "Audio Codec : AAC"};
    EXPECT_EQ(listing.lines, expected);
    ASSERT_EQ(listing.buttons.size(), 1u);
    const ListedButton& b = listing.buttons[0];
    EXPECT_EQ(b.number, 1);
    EXPECT_EQ(b.caption, "Camera One");
    // The order of the row is name, video PID, audio PID, video codec, audio codec, provider.
    EXPECT_EQ(b.row, (std::array<std::string, 6>{"Camera One", "1025", "1026", "H264", "AAC", "Relay North"}));
    EXPECT_EQ(b.shade, ButtonShade::MoneyGreen);
    EXPECT_EQ(listing.videoItem, 1);
    EXPECT_EQ(listing.audioItem, 1);
    EXPECT_EQ(listing.lastPmtPid, 0x1200);
    // The same tables are listed a second time and still give one programme; the flag changes the
    // language of the line.
    EXPECT_EQ(ListProgrammes(t.tables, true).lines[0], "nombre de programmes trouv\xc3\xa9s: 1");
}

// The 0x06 stream has no codec and is passed over. The audio at 0x301 (769) and the video at 0x302
// (770) are then the first of their kinds, so the later AC3 and H264 streams change neither the
// PIDs nor the shade.
TEST(ListProgrammes, TheFirstStreamOfEachKindInTableOrderWins)
{
    Tables t;
    t.programmes({{1, 0x100}}, {{{0x06, 0x300}, {0x03, 0x301}, {0x02, 0x302}, {0x81, 0x303}, {0x1B, 0x304}}});
    const ProgrammeListing listing = ListProgrammes(t.tables, false);
    ASSERT_EQ(listing.buttons.size(), 1u);
    EXPECT_EQ(listing.buttons[0].row[1], "770");
    EXPECT_EQ(listing.buttons[0].row[3], "Mpeg2");
    EXPECT_EQ(listing.buttons[0].row[2], "769");
    EXPECT_EQ(listing.buttons[0].row[4], "MPA");
    EXPECT_EQ(listing.buttons[0].shade, ButtonShade::SkyBlue);
}

TEST(ListProgrammes, WithoutServiceDescriptionProgrammesAreNumberedStations)
{
    Tables t;
    // No `pcr` is passed, so both programmes list the default 0x100, 256; that it equals the first
    // PMT PID is a coincidence of the numbers chosen.
    t.programmes({{1, 0x100}, {2, 0x110}}, {{{0x02, 0x200}, {0x03, 0x201}}, {{0x24, 0x210}}});
    const ProgrammeListing listing = ListProgrammes(t.tables, false);
    const Lines expected = {"number of programs found: 2",
                            "------------------------------",
                            "Program1: Station1",
                            "Provider : ?",
                            "Service Number: 1",
                            "Type of Service : ?",
                            "PMt Pid : 256",
                            "Pcr Pid : 256",
                            "Video Pid : 512",
                            "Video Codec : Mpeg2",
                            "Audio Pid : 513",
                            "Audio Codec : MPA",
                            "------------------------------",
                            "Program2: Station2",
                            "Provider : ?",
                            "Service Number: 2",
                            "Type of Service : ?",
                            "PMt Pid : 272",
                            "Pcr Pid : 256",
                            "Video Pid : 528",
                            "Video Codec : H265",
                            "*** No Audio ***"};
    EXPECT_EQ(listing.lines, expected);
    ASSERT_EQ(listing.buttons.size(), 2u);
    // Without audio the row offers the programme's PMT PID (the demultiplexer is given none for it).
    EXPECT_EQ(listing.buttons[1].row, (std::array<std::string, 6>{"Station2", "528", "272", "H265", "", "?"}));
    EXPECT_EQ(listing.buttons[1].shade, ButtonShade::Green);
    EXPECT_EQ(listing.lastPmtPid, 0x110);
}

// Programme numbers in the text count every programme, button numbers only those with video.
// "Tele" is the second programme, index 1 with one skipped before it, and so gets button 1 - 1 + 1
// = 1.
TEST(ListProgrammes, ARadioProgrammeIsListedButTheNextVideoProgrammeTakesButtonOne)
{
    Tables t;
    t.programmes({{5, 0x100}, {6, 0x110}, {7, 0x120}}, {{{0x0F, 0x200}}, {{0x1B, 0x210}, {0x81, 0x211}}, {{0x06, 0x220}}});
    t.section(0x11, Sdt({{5, ServiceDescriptor(0x02, "Air", "Radio")},
                         {6, ServiceDescriptor(0x01, "Air", "Tele")},
                         {7, ServiceDescriptor(0x0C, "Air", "Data")}}));
    const ProgrammeListing listing = ListProgrammes(t.tables, false);
    const Lines radio = {"------------------------------", "Program1: Radio", "Provider : Air",
                         "Type de service : Digital radio sound Service", "Service Number: 5", "PMt Pid : 256",
                         "Audio Pid : 512", "Audio Codec : AAC"};
    // The first line holds the count, so the radio block is the eight lines from index 1 to 8. Its
    // type line comes before the service number, and it has no PCR or video lines.
    EXPECT_EQ(Lines(listing.lines.begin() + 1, listing.lines.begin() + 9), radio);
    const Lines data = {"------------------------------", "Program3: Data", "Provider : Air",
                        "Type de service : Data broadcast Service", "Service Number: 7", "PMt Pid : 288"};
    // With neither audio nor video the block ends at the PMT PID, six lines in all.
    EXPECT_EQ(Lines(listing.lines.end() - 6, listing.lines.end()), data);
    ASSERT_EQ(listing.buttons.size(), 1u);
    EXPECT_EQ(listing.buttons[0].number, 1);
    EXPECT_EQ(listing.buttons[0].row[0], "Tele");
    EXPECT_EQ(listing.videoItem, 1);
    // Item 2 belongs to the AC3 of "Tele"; the AAC of the radio programme, listed earlier, would
    // have given 1.
    EXPECT_EQ(listing.audioItem, 2);
}

// The limit of six applies to buttons alone: the seventh programme still counts in the first line
// and has its text block.
TEST(ListProgrammes, ASeventhVideoProgrammeIsListedWithoutAButton)
{
    Tables t;
    std::vector<std::pair<uint16_t, uint16_t>> pat;
    std::vector<std::vector<Es>> streams;
    for (uint16_t i = 1; i <= 7; ++i) {
        pat.push_back({i, uint16_t(0x100 + i)});
        streams.push_back({{0x02, uint16_t(0x200 + i)}, {0x03, uint16_t(0x300 + i)}});
    }
    t.programmes(pat, streams);
    const ProgrammeListing listing = ListProgrammes(t.tables, false);
    EXPECT_EQ(listing.lines[0], "number of programs found: 7");
    EXPECT_NE(std::find(listing.lines.begin(), listing.lines.end(), "Program7: Station7"), listing.lines.end());
    ASSERT_EQ(listing.buttons.size(), 6u);
    for (int b = 0; b < 6; ++b) {
        EXPECT_EQ(listing.buttons[size_t(b)].number, b + 1);
        EXPECT_EQ(listing.buttons[size_t(b)].row[0], "Station" + std::to_string(b + 1));
    }
    // The last PMT PID follows the listing, not the buttons: it is that of programme 7, which has
    // none.
    EXPECT_EQ(listing.lastPmtPid, 0x107);
}

} // namespace
