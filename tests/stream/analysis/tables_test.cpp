// The PAT, PMT and SDT tables built from hand-made sections: acceptance rules, gathering over packets,
// descriptor rules, names, and resets.
#include "section_writer.h"
#include "stream/analysis/crc32_mpeg.h"
#include "stream/analysis/dvb_tables.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ondrel::stream;
using namespace ondrel::stream::test;

namespace {

using Packets = std::vector<Packet>;

// Joins packet runs in the order they are to arrive. Each run keeps its own continuity counters,
// so they start again at 0 at a joint.
Packets Join(std::initializer_list<Packets> parts)
{
    Packets all;
    for (const Packets& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A section's first bytes followed by the CRC that makes it pass, whatever its section_length says.
Bytes WithCrc(Bytes head)
{
    // Because the CRC matches, a test that uses this shows that another rule rejects the section.
    const uint32_t crc = Crc32Mpeg(head.data(), head.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        head.push_back(uint8_t(crc >> shift));
    return head;
}

// A packet that starts a section at `pointer` after `tail` bytes that end the previous one.
Packet StartAfter(uint16_t pid, const Bytes& tail, const Bytes& next)
{
    // The pointer field counts the bytes to skip before the new section. Pointer, tail and `next`
    // must fit in 184 bytes together, since TsPacket cuts off the rest.
    Bytes payload = {uint8_t(tail.size())};
    payload.insert(payload.end(), tail.begin(), tail.end());
    payload.insert(payload.end(), next.begin(), next.end());
    return TsPacket(pid, true, payload);
}

// `section` in packets whose last one also starts `next` after its pointer field.
Packets EndsWhereNextStarts(uint16_t pid, const Bytes& section, const Bytes& next)
{
    // The last packet is replaced by one that carries the same tail and the new start. For a
    // 252-byte section one packet with 183 bytes stays, and the other 69 follow a pointer field of
    // 69. `section` must need at least two packets, otherwise none is left to count from.
    Packets packets = Packetise(pid, section);
    packets.pop_back();
    const size_t carried = 183 + (packets.size() - 1) * 184;
    packets.push_back(StartAfter(pid, Bytes(section.begin() + long(carried), section.end()), next));
    return packets;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Tables under test with the messages they report. `memo` is declared before `tables`, so it
// exists before the callback can run and outlives it. The callback holds `this`, so an Analysis
// must stay where it was created.
struct Analysis {
    std::vector<std::string> memo;
    DvbTables tables{[this](const std::string& line) { memo.push_back(line); }};

    // SDT packets are read only while this is set, so the fixture sets it for all tests;
    // NotReadUnlessWanted clears it again.
    Analysis() { tables.SdtWanted = 1; }
    void send(const Packets& packets)
    {
        // The tables sort packets by the PID inside them, so the order of sending is all that a
        // test controls.
        for (const Packet& p : packets)
            tables.DispatchTsPacket(p.data());
    }
    void section(uint16_t pid, const Bytes& s) { send(Packetise(pid, s)); }
};

// Programme i + 1 gets PID 0x100 + i, so both are unique and the last PID tells how far the PAT
// was read: 253 programmes end at 0x1FC.
std::vector<std::pair<uint16_t, uint16_t>> ManyProgrammes(int count)
{
    std::vector<std::pair<uint16_t, uint16_t>> list;
    for (int i = 0; i < count; ++i)
        list.push_back({uint16_t(i + 1), uint16_t(0x100 + i)});
    return list;
}

} // namespace

// ---------------------------------------------------------------------------------------------- PAT

TEST(PatSection, AcceptanceAndGathering)
{
    // Programme number 0 names the network PID and is not a programme: these three entries count
    // as two.
    const Bytes twoProgrammes = Pat({{0, 0x10}, {1, 0x100}, {2, 0x200}});
    Header notCurrent;
    notCurrent.current_next = false;
    Header otherTable;
    otherTable.table_id = 0x01;
    const Bytes long60 = Pat(ManyProgrammes(60)); // 252 bytes: two packets

    // `lastPmtPid` is 0 where no programme is expected, which is also the value in untouched
    // tables.
    struct Case {
        const char* name;
        Packets packets;
        bool complete;
        int programmes;
        uint16_t lastPmtPid;
    };
    // Pieces of 5 bytes split even the 8-byte header over two packets. Where a section ends beside
    // the next start, that next one has a bad CRC, so only the finished first section can give the
    // 60 programmes. The pointer of 200 lies beyond the 183 bytes that follow it. The length of 4
    // covers just the CRC, which matches, so the length rule has to refuse it. 253 entries give 9
    // + 253 * 4 = 1021, the largest length accepted.
    const Case cases[] = {
        {"section_length 13 carries one entry", Packetise(0, Pat({{7, 0x321}})), true, 1, 0x321},
        {"section_length 9 carries none", Packetise(0, Pat({})), true, 0, 0},
        {"two programmes: the last one's PMT PID", Packetise(0, twoProgrammes), true, 2, 0x200},
        {"not current", Packetise(0, Pat({{1, 0x100}}, notCurrent)), false, 0, 0},
        {"not a PAT", Packetise(0, Pat({{1, 0x100}}, otherTable)), false, 0, 0},
        {"CRC error then a good repeat", Join({Packetise(0, Corrupt(twoProgrammes)), Packetise(0, twoProgrammes)}),
         true, 2, 0x200},
        {"split over packets", Packetise(0, twoProgrammes, 5), true, 2, 0x200},
        {"two-packet section", Packetise(0, long60), true, 60, 0x100 + 59},
        {"ends in the packet that starts the next", EndsWhereNextStarts(0, long60, Corrupt(twoProgrammes)), true,
         60, 0x100 + 59},
        {"incomplete section, then a new start",
         Join({{Packetise(0, long60)[0]}, Packetise(0, twoProgrammes)}), true, 2, 0x200},
        {"pointer past the payload, then a good one",
         Join({{TsPacket(0, true, {200, 0x00, 0xB0})}, Packetise(0, twoProgrammes)}), true, 2, 0x200},
        {"too short for its header", Packetise(0, WithCrc({0x00, 0xB0, 0x04})), false, 0, 0},
        {"largest legal section (section_length 1021)", Packetise(0, Pat(ManyProgrammes(253))), true, 253,
         0x100 + 252},
        {"section_length 1022 is never decoded", Packetise(0, Section({}, PatBody(ManyProgrammes(253)), 1)),
         false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs new tables, because an accepted PAT blocks the ones after it.
        Analysis a;
        a.send(c.packets);
        EXPECT_EQ(a.tables.PatComplete, c.complete ? 1 : 0);
        EXPECT_EQ(a.tables.PatProgramCount, c.programmes);
        EXPECT_EQ(a.tables.LastPmtPid, c.lastPmtPid);
        // Without programmes `lastPmtPid` is 0, the PID of the PAT itself, so there is no PMT PID
        // to check.
        if (c.complete && c.programmes > 0) {
            EXPECT_EQ(a.tables.PidKind[c.lastPmtPid], PidKindPmt);
        }
    }
}

TEST(PatSection, AcceptedPatIsNotDecodedAgain)
{
    Analysis a;
    a.section(0, Pat({{1, 0x100}}));
    // The second PAT is valid and has a higher version, yet it is passed over while PatComplete is
    // set. PID 0x200 must therefore stay unknown.
    a.section(0, Pat({{2, 0x200}}, Header{0x00, 1, 1}));
    EXPECT_EQ(a.tables.LastPmtPid, 0x100);
    EXPECT_EQ(a.tables.PidKind[0x200], PidKindUnknown);
}

// ---------------------------------------------------------------------------------------------- PMT

TEST(PmtSection, AcceptanceAndStreamTypes)
{
    // The two stream types differ, so the order of the entries is checked as well.
    const Bytes plain = Pmt(1, 0x101, {{0x02, 0x101}, {0x03, 0x102}});
    const Bytes hevc = Pmt(1, 0x101, {{0x06, 0x101, Descriptor(0x05, std::string("HEVC"))}});
    // section_length 1021 (1024 bytes): one entry whose descriptors fill the section.
    const Bytes big = Section(Header{0x02, 1}, PmtBody(0x101, {{0x1B, 0x101, Bytes(1021 - 18, 0x00)}}));
    // The entries end one byte before the CRC, and one byte can't be an entry. The CRC matches, so
    // the section is refused for its structure alone.
    const Bytes extraByte = [] {
        Bytes body = PmtBody(0x101, {{0x02, 0x101}});
        body.push_back(0x00);
        return Section(Header{0x02, 1}, body);
    }();
    const Bytes overrun = [] {
        Bytes body = PmtBody(0x101, {{0x02, 0x101}});
        // The only entry has no descriptors, so the last two bytes of the body are its
        // ES_info_length. The new value of 4095 points far past the end of the section.
        body[body.size() - 2] = 0xFF; // ES_info_length 0xFFF
        body[body.size() - 1] = 0xFF;
        return Section(Header{0x02, 1}, body);
    }();
    // A PMT body under table_id 0x01: everything but the table_id would pass.
    const Bytes cat = Section(Header{0x01, 1}, PmtBody(0x101, {{0x02, 0x101}}));

    struct Case {
        const char* name;
        Packets packets;
        bool accepted;
        std::vector<uint8_t> streamTypes;
    };
    // Only stream type 0x06 is replaced by what its descriptors tell. Registration (0x05) gives
    // 0x24 for HEVC and 0x81 for AC-3; the bytes H, 0x01, E, V, C still read as HEVC, but nine
    // bytes are too many and leave 0x06. Subtitling (0x59) gives 0, tag 0x6A gives 0x81 and 0x7A
    // gives 0x87. A language descriptor (0x0A) is stepped over, while an unknown tag such as 0x45
    // ends the search. The length of 4 for "eng\0" is needed to keep the zero byte in the string.
    const std::vector<Case> cases = {
        {"plain", Packetise(0x100, plain), true, {0x02, 0x03}},
        {"extra byte before the CRC", Packetise(0x100, extraByte), false, {}},
        {"descriptors past the section", Packetise(0x100, overrun), false, {}},
        {"not a PMT", Packetise(0x100, cat), false, {}},
        {"not current", Packetise(0x100, Pmt(1, 0x101, {{0x02, 0x101}}, 0, false)), false, {}},
        {"not current, then current", Join({Packetise(0x100, Pmt(1, 0x101, {{0x02, 0x101}}, 1, false)),
                                            Packetise(0x100, plain)}),
         true, {0x02, 0x03}},
        {"registration HEVC", Packetise(0x100, hevc), true, {0x24}},
        {"registration AC-3",
         Packetise(0x100, Pmt(1, 0x101, {{0x06, 0x102, Descriptor(0x05, std::string("AC-3"))}})), true, {0x81}},
        {"registration of 9 bytes is not read",
         Packetise(0x100, Pmt(1, 0x101, {{0x06, 0x102, Descriptor(0x05, std::string("HEVCHEVCH"))}})), true,
         {0x06}},
        {"registration with a non-printable byte",
         Packetise(0x100, Pmt(1, 0x101, {{0x06, 0x102, Descriptor(0x05, Bytes{'H', 0x01, 'E', 'V', 'C'})}})),
         true, {0x24}},
        {"subtitling: no codec",
         Packetise(0x100, Pmt(1, 0x101, {{0x06, 0x103, Descriptor(0x59, Bytes(8, 0x20))}})), true, {0x00}},
        {"AC-3 descriptor", Packetise(0x100, Pmt(1, 0x101, {{0x06, 0x102, Descriptor(0x6A, Bytes{0x00})}})), true,
         {0x81}},
        {"enhanced AC-3 after a language",
         Packetise(0x100, Pmt(1, 0x101, {{0x06, 0x102, Cat(Descriptor(0x0A, std::string("eng\0", 4)),
                                                             Descriptor(0x7A, Bytes{0x00}))}})),
         true, {0x87}},
        {"unknown descriptor ends the search",
         Packetise(0x100, Pmt(1, 0x101, {{0x06, 0x102, Cat(Descriptor(0x45, Bytes{1}),
                                                             Descriptor(0x6A, Bytes{0x00}))}})),
         true, {0x06}},
        {"descriptor rules only for PES private data",
         Packetise(0x100, Pmt(1, 0x101, {{0x1B, 0x101, Descriptor(0x6A, Bytes{0x00})}})), true, {0x1B}},
        {"CRC error then a good repeat", Join({Packetise(0x100, Corrupt(plain)), Packetise(0x100, plain)}), true,
         {0x02, 0x03}},
        {"incomplete section, then a new start",
         Join({{Packetise(0x100, big)[0]}, Packetise(0x100, plain)}), true, {0x02, 0x03}},
        {"ends in the packet that starts the next", EndsWhereNextStarts(0x100, big, Corrupt(plain)), true, {0x1B}},
        {"largest legal section", Packetise(0x100, big), true, {0x1B}},
        {"split into small pieces", Packetise(0x100, hevc, 3), true, {0x24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysis a;
        // The PAT must come first: PID 0x100 is read as a PMT only once an accepted PAT names it.
        a.section(0, Pat({{1, 0x100}}));
        a.send(c.packets);
        // PmtDone is indexed by PID, and a refused section must leave it at 0 so that a good
        // repeat can still be read.
        EXPECT_EQ(a.tables.PmtDone[0x100], c.accepted ? 1 : 0);
        EXPECT_EQ(a.tables.PmtAcceptedCount, c.accepted ? 1 : 0);
        EXPECT_EQ(a.tables.ProgramCount(), c.accepted ? 1 : 0);
        const PmtSection* pmt = a.tables.AcceptedPmt(0x100);
        // Stops the test on a mismatch, so beyond the next check `pmt` is an accepted table.
        ASSERT_EQ(pmt != nullptr, c.accepted);
        if (!pmt)
            continue;
        std::vector<uint8_t> types;
        for (const EsEntry& e : pmt->entries)
            types.push_back(e.stream_type);
        EXPECT_EQ(types, c.streamTypes);
        // ServicePmtPid is indexed by programme number, here the 1 from both the PAT and the PMT.
        EXPECT_EQ(a.tables.ServicePmtPid[1], 0x100);
    }
}

TEST(PmtSection, LargestSectionKeepsItsDescriptors)
{
    Analysis a;
    a.section(0, Pat({{1, 0x100}}));
    a.section(0x100, Section(Header{0x02, 1}, PmtBody(0x101, {{0x1B, 0x101, Bytes(1021 - 18, 0x5A)}})));
    const PmtSection* pmt = a.tables.AcceptedPmt(0x100);
    ASSERT_NE(pmt, nullptr);
    EXPECT_EQ(pmt->header.section_length, 1021);
    ASSERT_EQ(pmt->entries.size(), 1u);
    // The bytes are kept as they came, even though they form no proper descriptor loop: read as
    // descriptors of 2 + 90 bytes, the eleventh would run past the end.
    EXPECT_EQ(pmt->entries[0].descriptors, Bytes(1021 - 18, 0x5A));
}

TEST(PmtSection, PidKindsOfAnAcceptedPmt)
{
    Analysis a;
    a.section(0, Pat({{5, 0x100}}));
    // The PCR PID is not one of the streams here, so it gets a kind of its own.
    a.section(0x100, Pmt(5, 0x1FE, {{0x1B, 0x201}, {0x0F, 0x202}}));
    EXPECT_EQ(a.tables.PidKind[0x100], PidKindPmt);
    EXPECT_EQ(a.tables.PidKind[0x1FE], PidKindPcr);
    EXPECT_EQ(a.tables.PidKind[0x201], PidKindElementary);
    EXPECT_EQ(a.tables.PidKind[0x202], PidKindElementary);
    EXPECT_EQ(a.tables.PidKind[0x203], PidKindUnknown);
    EXPECT_EQ(a.tables.AcceptedPmt(0x100)->PCR_PID, 0x1FE);

    // No PCR PID: the null PID keeps its kind.
    Analysis b;
    b.section(0, Pat({{5, 0x100}}));
    b.section(0x100, Pmt(5, 0x1FFF, {{0x1B, 0x201}}));
    EXPECT_EQ(b.tables.PidKind[0x1FFF], PidKindUnknown);
}

TEST(PmtSection, OnlyPidsOfTheAcceptedPatAreRead)
{
    Analysis a;
    // A PMT that arrives too early is not kept for later. The count is still 0 after the PAT, and
    // the PMT must be sent again.
    a.section(0x100, Pmt(1, 0x101, {{0x02, 0x101}})); // before the PAT
    a.section(0x300, Pmt(3, 0x301, {{0x02, 0x301}})); // not in the PAT
    a.section(0, Pat({{1, 0x100}}));
    EXPECT_EQ(a.tables.PmtAcceptedCount, 0);
    a.section(0x100, Pmt(1, 0x101, {{0x02, 0x101}}));
    a.section(0x300, Pmt(3, 0x301, {{0x02, 0x301}}));
    EXPECT_EQ(a.tables.PmtAcceptedCount, 1);
    // PID 0x300 carries a valid PMT both times, but the PAT doesn't list it.
    EXPECT_EQ(a.tables.ProgramNumbers, std::vector<uint16_t>{1});
}

TEST(PmtSection, PatListingMoreProgrammesThanPmtsArrive)
{
    Analysis a;
    // The numbers are out of order, so neither sorting nor the order of arrival could be mistaken
    // for the order of the PAT.
    a.section(0, Pat({{30, 0x130}, {10, 0x110}, {20, 0x120}}));
    a.section(0x120, Pmt(20, 0x121, {{0x1B, 0x121}, {0x0F, 0x122}}));
    a.section(0x110, Pmt(10, 0x111, {{0x02, 0x111}, {0x03, 0x112}}));
    EXPECT_EQ(a.tables.PatProgramCount, 3);
    EXPECT_EQ(a.tables.PmtAcceptedCount, 2);
    // In order of acceptance, not of the PAT.
    EXPECT_EQ(a.tables.ProgramNumbers, (std::vector<uint16_t>{20, 10}));
    EXPECT_EQ(a.tables.ServicePmtPid[20], 0x120);
    EXPECT_EQ(a.tables.ServicePmtPid[10], 0x110);
    // A programme without an accepted PMT keeps the NoPmtPid marker and is missing from
    // ProgramNumbers, though PatProgramCount includes it.
    EXPECT_EQ(a.tables.ServicePmtPid[30], NoPmtPid);
    // This is the last PMT PID in the PAT, not that of the PMT received last, which was 0x110.
    EXPECT_EQ(a.tables.LastPmtPid, 0x120);
}

TEST(PmtSection, NewVersionWaitsForTheReset)
{
    Analysis a;
    a.section(0, Pat({{1, 0x100}}));
    a.section(0x100, Pmt(1, 0x101, {{0x02, 0x101}}, 3));
    // The PID is done: a new version is not read until the tables are reset.
    a.section(0x100, Pmt(1, 0x101, {{0x1B, 0x101}}, 4));
    EXPECT_EQ(a.tables.PmtAcceptedCount, 1);
    EXPECT_EQ(a.tables.AcceptedPmt(0x100)->header.version_number, 3);
    EXPECT_EQ(a.tables.AcceptedPmt(0x100)->entries[0].stream_type, 0x02);

    a.tables.ResetDvbTables();
    // A set PatComplete would keep the PAT that follows from being decoded, and without it PID
    // 0x100 would not be read as a PMT.
    a.tables.PatComplete = 0;
    a.section(0, Pat({{1, 0x100}}));
    a.section(0x100, Pmt(1, 0x101, {{0x1B, 0x101}}, 4));
    ASSERT_NE(a.tables.AcceptedPmt(0x100), nullptr);
    EXPECT_EQ(a.tables.AcceptedPmt(0x100)->entries[0].stream_type, 0x1B);
    // The count is 1 and not 2, so it started again from 0 with the reset.
    EXPECT_EQ(a.tables.PmtAcceptedCount, 1);
}

// ---------------------------------------------------------------------------------------------- SDT

namespace {

// The texts expected for one service id. Empty strings stand for a service that was never filled
// in.
struct Texts {
    uint16_t id;
    std::string name, provider, type;
};

} // namespace

TEST(SdtSection, ServiceTexts)
{
    // Both services come in one section. The empty provider of the second tests the replacement
    // text.
    const Bytes good = Sdt({{1, ServiceDescriptor(0x01, "Club", "Camera")}, {2, ServiceDescriptor(0x19, "", "HD")}});
    struct Case {
        const char* name;
        Packets packets;
        bool complete;
        // Separate from `complete`, because the first of several sections completes the SDT flag
        // but leaves the table wanted.
        bool stillWanted;
        std::vector<Texts> texts;
        std::vector<std::string> memo;
    };
    // Only the first descriptor of a service counts: if it is not a service descriptor all three
    // texts become "?", even with one behind it. A provider of length 0 becomes "not indicated",
    // but one that loses all its bytes to the filter stays empty. 0x7F passes the filter. The
    // string literal is split before B because B would otherwise be taken as part of the hex
    // escape. After section 0 of two, SdtComplete is 1 and the second section is no longer
    // decoded. Lengths that reach too far are cut at the enclosing end: a name of 9 with one byte
    // left gives "N".
    const std::vector<Case> cases = {
        {"service descriptors", Packetise(0x11, good), true, false,
         {{1, "Camera", "Club", "Digital Television Service"},
          {2, "HD", "not indicated", "Advanced codec HD Digital Television Service"}},
         {}},
        {"other transport stream (0x46) is ignored",
         Packetise(0x11, Sdt({{1, ServiceDescriptor(1, "P", "N")}}, 0, 0, 0x46)), false, true, {{1, "", "", ""}}, {}},
        {"character-table byte and non-printable bytes dropped",
         Packetise(0x11, Sdt({{7, ServiceDescriptor(0x1F, "\x05Prov", std::string("A\x0A\xC3\xA9" "B\x7F", 6))}})),
         true, false, {{7, "AB\x7F", "Prov", "HEVC Digital Television Service"}}, {}},
        {"only non-printable bytes", Packetise(0x11, Sdt({{7, ServiceDescriptor(0x02, "\x10", "\x01\x02")}})), true,
         false, {{7, "", "", "Digital radio sound Service"}}, {}},
        {"unknown service type", Packetise(0x11, Sdt({{3, ServiceDescriptor(0x55, "P", "N")}})), true, false,
         {{3, "N", "P", "unknown Service"}}, {}},
        {"empty descriptor loop", Packetise(0x11, Sdt({{4, {}}})), true, false, {{4, "?", "?", "?"}}, {}},
        {"time-shifted service", Packetise(0x11, Sdt({{5, Descriptor(0x4C, Bytes{0x00, 0x01})}})), true, false,
         {{5, "?", "?", "?"}}, {"Timeshift Service descriptor tag $4C trouvé dans SDT mais non décodé"}},
        {"other first descriptor", Packetise(0x11, Sdt({{6, Cat(Descriptor(0x5D, Bytes{}), ServiceDescriptor(1, "P", "N"))}})),
         true, false, {{6, "?", "?", "?"}}, {"Service descriptor tag pas trouvé: 5d"}},
        {"CRC error then a good repeat", Join({Packetise(0x11, Corrupt(good)), Packetise(0x11, good)}), true, false,
         {{1, "Camera", "Club", "Digital Television Service"}}, {}},
        {"incomplete section, then a new start",
         Join({{Packetise(0x11, Sdt({{9, ServiceDescriptor(1, std::string(150, 'p'), std::string(150, 'n'))}}))[0]},
               Packetise(0x11, good)}),
         true, false, {{1, "Camera", "Club", "Digital Television Service"}, {9, "", "", ""}}, {}},
        {"first of two sections", Packetise(0x11, Sdt({{1, ServiceDescriptor(1, "P1", "N1")}}, 0, 1)), true, true,
         {{1, "N1", "P1", "Digital Television Service"}}, {}},
        {"second section after the first is not decoded",
         Join({Packetise(0x11, Sdt({{1, ServiceDescriptor(1, "P1", "N1")}}, 0, 1)),
               Packetise(0x11, Sdt({{2, ServiceDescriptor(1, "P2", "N2")}}, 1, 1))}),
         true, true, {{1, "N1", "P1", "Digital Television Service"}, {2, "", "", ""}}, {}},
        {"names longer than their descriptor are cut",
         Packetise(0x11, Sdt({{8, Bytes{0x48, 0x06, 0x01, 0x03, 'A', 'B', 'C', 0x40}}})), true, false,
         {{8, "", "ABC", "Digital Television Service"}}, {}},
        {"descriptor longer than its loop is cut",
         Packetise(0x11, Sdt({{8, Bytes{0x48, 0xF0, 0x01, 0x02, 'A', 'B', 0x09, 'N'}}})), true, false,
         {{8, "N", "AB", "Digital Television Service"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysis a;
        a.send(c.packets);
        EXPECT_EQ(a.tables.SdtComplete, c.complete ? 1 : 0);
        EXPECT_EQ(a.tables.SdtWanted, c.stillWanted ? 1 : 0);
        // The text tables are indexed by service id, so a service that must stay untouched can be
        // checked in the same way.
        for (const Texts& t : c.texts) {
            EXPECT_EQ(a.tables.ServiceNames[t.id], t.name) << t.id;
            EXPECT_EQ(a.tables.ProviderNames[t.id], t.provider) << t.id;
            EXPECT_EQ(a.tables.ServiceTypeTexts[t.id], t.type) << t.id;
        }
        // The whole list is compared, so an unexpected message fails a case as much as a missing
        // one.
        EXPECT_EQ(a.memo, c.memo);
    }
}

TEST(SdtSection, NotReadUnlessWanted)
{
    Analysis a;
    a.tables.SdtWanted = 0;
    // A valid section for which only SdtWanted is missing: neither the flag nor the texts may
    // change.
    a.section(0x11, Sdt({{1, ServiceDescriptor(1, "P", "N")}}));
    EXPECT_EQ(a.tables.SdtComplete, 0);
    EXPECT_EQ(a.tables.ServiceNames[1], "");
}

TEST(SdtSection, NotCurrentIsNotUsed)
{
    Analysis a;
    // The values are table_id, extension, version and current_next, so only the last one makes
    // this section unusable.
    Header h{0x42, 1, 0, false};
    a.section(0x11, Section(h, SdtBody(1, {{1, ServiceDescriptor(1, "P", "N")}})));
    EXPECT_EQ(a.tables.SdtComplete, 0);
    // The refused section must not use up the request: the same content marked as current is still
    // read.
    a.section(0x11, Sdt({{1, ServiceDescriptor(1, "P", "N")}}));
    EXPECT_EQ(a.tables.SdtComplete, 1);
    EXPECT_EQ(a.tables.ServiceNames[1], "N");
}

// -------------------------------------------------------------------------------------------- Reset

TEST(DvbTablesReset, DestroyAndReset)
{
    Analysis a;
    // Two programmes, so that the list left by DestroyDvbTables shows its length as well as its
    // values.
    a.section(0, Pat({{1, 0x100}, {2, 0x200}}));
    a.section(0x100, Pmt(1, 0x101, {{0x02, 0x101}}));
    a.section(0x200, Pmt(2, 0x201, {{0x02, 0x201}}));
    a.section(0x11, Sdt({{1, ServiceDescriptor(1, "P", "N")}}));
    ASSERT_EQ(a.tables.ProgramCount(), 2);

    a.tables.DestroyDvbTables();
    EXPECT_EQ(a.tables.AcceptedPmt(0x100), nullptr);
    EXPECT_EQ(a.tables.PmtDone[0x100], 0);
    EXPECT_EQ(a.tables.PidKind[0x100], PidKindUnknown);
    EXPECT_EQ(a.tables.ServicePmtPid[1], NoPmtPid);
    // DestroyDvbTables sets the numbers to 0 but keeps the length of the list. It is empty only
    // after ResetDvbTables, where ProgramCount is 0.
    EXPECT_EQ(a.tables.ProgramNumbers, (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(a.tables.ServiceNames[1], "N"); // texts go only with the reset

    a.tables.ResetDvbTables();
    EXPECT_EQ(a.tables.ProgramCount(), 0);
    EXPECT_EQ(a.tables.PatProgramCount, 0);
    EXPECT_EQ(a.tables.PmtAcceptedCount, 0);
    EXPECT_EQ(a.tables.ServiceNames[1], "");
    EXPECT_EQ(a.tables.ProviderNames[1], "");
    EXPECT_EQ(a.tables.ServiceTypeTexts[1], "");
}

TEST(DvbTablesReset, ResetDropsAHalfGatheredSection)
{
    Analysis a;
    // At 252 bytes the section needs a second packet, so after the first one the gathering is
    // still open.
    const Bytes long60 = Pat(ManyProgrammes(60));
    const Packets packets = Packetise(0, long60);
    a.send({packets[0]});
    a.tables.ResetDvbTables();
    // This packet has no unit start. Had the reset kept the first 183 bytes, it would complete the
    // section and PatComplete would become 1.
    a.send({packets[1]}); // the rest of a section whose start was dropped
    EXPECT_EQ(a.tables.PatComplete, 0);
    // The stray packet must not spoil what follows: the same section sent from its start is
    // accepted.
    a.send(packets);
    EXPECT_EQ(a.tables.PatComplete, 1);
}
