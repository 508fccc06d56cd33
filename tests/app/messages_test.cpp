// Configuration messages and memories as pure rules: the datagram's text, its fields, the applier's order
// and the handlers it runs, and what a memory stores and recalls.
#include "app/messages/config_message.h"
#include "app/messages/global_station.h"
#include "app/messages/solo_setup.h"

#include "app/recording_station.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using namespace ondrel::app;

// Only line ends at the very end of the datagram are cut. Anything else outside printable ASCII
// becomes one question mark per byte, so the text keeps its length and the field positions do not
// shift.
TEST(ConfigMessageText, LineEndsGoAndOtherBytesShowAsQuestionMarks)
{
    using namespace std::string_literals;
    EXPECT_EQ(DatagramText("[GlobalMsg],Freq=1\r\n"), "[GlobalMsg],Freq=1");
    // The cut repeats until no CR or LF is left at the end, whatever their mix, so both the lone
    // LF and the CR LF pair go.
    EXPECT_EQ(DatagramText("a\n\r\n"), "a");
    // Line ends inside the text are not cut: CR and LF each turn into their own question mark.
    EXPECT_EQ(DatagramText("a\r\nb"), "a??b");
    // The s suffix keeps the bytes after the embedded NUL, which a plain C string would lose. The
    // literal is split because \034 would otherwise be read as a single octal escape.
    EXPECT_EQ(DatagramText("Freq=12\0" "34"s), "Freq=12?34");
    // Bytes are judged singly, with no UTF-8 decoding: C3 and A9 give two marks, E9 and the tab
    // one each, and 7F the last. The tilde, 7E, is the highest character that passes.
    EXPECT_EQ(DatagramText("\xC3\xA9t\xE9\t~\x7F"), "??t??~?");
    EXPECT_EQ(DatagramText(""), "");
}

// Empty fields do not use up a place, so later fields move forward. What comes after the
// thirty-seventh field is dropped without an error.
TEST(ConfigMessageText, FieldsDropEmptiesAndKeepThirtySeven)
{
    struct Case {
        const char* text;
        std::vector<std::string> fields; // the first ones; the rest of the store is empty
    };
    // Holds f0 to f39, three fields more than the store takes. The table below keeps a pointer
    // into this string, so it must stay alive and unchanged until the loop ends.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += (i ? "," : "") + std::string("f") + std::to_string(i);
    std::vector<std::string> firstThirtySeven;
    for (int i = 0; i < 37; ++i)
        firstThirtySeven.push_back("f" + std::to_string(i));
    const Case cases[] = {
        {"", {}},
        {",,,,", {}},
        {"[GlobalMsg]", {"[GlobalMsg]"}},
        {"[GlobalMsg],Freq=01255000,,Offset=0", {"[GlobalMsg]", "Freq=01255000", "Offset=0"}},
        {",[GlobalMsg],,a,,,b,", {"[GlobalMsg]", "a", "b"}},
        {forty.c_str(), firstThirtySeven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MessageFields fields = SplitConfigMessage(c.text, ',');
        // Walks the whole store rather than the expected list, so that unused places are also
        // checked to be empty.
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(fields[i], i < c.fields.size() ? c.fields[i] : "") << i;
    }
}

TEST(ConfigMessageText, ValuesAndNumbers)
{
    // The value starts after the first equals sign. Without one the whole field is the value, so
    // senders may leave the names out; a second equals sign stays in the value, as in x=1500.
    EXPECT_EQ(FieldValue("Freq=01255000"), "01255000");
    EXPECT_EQ(FieldValue("01255000"), "01255000");
    EXPECT_EQ(FieldValue("SR=x=1500"), "x=1500");
    EXPECT_EQ(FieldValue("Freq="), "");
    struct Case {
        const char* value;
        std::optional<int64_t> number;
    };
    // The whole text must be a decimal integer that fits 64 bits. Leading zeros and a minus sign
    // are accepted; a plus sign, blanks, an exponent, an empty text or 25 digits give no number
    // instead of a partial one.
    const Case cases[] = {
        {"01255000", 1255000}, {"-9750000", -9750000}, {"0", 0},         {"x=1500", std::nullopt},
        {"", std::nullopt},    {"+5", std::nullopt},   {" 5", std::nullopt}, {"5 ", std::nullopt},
        {"abc", std::nullopt}, {"1e3", std::nullopt},  {"1234567890123456789012345", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageNumber(c.value), c.number) << c.value;
    // The low 32 bits, read as signed.
    EXPECT_EQ(Low32Padded(1255000, 8), "01255000");
    // The width counts digits only, so a minus sign makes the result one character longer.
    EXPECT_EQ(Low32Padded(-1, 8), "-00000001");
    // 4294967297 is 2^32 + 1, so its low half is 1. The next line takes 2^32 - 1, whose low half
    // has all bits set and reads as -1.
    EXPECT_EQ(Low32Padded(4294967297, 8), "00000001");
    EXPECT_EQ(Low32Padded(4294967295, 5), "-00001");
    EXPECT_EQ(Low32Padded(1500, 5), "01500");
}

// Fields are taken by position: marker, frequency, offset, Doppler, symbol rate, wide scan, low
// SR, mode, F plug, voltage, tone. They are applied in another order, with plug, supply, tone and
// mode first, then the boxes, then frequency and symbol rate.
TEST(GlobalStation, AppliesInOrderThroughTheHandlers)
{
    // Both entries end each accepted message, even one whose symbol rate is missing or unreadable:
    // the entry keeps its old text and its handler still runs.
    const Trace tail = {"mskSymbolRateChange", "MemoStation ***  message applied  ***"};
    struct Case {
        const char* name;
        const char* message;
        bool lnbEnabled;
        // The supply choice before the message: 0 is off, 1 is 13 V and 2 is 18 V. The tone rules
        // depend on it.
        int lnbItem;
        Trace trace; // then `tail`, unless the message is refused
    };
    // The three boxes are written by each accepted message. A missing field or an unknown text
    // switches its box off instead of leaving it alone.
    const Trace quietBoxes = {"Wide off", "LowSR off", "Doppler off"};
    auto join = [](std::initializer_list<Trace> parts) {
        Trace all;
        for (const Trace& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The tone looks at the supply as it stands after the voltage field. With the supply off, Tone
    // 0 comes first and then the requested tone; in the whole record Volt=13 has already switched
    // it on, so only Tone 1 appears. A mode is preceded by DVBmode -1, which clears the selection
    // first. In the low 32 bits row, 4294968796 is 2^32 + 1500 and gives SR 01500.
    const std::vector<Case> cases = {
        {"an empty field is dropped: Offset=0 is field 2", "[GlobalMsg],Freq=01255000,,Offset=0", true, 1,
         join({quietBoxes, {"Freq 01255000", "Offset 00000000", "mskFrequencyChange"}})},
        {"a bare value is the value", "[GlobalMsg],01255000", true, 1, join({quietBoxes, {"Freq 01255000", "mskFrequencyChange"}})},
        {"SR=x=1500 does not parse, yet the handlers run", "[GlobalMsg],f,o,d,SR=x=1500", true, 1,
         join({quietBoxes, {"mskFrequencyChange"}})},
        {"Freq=abc and 25 digits leave the entries", "[GlobalMsg],Freq=abc,1234567890123456789012345,d,SR=15 00", true,
         1, join({quietBoxes, {"mskFrequencyChange"}})},
        {"the low 32 bits", "[GlobalMsg],4294967297,o,d,4294968796", true, 1,
         join({quietBoxes, {"Freq 00000001", "mskFrequencyChange", "SR 01500"}})},
        {"Doppler 1 checks the box", "[GlobalMsg],f,o,Doppler=1", true, 1,
         {"Wide off", "LowSR off", "Doppler on", "mskFrequencyChange"}},
        {"Doppler Yes does not", "[GlobalMsg],f,o,Doppler=Yes", true, 1, join({quietBoxes, {"mskFrequencyChange"}})},
        {"a negative offset keeps its sign and the sign button", "[GlobalMsg],f,Offset=-9750000", true, 1,
         join({quietBoxes, {"Offset -09750000", "mskFrequencyChange"}})},
        {"the whole record", "[GlobalMsg],Freq=10491500,Offset=9750000,Doppler=no,SR=1500,widescan=yes,lowSR=yes,"
                             "DVBmode=DVB-S2,Fplug=B,Volt=13,F22kHz=On",
         true, 0,
         {"Fplug 1", "LNB 1", "Tone 1", "DVBmode -1", "DVBmode 1", "Wide on", "LowSR on", "Doppler off",
          "Freq 10491500", "Offset 09750000", "mskFrequencyChange", "SR 01500"}},
        {"tone On with the supply off: off, then on", "[GlobalMsg],f,o,d,s,w,l,m,p,v,F22kHz=On", true, 0,
         {"Tone 0", "Tone 1", "Wide off", "LowSR off", "Doppler off", "mskFrequencyChange"}},
        {"tone TS with the supply switched off by the message", "[GlobalMsg],f,o,d,s,w,l,m,p,0,TS", true, 2,
         {"LNB 0", "Tone 0", "Tone 2", "Wide off", "LowSR off", "Doppler off", "mskFrequencyChange"}},
        {"tone Off with the supply on", "[GlobalMsg],f,o,d,s,w,l,m,p,18,Off", true, 1,
         {"LNB 2", "Tone 0", "Wide off", "LowSR off", "Doppler off", "mskFrequencyChange"}},
        {"an unknown tone with the supply on leaves it", "[GlobalMsg],f,o,d,s,w,l,m,p,v,on", true, 1,
         join({quietBoxes, {"mskFrequencyChange"}})},
        {"no supply change while RgLNB is disabled", "[GlobalMsg],f,o,d,s,w,l,m,p,18,x", false, 1,
         join({quietBoxes, {"mskFrequencyChange"}})},
        {"texts are case-sensitive", "[GlobalMsg],f,o,d,s,Yes,YES,dvb-s2,b,v,x", true, 1,
         join({quietBoxes, {"mskFrequencyChange"}})},
        {"Auto mode is chosen afresh", "[GlobalMsg],f,o,d,s,w,l,Auto", true, 1,
         {"DVBmode -1", "DVBmode 2", "Wide off", "LowSR off", "Doppler off", "mskFrequencyChange"}},
        {"another marker is refused whole", "[SoloMsg],Freq=01255000,Offset=0,yes", true, 0, {"Memo1 not Global message"}},
        {"no marker (a cleared store)", "", true, 0, {"Memo1 not Global message"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStation station;
        station.lnbEnabled = c.lnbEnabled;
        station.lnbItem = c.lnbItem;
        ConfigureGlobalStation(SplitConfigMessage(c.message, ','), station.View());
        Trace expected = c.trace;
        // A refused message leaves nothing but the refusal line, so the tail is not expected
        // there. The empty test guards the call to front().
        if (expected.empty() || expected.front() != "Memo1 not Global message")
            expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(station.trace, expected);
    }
}

// A wide scan that has locked. The typed symbol rate, 00500, differs on purpose from the 333 kS/s
// found, so a test can tell which of the two was stored.
SoloSnapshot LockedWideScan()
{
    SoloSnapshot s;
    s.ProgramRcvTxt = "ON4ABC";
    s.ProviderTxt = "Bruxelles";
    s.mskFrequency = "10491500";
    s.MskLNBOffset = "09750000";
    s.mskSymbolRate = "00500";
    s.WideScanChecked = true;
    s.TimingLockOn = true;
    s.FoundSymbolRate = 333'000;
    s.SymbolRateOffset = 120;
    s.DVBmodeItem = 1;
    s.FplugItem = 0;
    s.LnbItem = 2;
    s.Tone22kItem = 1;
    s.mskVideoPid = "00256";
    s.mskAudioPid = "00257";
    s.VideoCodecItem = 1;
    s.AudioCodecItem = 1;
    s.FormatItem = 1;
    return s;
}

// With both the wide scan box and the timing lock on, the found rate plus its offset replaces the
// typed one: 333,000 + 120 is 333.12 kS/s, stored as 00333. The wide scan is then stored as no, so
// a recall goes straight to that rate.
TEST(SoloMemory, StoresTheSetUpAndTheSymbolRateAScanFound)
{
    SoloSetup memory;
    memory.FEC = "2/3"; // kept: the mode is not DVB-S
    MemoriseSoloSetup(LockedWideScan(), memory);
    // The initialiser is positional, so adding or moving a field of SoloSetup shifts the texts
    // here and in the other tests.
    SoloSetup expected{"ON4ABC", "Bruxelles", "10491500", "09750000", "no",  "00333", "no",    "no",    "DVB-S2",
                       "2/3",    "A",         "18",       "On",       "00256", "00257", "H264", "AAC", "16/9"};
    EXPECT_EQ(memory, expected);

    struct Case {
        const char* name;
        bool wide, lock;
        uint32_t found;
        int32_t offset;
        const char* sr;
        const char* widescan;
    };
    // The sum is divided by 1000 and a half goes to the even neighbour: 332,500 gives 332, 333,500
    // gives 334, and 1,500,000 - 2,400 = 1,497,600 gives 1498. Unless scan and lock are both on,
    // the typed 00500 is stored.
    const Case cases[] = {
        {"a wide scan without lock stays a scan", true, false, 333'000, 120, "00500", "yes"},
        {"no wide scan stores the entry", false, true, 333'000, 120, "00500", "no"},
        {"a half rounds to even", true, true, 332'000, 500, "00332", "no"},
        {"and up from odd", true, true, 333'000, 500, "00334", "no"},
        {"a negative offset", true, true, 1'500'000, -2'400, "01498", "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoloSnapshot s = LockedWideScan();
        s.WideScanChecked = c.wide;
        s.TimingLockOn = c.lock;
        s.FoundSymbolRate = c.found;
        s.SymbolRateOffset = c.offset;
        SoloSetup m;
        MemoriseSoloSetup(s, m);
        EXPECT_EQ(m.SR, c.sr);
        EXPECT_EQ(m.widescan, c.widescan);
    }
}

TEST(SoloMemory, ModeAndCodeRateFollowWhatTheDemodulatorFound)
{
    struct Case {
        int dvbItem;
        const char* demodState;
        const char* fecText;
        const char* mode;
        const char* fec;
    };
    // Item 2 is Auto: a standard the demodulator reports is stored in its place, and any other
    // state stores Auto. The code rate is written only when the stored mode ends up as DVB-S, and
    // a text of question marks becomes All.
    const Case cases[] = {
        {0, "", "3/4", "DVB-S", "3/4"},
        {0, "", "   ??????   ", "DVB-S", "All"},
        {2, "DVB-S", "7/8", "DVB-S", "7/8"},
        {2, "DVB-S2", "7/8", "DVB-S2", "old"},
        {2, "no lock", "7/8", "Auto", "old"},
        {-1, "DVB-S", "7/8", "old", "old"}, // no selection: the memory keeps its mode (and, not DVB-S, its rate)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dvbItem) + " " + c.demodState);
        SoloSnapshot s = LockedWideScan();
        s.DVBmodeItem = c.dvbItem;
        s.DemodStateTxt = c.demodState;
        s.FecTxt = c.fecText;
        SoloSetup m;
        m.DVBmode = "old";
        m.FEC = "old";
        MemoriseSoloSetup(s, m);
        EXPECT_EQ(m.DVBmode, c.mode);
        EXPECT_EQ(m.FEC, c.fec);
    }
    // Groups without a selection leave their fields.
    SoloSnapshot none = LockedWideScan();
    // -1 means no button of the group is chosen. The texts preset in the next line all differ from
    // what LockedWideScan would store, so an overwritten field shows.
    none.FplugItem = none.LnbItem = none.Tone22kItem = none.VideoCodecItem = none.AudioCodecItem = none.FormatItem = -1;
    SoloSetup m{"", "", "", "", "", "", "", "", "", "", "B", "13", "TS", "", "", "H265", "AC3", "1/1"};
    MemoriseSoloSetup(none, m);
    EXPECT_EQ(m.Fplug, "B");
    EXPECT_EQ(m.Volt, "13");
    EXPECT_EQ(m.F22kHz, "TS");
    EXPECT_EQ(m.CodecVideo, "H265");
    EXPECT_EQ(m.CodecAudio, "AC3");
    EXPECT_EQ(m.VideoFormat, "1/1");
}

// A recall's controls as a trace; the AutoPID setting as the handlers see it.
struct RecordingRecall {
    // Station and recall controls write to this one trace, which is what lets a test check their
    // order across both groups. The view's functions capture this object, so it must outlive the
    // view and stay where it is.
    RecordingStation station;
    std::string autoPid = "yes";
    Trace trace() const { return station.trace; }

    SoloRecallView View()
    {
        SoloRecallView v;
        v.station = station.View();
        auto add = [this](std::string entry) { station.trace.push_back(std::move(entry)); };
        // These helpers build a setter that logs its control's name and argument. They capture by
        // value because the setters outlive this call.
        auto item = [add](const char* what) { return [add, what](int i) { add(std::string(what) + " " + std::to_string(i)); }; };
        auto text = [add](const char* what) { return [add, what](const std::string& t) { add(std::string(what) + " " + t); }; };
        // The handlers note the AutoPID setting they run under.
        v.station.tuning.frequencyChange = [this, add] { add("mskFrequencyChange AutoPID=" + autoPid); };
        v.autoPidSetting = [this] { return autoPid; };
        v.setAutoPidSetting = [this](const std::string& value) { autoPid = value; };
        v.switchAutoPidOff = [add] { add("AutoPIDbtn off"); };
        v.PidFromIni = [add] { add("PidFromIni"); };
        v.setFecItem = item("Fec");
        v.setVideoPidText = text("VideoPid");
        v.setAudioPidText = text("AudioPid");
        v.setVideoCodecItem = item("VideoCodec");
        v.setAudioCodecItem = item("AudioCodec");
        v.mskPidChange = [add] { add("mskPidChange"); };
        v.setFormatItem = item("Format");
        v.setProgramRcvTxt = text("ProgramRcvTxt");
        v.setProviderTxt = text("ProviderTxt");
        // The row holds the name, video PID, audio PID, video codec, audio codec and provider, in
        // that order.
        v.setFirstProgramme = [add](const std::array<std::string, 6>& row) {
            add("Programme1 " + row[0] + " " + row[1] + " " + row[2] + " " + row[3] + " " + row[4] + " " + row[5]);
        };
        return v;
    }
};

TEST(SoloMemory, RecallDrivesTheControlsInOrderAndKeepsAutoPid)
{
    SoloSetup memory{"ON4ABC", "Bruxelles", "10491500", "09750000", "1",     "00333", "no",   "yes",  "DVB-S",
                     "3/4",    "B",         "13",       "TS",       "00256", "00257", "H264", "AC3", "Auto"};
    RecordingRecall recall;
    // The supply starts off, but the memory's 13 V is applied before the tone, so no Tone 0
    // precedes Tone 2.
    recall.station.lnbItem = 0;
    ConfigureSoloSetup(memory, recall.View());
    // AutoPID must read no while the frequency handler runs and is put back afterwards. The
    // programme row comes last, after both tuning handlers, so what they do cannot overwrite it.
    const Trace expected = {"AutoPIDbtn off", "PidFromIni", "Fplug 1", "LNB 1", "Tone 2", "DVBmode -1", "DVBmode 0",
                            "Fec 3", "Wide off", "LowSR on", "Doppler on", "VideoPid 00256", "AudioPid 00257",
                            "VideoCodec 1", "AudioCodec 2", "mskPidChange", "Format 3", "ProgramRcvTxt ON4ABC",
                            "ProviderTxt Bruxelles", "Freq 10491500", "Offset 09750000",
                            "mskFrequencyChange AutoPID=no", "SR 00333", "mskSymbolRateChange",
                            "Programme1 ON4ABC 00256 00257 H264 AC3 Bruxelles"};
    EXPECT_EQ(recall.trace(), expected);
    EXPECT_EQ(recall.autoPid, "yes");

    // DVB-S2 chooses no code rate; unknown texts leave their controls.
    memory.DVBmode = "DVB-S2";
    // Texts are matched with their case: AUTO and h264 are not Auto and H264, so neither control
    // is touched.
    memory.VideoFormat = "AUTO";
    memory.CodecVideo = "h264";
    RecordingRecall second;
    ConfigureSoloSetup(memory, second.View());
    for (const std::string& entry : second.trace()) {
        // rfind with position 0 matches only at the start of the entry, so this says that no entry
        // begins with the name.
        EXPECT_NE(entry.rfind("Fec", 0), 0u) << entry;
        EXPECT_NE(entry.rfind("Format", 0), 0u) << entry;
        EXPECT_NE(entry.rfind("VideoCodec", 0), 0u) << entry;
    }
}

TEST(SoloMemory, AutoPidComesBackWhenAHandlerFails)
{
    RecordingRecall recall;
    // Neither yes nor no, so the test passes only if the earlier text itself is put back, not a
    // fixed value.
    recall.autoPid = "maybe";
    SoloRecallView view = recall.View();
    // This handler runs after AutoPID has been switched to no, so the exception leaves in the
    // middle of the recall and the setting has to be restored while it unwinds. Even an all-empty
    // memory gets this far.
    view.station.tuning.symbolRateChange = [] { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(ConfigureSoloSetup(SoloSetup{}, view), std::runtime_error);
    EXPECT_EQ(recall.autoPid, "maybe");
}

} // namespace
} // namespace ondrel::testing
