/*
 * Feeds hand-built transport stream packets to a PidMap and takes its output apart again to see
 * which packets passed and what its own tables say. Packet, TablePacket and the two Received
 * builders make the input, Feed runs it through the map, and Parse turns the output into lists
 * that can be compared. A map keeps state between calls, such as a partial packet and the received
 * programme, so the order of Feed calls within a test matters. Expected packets come from the same
 * builder as the input, so a passed one can be compared whole.
 */
#include "stream/analysis/crc32_mpeg.h"
#include "stream/playback/pid_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace ondrel::stream;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one packet with its PID split over bytes 1 and 2: 0x201 gives 0x02 and 0x01. The counter
// keeps its low four bits, so a running index may be passed as it is.
Bytes Packet(int pid, int counter, bool unitStart = false, const Bytes& payload = {}, bool pcr = false)
{
    Bytes p(kTsPacketSize, 0xFF);
    p[0] = 0x47;
    p[1] = uint8_t((unitStart ? 0x40 : 0) | (pid >> 8));
    p[2] = uint8_t(pid);
    size_t at = 4;
    if (pcr) {
        p[3] = uint8_t(0x30 | (counter & 0x0F));
        // Seven bytes of adaptation field follow the length byte: one of flags, with the PCR bit
        // set, and six of PCR. The payload therefore starts at 4 + 1 + 7 = 12.
        p[4] = 7;
        p[5] = 0x10;
        for (int i = 6; i < 12; ++i)
            p[i] = 0;
        at = 12;
    } else {
        p[3] = uint8_t(0x10 | (counter & 0x0F));
    }
    for (size_t i = 0; i < payload.size() && at + i < kTsPacketSize; ++i)
        p[at + i] = payload[i];
    if (payload.empty())
        for (size_t i = at; i < kTsPacketSize; ++i)
            p[i] = uint8_t(pid + counter);  // recognisable content
    return p;
}

Bytes WithCrc(Bytes section)
{
    // The section arrives with its three header bytes but no CRC, and the length counts what
    // follows those three, CRC included: 12 bytes give 12 - 3 + 4 = 13. It must be written before
    // the CRC is computed, which covers it.
    const size_t length = section.size() - 3 + 4;
    section[1] = uint8_t(0xB0 | (length >> 8));
    section[2] = uint8_t(length);
    const uint32_t crc = Crc32Mpeg(section.data(), section.size());
    // High byte first, so that the CRC of the whole section, these four bytes included, comes out
    // as zero, which Parse relies on.
    for (int shift = 24; shift >= 0; shift -= 8)
        section.push_back(uint8_t(crc >> shift));
    return section;
}

// One section, given without its length and CRC, alone in a packet of `pid`.
Bytes TablePacket(int pid, const Bytes& section)
{
    // The pointer byte, zero because the section starts right after it. The whole section has to
    // fit in the 183 bytes left, since Packet would cut the rest.
    Bytes payload = {0x00};
    const Bytes whole = WithCrc(section);
    payload.insert(payload.end(), whole.begin(), whole.end());
    return Packet(pid, 0, true, payload);
}

// A received programme association table naming (programme, PMT PID) pairs.
Bytes ReceivedPat(const std::vector<std::pair<int, int>>& programmes)
{
    Bytes s = {0x00, 0, 0, 0x00, 0x07, 0xC1, 0x00, 0x00};
    // A PID's upper bits share a byte with three set reserved bits: 0x1100 becomes 0xF1 0x00.
    for (auto [number, pmt] : programmes)
        s.insert(s.end(), {uint8_t(number >> 8), uint8_t(number), uint8_t(0xE0 | (pmt >> 8)), uint8_t(pmt)});
    return TablePacket(0, s);
}

Bytes ReceivedPmt(int pmtPid, int number, int pcrPid, const std::vector<std::pair<uint8_t, int>>& streams)
{
    Bytes s = {0x02, 0, 0, uint8_t(number >> 8), uint8_t(number), 0xC1, 0x00, 0x00,
               uint8_t(0xE0 | (pcrPid >> 8)), uint8_t(pcrPid), 0xF0, 0x00};
    for (auto [type, pid] : streams)
        s.insert(s.end(), {type, uint8_t(0xE0 | (pid >> 8)), uint8_t(pid), 0xF0, 0x00});
    return TablePacket(pmtPid, s);
}

struct WrittenStream {
    int pid;
    uint8_t type;
    Bytes descriptors;
};

// What came out of the map: its packets by PID, and the programme its tables describe.
struct Output {
    std::vector<int> pids;                 // PID of every packet, in order
    std::map<int, std::vector<Bytes>> packets;
    // -1 matches no packet's PID, so a map table is recognised only once an association table has
    // named its PID.
    int pmtPid = -1;
    int programme = -1;
    int pcrPid = -1;
    int version = -1;
    std::vector<WrittenStream> streams;
    int tables = 0;
};

Output Parse(const Bytes& out)
{
    Output o;
    EXPECT_EQ(out.size() % kTsPacketSize, 0u);
    for (size_t at = 0; at + kTsPacketSize <= out.size(); at += kTsPacketSize) {
        const uint8_t* p = out.data() + at;
        EXPECT_EQ(p[0], 0x47);
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        o.pids.push_back(pid);
        o.packets[pid].emplace_back(p, p + kTsPacketSize);
        const bool isTable = pid == 0 || pid == o.pmtPid;
        if (!isTable)
            continue;
        // The section starts after the four header bytes, the pointer byte and as many bytes as
        // that one says. The map's tables are taken to have no adaptation field.
        const uint8_t* s = p + 5 + p[4];
        const size_t length = 3 + (((s[1] & 0x0F) << 8) | s[2]);
        EXPECT_EQ(Crc32Mpeg(s, length), 0u) << "table with a bad CRC on PID " << pid;
        if (pid == 0) {
            EXPECT_EQ(s[0], 0x00);
            EXPECT_EQ(length, 16u);  // exactly one programme
            o.programme = (s[8] << 8) | s[9];
            o.pmtPid = ((s[10] & 0x1F) << 8) | s[11];
        } else {
            EXPECT_EQ(s[0], 0x02);
            ++o.tables;
            o.version = (s[5] >> 1) & 0x1F;
            o.pcrPid = ((s[8] & 0x1F) << 8) | s[9];
            o.streams.clear();
            size_t i = 12 + (((s[10] & 0x0F) << 8) | s[11]);
            // An entry needs its five fixed bytes to end before the four CRC bytes. Its
            // descriptors follow them, so the step is 5 plus their length.
            while (i + 5 <= length - 4) {
                const size_t info = ((s[i + 3] & 0x0F) << 8) | s[i + 4];
                o.streams.push_back({((s[i + 1] & 0x1F) << 8) | s[i + 2], s[i], Bytes(s + i + 5, s + i + 5 + info)});
                i += 5 + info;
            }
        }
    }
    return o;
}

// The passed packets of an output, without the written tables.
Bytes StreamPackets(const Bytes& out, int pmtPid)
{
    // Tables are left out because where they fall may depend on how the input was cut into calls.
    Bytes packets;
    for (size_t at = 0; at + kTsPacketSize <= out.size(); at += kTsPacketSize) {
        const int pid = ((out[at + 1] & 0x1F) << 8) | out[at + 2];
        if (pid != 0 && pid != pmtPid)
            packets.insert(packets.end(), out.begin() + long(at), out.begin() + long(at + kTsPacketSize));
    }
    return packets;
}

Bytes Feed(PidMap& map, const Bytes& in)
{
    // The map may write its tables on top of what it passes, so the buffer has room for both and
    // is then cut to the number of bytes Process returned.
    Bytes out(in.size() + PidMap::kMaxAddedBytes);
    out.resize(map.Process(in.data(), in.size(), out.data()));
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

PidMap H264AacMap(int video, int audio)
{
    PidMap map;
    map.SetStreamTypes(0x1B, {}, 0x0F, {});
    map.MapPids(video, audio);
    return map;
}

} // namespace


TEST(PidMap, WritesItsOwnTablesFirstAndPassesOnlyTheChosenPids)
{
    PidMap map = H264AacMap(0x201, 0x202);
    const Bytes in = Concat({ReceivedPat({{33, 0x1100}}), ReceivedPmt(0x1100, 33, 0x201, {{0x1B, 0x201}, {0x0F, 0x202}}),
                             Packet(0x201, 0), Packet(0x300, 0), Packet(0x202, 0), Packet(0x12, 0), Packet(0x1FFF, 0),
                             Packet(0x201, 1)});
    const Output o = Parse(Feed(map, in));

    ASSERT_GE(o.pids.size(), 2u);
    EXPECT_EQ(o.pids[0], 0);
    EXPECT_EQ(o.pids[1], o.pmtPid);
    EXPECT_EQ(o.programme, 1);
    EXPECT_EQ(o.pcrPid, 0x201);
    ASSERT_EQ(o.streams.size(), 2u);
    EXPECT_EQ(o.streams[0].pid, 0x201);
    EXPECT_EQ(o.streams[0].type, 0x1B);
    EXPECT_EQ(o.streams[1].pid, 0x202);
    EXPECT_EQ(o.streams[1].type, 0x0F);
    // The received tables, the other programme's PID, SI and stuffing are gone; ours replace them.
    const std::vector<int> expected = {0, o.pmtPid, 0x201, 0x202, 0x201};
    EXPECT_EQ(o.pids, expected);
    EXPECT_EQ(o.packets.at(0).size(), 1u);
    // Passed packets are unchanged.
    EXPECT_EQ(o.packets.at(0x201)[0], Packet(0x201, 0));
    EXPECT_EQ(o.packets.at(0x202)[0], Packet(0x202, 0));
}

TEST(PidMap, ChosenPidsPlayEvenWhenTheReceivedTablesDoNotListThem)
{
    PidMap map = H264AacMap(0x401, 0x402);
    const Bytes in = Concat({ReceivedPat({{1, 0x1000}}), ReceivedPmt(0x1000, 1, 0x100, {{0x02, 0x100}}),
                             Packet(0x401, 0), Packet(0x402, 0)});
    const Output o = Parse(Feed(map, in));
    EXPECT_EQ(o.packets.count(0x401), 1u);
    EXPECT_EQ(o.packets.count(0x402), 1u);
    EXPECT_EQ(o.packets.count(0x100), 0u);
    EXPECT_EQ(o.pcrPid, 0x401);  // nothing received names theirs: the video PID carries it
}

// A received map table lists a stream only where the stream's five fixed bytes end before the CRC; its
// PCR PID is taken only for a stream it lists.
TEST(PidMap, ReceivedMapTablesAreReadUpToTheirCrc)
{
    struct Case {
        const char* what;
        Bytes streams; // the bytes after program_info_length
        int pcrPid;
    };
    // Each case has a valid CRC and names 0x1FF as PCR PID, so the answer shows whether the stream
    // was listed. The first has all five fixed bytes and counts, though its descriptors claim
    // 0x3FF bytes. The second has three, and a reader going on would take two CRC bytes for the
    // rest, so the PCR PID stays with the video at 0x201.
    const Case cases[] = {
        {"descriptors claimed past the CRC", {0x1B, 0xE2, 0x01, 0xF3, 0xFF}, 0x1FF},
        {"the fixed bytes reach into the CRC", {0x1B, 0xE2, 0x01}, 0x201},
        {"no stream", {}, 0x201},
    };
    for (const Case& c : cases) {
        PidMap map = H264AacMap(0x201, 0x202);
        Bytes pmt = {0x02, 0, 0, 0x00, 0x05, 0xC1, 0x00, 0x00, 0xE1, 0xFF, 0xF0, 0x00};
        pmt.insert(pmt.end(), c.streams.begin(), c.streams.end());
        Feed(map, Concat({ReceivedPat({{5, 0x1200}}), TablePacket(0x1200, pmt)}));
        EXPECT_EQ(map.PcrPid(), c.pcrPid) << c.what;
    }
}

TEST(PidMap, StreamTypesFollowTheCodecPair)
{
    PidMap map;
    map.SetStreamTypes(0x24, {}, 0x06, {0x6A, 0x01, 0x00});
    map.MapPids(0x300, 0x310);
    const Output o = Parse(Feed(map, Packet(0x300, 0)));
    ASSERT_EQ(o.streams.size(), 2u);
    EXPECT_EQ(o.streams[0].type, 0x24);
    EXPECT_TRUE(o.streams[0].descriptors.empty());
    EXPECT_EQ(o.streams[1].type, 0x06);
    EXPECT_EQ(o.streams[1].descriptors, (Bytes{0x6A, 0x01, 0x00}));
}

TEST(PidMap, ThePcrPidNamedByTheReceivedProgrammePassesAndIsWritten)
{
    PidMap map = H264AacMap(0x201, 0x202);
    // First packets before any table: the video PID is assumed to carry the PCR.
    Output first = Parse(Feed(map, Packet(0x201, 0)));
    EXPECT_EQ(first.pcrPid, 0x201);
    const int firstVersion = first.version;

    // Programme 6's map table comes first and lists only 0x501, so its PCR PID must not be taken;
    // programme 5 lists both chosen PIDs and gives 0x1FF.
    const Bytes in = Concat({ReceivedPat({{5, 0x1200}, {6, 0x1300}}),
                             ReceivedPmt(0x1300, 6, 0x1FE, {{0x02, 0x501}}),
                             ReceivedPmt(0x1200, 5, 0x1FF, {{0x1B, 0x201}, {0x0F, 0x202}}),
                             Packet(0x1FF, 0, false, {}, true), Packet(0x1FE, 0, false, {}, true)});
    Feed(map, in);
    EXPECT_EQ(map.PcrPid(), 0x1FF);
    // The new table comes with the next bytes, in a new version; the PCR PID passes, the other
    // programme's does not.
    const Output next = Parse(Feed(map, Concat({Packet(0x1FF, 1, false, {}, true), Packet(0x1FE, 1, false, {}, true)})));
    EXPECT_EQ(next.pcrPid, 0x1FF);
    // Receivers tell a changed table by its version, so a new PCR PID under the old number could
    // go unnoticed.
    EXPECT_NE(next.version, firstVersion);
    EXPECT_EQ(next.packets.count(0x1FF), 1u);
    EXPECT_EQ(next.packets.count(0x1FE), 0u);
}

TEST(PidMap, TablesComeAgainAfterAPidChangeAndPeriodically)
{
    PidMap map = H264AacMap(0x201, 0x202);
    Output o = Parse(Feed(map, Packet(0x201, 0)));
    EXPECT_EQ(o.tables, 1);
    o = Parse(Feed(map, Packet(0x201, 1)));
    EXPECT_EQ(o.tables, 0);

    const int before = map.PcrPid();
    // Without received tables the PCR PID follows the video PID, so this moves it from 0x201 to
    // 0x401.
    map.MapPids(0x401, 0x402);
    o = Parse(Feed(map, Packet(0x401, 0)));
    EXPECT_EQ(o.tables, 1);
    EXPECT_NE(before, map.PcrPid());
    ASSERT_EQ(o.streams.size(), 2u);
    EXPECT_EQ(o.streams[0].pid, 0x401);

    Bytes many;
    // A full interval of packets since the last table. This batch's output is not looked at; the
    // single packet after it is expected to bring the table.
    for (uint32_t i = 0; i < PidMap::kTableInterval; ++i) {
        const Bytes p = Packet(0x401, int(i));
        many.insert(many.end(), p.begin(), p.end());
    }
    Feed(map, many);
    o = Parse(Feed(map, Packet(0x401, 0)));
    EXPECT_EQ(o.tables, 1);
}

TEST(PidMap, UnusablePidsAreNotListedAndPassNothing)
{
    struct Case {
        int video;
        int audio;
        size_t listed;
    };
    // Negative PIDs are no mapping; 65535 is mapped but matches no 13-bit PID.
    for (const Case& c : {Case{-1, 0x202, 1}, Case{0x201, -1, 1}, Case{65535, 0x202, 1}, Case{-1, -1, 0}}) {
        PidMap map = H264AacMap(c.video, c.audio);
        // 65535 cut down to 13 bits would be 0x1FFF, so the stuffing packet in the input shows
        // whether the map compares the whole number.
        const Output o = Parse(Feed(map, Concat({Packet(0x201, 0), Packet(0x202, 0), Packet(0x1FFF, 0)})));
        EXPECT_EQ(o.streams.size(), c.listed) << c.video << "/" << c.audio;
        EXPECT_EQ(o.packets.count(0x201), c.video == 0x201 ? 1u : 0u);
        EXPECT_EQ(o.packets.count(0x202), c.audio == 0x202 ? 1u : 0u);
        EXPECT_EQ(o.packets.count(0x1FFF), 0u);
    }
}

TEST(PidMap, ItsMapTablePidKeepsClearOfTheChosenPids)
{
    PidMap plain = H264AacMap(0x201, 0x202);
    // The video PID is set to the very PID a map picks for its table when nothing is in the way,
    // so this one has to move.
    PidMap clash = H264AacMap(plain.PmtPid(), 0x202);
    EXPECT_NE(clash.PmtPid(), plain.PmtPid());
    const Output o = Parse(Feed(clash, Packet(plain.PmtPid(), 0)));
    EXPECT_EQ(o.packets.at(plain.PmtPid()).size(), 1u);  // passed as video, not taken for a table
}

TEST(PidMap, AnySplitOfTheInputGivesTheSameOutput)
{
    Bytes in = {0x12, 0x47, 0x00};  // leading garbage, including a false sync byte
    // Of the 40 packets 14 are 0x201, 13 are 0x202 and 13 are not chosen. So 27 could pass, and
    // the 25 asked for below leave room for losses where the sync has to be found again.
    for (int i = 0; i < 40; ++i) {
        const Bytes p = Packet(i % 3 == 0 ? 0x201 : i % 3 == 1 ? 0x202 : 0x333, i);
        in.insert(in.end(), p.begin(), p.end());
        if (i == 20)
            in.insert(in.end(), {0x00, 0x01, 0x02});  // sync lost mid-stream
    }
    PidMap whole = H264AacMap(0x201, 0x202);
    const Bytes reference = Feed(whole, in);
    const Output parsed = Parse(reference);
    EXPECT_GE(parsed.packets.at(0x201).size() + parsed.packets.at(0x202).size(), 25u);

    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        PidMap split = H264AacMap(0x201, 0x202);
        Bytes out;
        size_t at = 0;
        while (at < in.size()) {
            // Pieces run from 0 to 399 bytes, so the map can meet empty calls, parts of a packet
            // and more than two packets at once.
            const size_t length = std::min<size_t>(in.size() - at, random() % 400);
            Bytes piece(in.begin() + long(at), in.begin() + long(at + length));
            const Bytes produced = Feed(split, piece);
            EXPECT_LE(produced.size(), length + PidMap::kMaxAddedBytes);
            out.insert(out.end(), produced.begin(), produced.end());
            at += length;
        }
        EXPECT_EQ(StreamPackets(out, split.PmtPid()), StreamPackets(reference, whole.PmtPid())) << "round " << round;
    }
}

TEST(PidMap, ResetForgetsAPartialPacketAndTheReceivedProgramme)
{
    PidMap map = H264AacMap(0x201, 0x202);
    Feed(map, Concat({ReceivedPat({{5, 0x1200}}), ReceivedPmt(0x1200, 5, 0x1FF, {{0x1B, 0x201}})}));
    EXPECT_EQ(map.PcrPid(), 0x1FF);
    const Bytes packet = Packet(0x201, 0);
    // Had these 100 bytes been kept, the next 88 would complete a packet of 0x201, which the count
    // below would show.
    const Bytes half(packet.begin(), packet.begin() + 100);
    Feed(map, half);
    map.Reset();
    EXPECT_EQ(map.PcrPid(), 0x201);
    const Output o = Parse(Feed(map, Packet(0x202, 3)));
    EXPECT_EQ(o.tables, 1);
    EXPECT_EQ(o.packets.count(0x201), 0u);
    EXPECT_EQ(o.packets.at(0x202)[0], Packet(0x202, 3));
}

TEST(PidMap, BrokenReceivedTablesAreIgnored)
{
    PidMap map = H264AacMap(0x201, 0x202);
    Bytes pmt = ReceivedPmt(0x1200, 5, 0x1FF, {{0x1B, 0x201}});
    // Offset 20 is byte 15 of the section, after 4 header bytes and the pointer. It lies in the
    // stream's descriptor length, so the PCR PID and the stream's PID can still be read and the
    // CRC has to be what rejects the table.
    pmt[20] ^= 0xFF;  // CRC no longer matches
    Feed(map, Concat({ReceivedPat({{5, 0x1200}}), pmt}));
    EXPECT_EQ(map.PcrPid(), 0x201);
}

// A programme without sound is offered with its map table's PID as the audio PID: that PID carries
// table sections, which must never reach an audio decoder.
TEST(PidMap, AChosenPidThatCarriesAReceivedMapTableIsNoStream)
{
    PidMap map = H264AacMap(0x201, 0x1200);
    // The association table comes first and names 0x1200, so even the first map table on it must
    // be held back; the second, after a video packet, shows that this lasts.
    const Output first = Parse(Feed(map, Concat({ReceivedPat({{5, 0x1200}}), ReceivedPmt(0x1200, 5, 0x201, {{0x1B, 0x201}}),
                                                 Packet(0x201, 0), ReceivedPmt(0x1200, 5, 0x201, {{0x1B, 0x201}})})));
    EXPECT_EQ(first.packets.count(0x1200), 0u);
    EXPECT_FALSE(map.AudioListed());
    EXPECT_TRUE(map.VideoListed());
    const Output next = Parse(Feed(map, Packet(0x201, 1)));
    ASSERT_EQ(next.streams.size(), 1u);
    EXPECT_EQ(next.streams[0].pid, 0x201);
    EXPECT_EQ(next.pcrPid, 0x201);

    // A new association table without that programme makes the PID a stream again.
    Bytes otherPat = ReceivedPat({{6, 0x1300}});
    otherPat[3] = 0x11; // the next continuity count
    Feed(map, otherPat);
    EXPECT_TRUE(map.AudioListed());
    EXPECT_EQ(Parse(Feed(map, Packet(0x1200, 0))).packets.count(0x1200), 1u);
}
