/*
 * Reduces a transport stream to the mapped video and audio PIDs and the PCR PID, and replaces the
 * received programme tables with its own. Process cuts the input into packets; ProcessPacket
 * passes table packets to the section collector and copies the packets that may go through. Intact
 * received tables update received_, from which UpdateProgramme derives the listed streams, the PCR
 * PID and the PID of the written map table. A changed choice raises version_ and sets tablesDue_,
 * and the tables go out at the start of the next Process call. Nothing here locks, so calls on one
 * object must not overlap.
 */
#include "stream/playback/pid_map.h"

#include "stream/analysis/crc32_mpeg.h"
#include "stream/analysis/psi_sections.h"
#include "stream/analysis/ts_packet.h"

#include <algorithm>
#include <cstring>

namespace ondrel::stream {
namespace {

constexpr uint8_t kSync = 0x47;
constexpr int kPatPid = 0x0000;
constexpr int kProgrammeNumber = 1;
constexpr int kTransportStreamId = 1;
// Bounds received_, and with it the number of section buffers, whatever a PAT lists.
constexpr size_t kMaxReceivedProgrammes = 64;
constexpr size_t kMaxSectionBytes = MaxSectionBytes;
// A long section header and its CRC: the shortest PAT.
constexpr size_t kShortestSection = 12;
constexpr uint8_t kPatTableId = 0x00;
constexpr uint8_t kPmtTableId = 0x02;
// Candidates for the written map table's PID, taken in order when a chosen PID is on one of them.
constexpr int kPmtPidCandidates[] = {0x1FF0, 0x1FF1, 0x1FF2, 0x1FF3};


// The PID is 13 bits wide and the mask removes the flags above it: bytes 0x41 0x00 give 0x0100.
int PacketPid(const uint8_t* packet) { return ((packet[1] & 0x1F) << 8) | packet[2]; }

// Excludes PID 0 (the PAT), 0x1FFF (null packets) and the -1 of an unmapped stream.
bool ValidStreamPid(int pid) { return pid >= 0x0001 && pid <= 0x1FFE; }

// The CRC covers all bytes present so far, so SetSectionLength must have run first. It is appended
// most significant byte first.
void AppendCrc(std::vector<uint8_t>& section)
{
    const uint32_t crc = Crc32Mpeg(section.data(), section.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        section.push_back(static_cast<uint8_t>(crc >> shift));
}

// Fills in the section_length field (bytes 1..2) from the section's size plus its CRC.
void SetSectionLength(std::vector<uint8_t>& section)
{
    // The field counts what follows it, CRC included: the 12 bytes of the written PAT give 12 - 3
    // + 4 = 13, stored as 0xB0 0x0D.
    const size_t length = section.size() - 3 + 4;
    section[1] = static_cast<uint8_t>(0xB0 | ((length >> 8) & 0x0F));
    section[2] = static_cast<uint8_t>(length & 0xFF);
}

} // namespace

PidMap::PidMap()
{
    UpdateProgramme();
}

void PidMap::SetStreamTypes(uint8_t videoType, std::vector<uint8_t> videoDescriptors, uint8_t audioType,
                            std::vector<uint8_t> audioDescriptors)
{
    video_.streamType = videoType;
    video_.descriptors = std::move(videoDescriptors);
    audio_.streamType = audioType;
    audio_.descriptors = std::move(audioDescriptors);
    // UpdateProgramme does not compare types or descriptors, so the new table version has to be
    // made here.
    ++version_;
    UpdateProgramme();
    tablesDue_ = true;
}

void PidMap::MapPids(int videoPid, int audioPid)
{
    video_.pid = videoPid < 0 ? -1 : videoPid;
    audio_.pid = audioPid < 0 ? -1 : audioPid;
    ++version_;
    UpdateProgramme();
    tablesDue_ = true;
}

// Forgets the input state and the received tables but keeps the mapping and stream types. version_
// is not set back, so it goes on from its last value.
void PidMap::Reset()
{
    partialFill_ = 0;
    patSection_ = {};
    received_.clear();
    patCounter_ = 0;
    pmtCounter_ = 0;
    packetsSinceTables_ = 0;
    UpdateProgramme();
    tablesDue_ = true;
}

bool PidMap::Passes(int pid) const
{
    // These two PIDs carry the written tables; received packets on them would mix with those, so
    // they are held back even if mapped.
    if (pid == kPatPid || pid == pmtPid_)
        return false;
    return (videoListed_ && pid == video_.pid) || (audioListed_ && pid == audio_.pid) ||
           (pid == pcrPid_ && pcrPid_ != kNoPid);
}

bool PidMap::IsReceivedTablePid(int pid) const
{
    return std::any_of(received_.begin(), received_.end(),
                       [pid](const ReceivedProgramme& p) { return p.pmtPid == pid; });
}

bool PidMap::Listable(const MappedStream& stream) const
{
    // A PID that carries a received map table holds sections, not a stream, so it is not listed
    // even when mapped.
    return ValidStreamPid(stream.pid) && !IsReceivedTablePid(stream.pid);
}

// Chooses the PCR PID and the PID of the written map table from what is mapped and what the received
// tables say; a change makes a new table version.
void PidMap::UpdateProgramme()
{
    const bool videoListed = Listable(video_);
    const bool audioListed = Listable(audio_);
    const int videoPid = videoListed ? video_.pid : -1;
    const int audioPid = audioListed ? audio_.pid : -1;
    int pcr = kNoPid;
    bool named = false;
    // Video is tried first, and audio counts only if no received programme lists the video PID.
    // With video 0x100 and a programme listing 0x100 with PCR PID 0x1F0, pcr becomes 0x1F0.
    for (int chosen : {videoPid, audioPid}) {
        if (named || !ValidStreamPid(chosen))
            continue;
        for (const ReceivedProgramme& programme : received_) {
            if (programme.pmtPid < 0 || programme.pcrPid == kNoPid)
                continue;
            if (std::find(programme.streams.begin(), programme.streams.end(), chosen) !=
                programme.streams.end()) {
                pcr = programme.pcrPid;
                named = true;
                break;
            }
        }
    }
    // No received table names a PCR PID, so the mapped stream itself is taken as its carrier,
    // video before audio.
    if (!named)
        pcr = ValidStreamPid(videoPid) ? videoPid : ValidStreamPid(audioPid) ? audioPid : kNoPid;

    // At most three of the four candidates can be taken by video, audio and PCR, so the loop finds
    // a free one.
    int pmt = kPmtPidCandidates[0];
    for (int candidate : kPmtPidCandidates) {
        if (candidate != video_.pid && candidate != audio_.pid && candidate != pcr) {
            pmt = candidate;
            break;
        }
    }
    // Received tables repeat constantly; comparing first keeps an unchanged repeat from raising
    // the version.
    if (pcr != pcrPid_ || pmt != pmtPid_ || videoListed != videoListed_ || audioListed != audioListed_) {
        pcrPid_ = pcr;
        pmtPid_ = pmt;
        videoListed_ = videoListed;
        audioListed_ = audioListed;
        ++version_;
        tablesDue_ = true;
    }
}

// Input may be cut anywhere. out needs room for two table packets plus one packet for every full
// 188 bytes of the stored partial packet and the input together. It must not overlap in, since the
// tables are written before the input is read.
size_t PidMap::Process(const uint8_t* in, size_t length, uint8_t* out)
{
    uint8_t* const start = out;
    if (tablesDue_ || packetsSinceTables_ >= kTableInterval)
        WriteTables(out);

    size_t pos = 0;
    while (pos < length) {
        if (partialFill_ == 0) {
            if (in[pos] != kSync) {  // lost sync: look for the next packet start
                ++pos;
                continue;
            }
            // A whole packet is handled straight from the input; only one split between calls goes
            // through partial_.
            if (length - pos >= kTsPacketSize) {
                ProcessPacket(in + pos, out);
                pos += kTsPacketSize;
                continue;
            }
        }
        // If a call ends 100 bytes into a packet, partialFill_ is 100 and the next call takes the
        // missing 88.
        const size_t take = std::min(kTsPacketSize - partialFill_, length - pos);
        std::memcpy(partial_.data() + partialFill_, in + pos, take);
        partialFill_ += take;
        pos += take;
        if (partialFill_ == kTsPacketSize) {
            partialFill_ = 0;
            ProcessPacket(partial_.data(), out);
        }
    }
    return static_cast<size_t>(out - start);
}

void PidMap::ProcessPacket(const uint8_t* packet, uint8_t*& out)
{
    // Counts dropped packets too, so the table interval is measured on the input, not the output.
    ++packetsSinceTables_;
    const int pid = PacketPid(packet);
    if (pid == kPatPid) {
        CollectSection(patSection_, packet, pid);
    } else {
        // Handling a section here does not replace received_: ApplyPat runs only for PID 0, which
        // has a buffer of its own. The reference therefore stays valid during the call.
        for (ReceivedProgramme& programme : received_) {
            if (programme.pmtPid == pid) {
                CollectSection(programme.section, packet, pid);
                break;
            }
        }
    }
    // Checked after the tables are read, so a packet that completes a table is already judged by
    // the new choice.
    if (Passes(pid)) {
        std::memcpy(out, packet, kTsPacketSize);
        out += kTsPacketSize;
    }
}

// Gathers the sections of one table PID across packets; a continuity break drops the partial section.
void PidMap::CollectSection(SectionBuffer& buffer, const uint8_t* packet, int pid)
{
    TsPacketInfo info;
    const bool hasPayload = ParseTsPacketHeader(packet, info);
    // Returns before the counter is stored, so the next good packet shows a gap and the incomplete
    // section is dropped.
    if (info.transport_error_indicator)
        return;
    // Packets without payload do not advance the continuity counter, so they must not reach the
    // comparison below.
    if ((info.adaptation_field_control & 0x01) == 0)  // no payload
        return;
    const int counter = info.continuity_counter;
    if (buffer.lastCounter == counter)  // duplicate packet
        return;
    // The counter has four bits, so 15 is followed by (15 + 1) & 0x0F = 0. A negative lastCounter
    // accepts any value.
    const bool continuous = buffer.lastCounter < 0 || ((buffer.lastCounter + 1) & 0x0F) == counter;
    buffer.lastCounter = counter;
    if (!continuous) {
        buffer.bytes.clear();
        buffer.collecting = false;
    }

    if (!hasPayload)  // the adaptation field fills the packet
        return;
    const bool unitStart = info.payload_unit_start_indicator;
    const uint8_t* payload = info.payload();
    size_t size = info.payload_count;

    if (unitStart) {
        // The pointer field tells how many bytes still belong to the section before. With a
        // 184-byte payload and a pointer of 10, 183 bytes remain: 10 end the old section and 173
        // begin the new one.
        const size_t pointer = payload[0];
        ++payload;
        --size;
        if (pointer > size)
            return;
        if (buffer.collecting)
            buffer.bytes.insert(buffer.bytes.end(), payload, payload + pointer);
        // What was gathered before is complete now, or it never will be.
        if (buffer.collecting && buffer.bytes.size() >= 3)
            HandleSection(buffer.bytes.data(), buffer.bytes.size(), pid);
        buffer.bytes.assign(payload + pointer, payload + size);
        buffer.collecting = true;
    } else if (buffer.collecting) {
        buffer.bytes.insert(buffer.bytes.end(), payload, payload + size);
    }
    // Keeps the buffer from growing without end when no section in it completes.
    if (buffer.bytes.size() > kMaxSectionBytes + kTsPacketSize) {
        buffer.bytes.clear();
        buffer.collecting = false;
        return;
    }

    // Handle every complete section gathered so far; stuffing (0xFF) ends the packet's sections.
    size_t used = 0;
    // Three bytes are needed to read a section's length; fewer stay in the buffer until the next
    // packet.
    while (buffer.bytes.size() - used >= 3 && buffer.bytes[used] != 0xFF) {
        const size_t total = 3 + DecodeSectionLength(buffer.bytes.data() + used);
        // No valid section is this long, so the position of the next one is unknown; everything
        // gathered is given up until the next unit start.
        if (total > kMaxSectionBytes) {
            used = buffer.bytes.size();
            break;
        }
        if (buffer.bytes.size() - used < total)
            break;
        HandleSection(buffer.bytes.data() + used, total, pid);
        used += total;
    }
    if (used >= buffer.bytes.size() || buffer.bytes[used] == 0xFF) {
        buffer.bytes.clear();
        buffer.collecting = false;
    } else if (used > 0) {
        // An incomplete section moves to the front, where the next packet's bytes are appended to
        // it.
        buffer.bytes.erase(buffer.bytes.begin(), buffer.bytes.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

// A whole section of a table PID, `length` bytes or more of which are gathered.
void PidMap::HandleSection(const uint8_t* section, size_t length, int pid)
{
    // The minimum also guarantees that the fixed header fields can be read.
    if (length < kShortestSection)
        return;
    const SectionHeader header = DecodeSectionHeader(section);
    const size_t total = 3 + header.section_length;
    // The section's own length decides from here on: surplus bytes are ignored, and a section cut
    // short is rejected.
    if (total > length || total < kShortestSection || !header.section_syntax_indicator)
        return;
    if (!ReceivedSectionIntact(section, total))
        return;
    if (!header.current_next_indicator)  // not yet applicable
        return;
    if (pid == kPatPid && header.table_id == kPatTableId)
        ApplyPat(section, total);
    else if (header.table_id == kPmtTableId)
        ApplyPmt(section, total, pid);
}

void PidMap::ApplyPat(const uint8_t* section, size_t length)
{
    PatSection pat;
    if (!DecodePatSection(section, static_cast<int>(length), pat))
        return;
    std::vector<int> pmtPids;
    for (int i = 0; i < pat.entry_count; ++i) {
        const PatEntry& entry = pat.entries[i];
        // Programme number 0 names the network table's PID, not a map table.
        if (entry.program_number != 0 && pmtPids.size() < kMaxReceivedProgrammes)
            pmtPids.push_back(entry.PID);
    }
    // Keep what is known of programmes that stay; forget the others.
    std::vector<ReceivedProgramme> programmes;
    for (int pid : pmtPids) {
        auto known = std::find_if(received_.begin(), received_.end(),
                                  [pid](const ReceivedProgramme& p) { return p.pmtPid == pid; });
        if (known != received_.end()) {
            // Moving the entry keeps its half-gathered section and continuity counter, so a
            // repeated PAT does not interrupt the collection of a map table.
            programmes.push_back(std::move(*known));
        } else {
            ReceivedProgramme programme;
            programme.pmtPid = pid;
            programmes.push_back(std::move(programme));
        }
    }
    received_ = std::move(programmes);
    UpdateProgramme();
}

void PidMap::ApplyPmt(const uint8_t* section, size_t length, int pid)
{
    auto programme = std::find_if(received_.begin(), received_.end(),
                                  [pid](const ReceivedProgramme& p) { return p.pmtPid == pid; });
    if (programme == received_.end())
        return;
    // A table too short for its fixed fields lists no stream, so no PCR PID of it is ever taken.
    PmtSection pmt;
    const bool decoded = DecodePmtSection(section, static_cast<int>(length), pmt);
    programme->pcrPid = decoded ? pmt.PCR_PID : kNoPid;
    // The list is replaced, not merged, so streams that have left the programme no longer match in
    // UpdateProgramme.
    programme->streams.clear();
    for (const EsEntry& entry : pmt.entries) {
        if (!entry.before_crc)
            break;
        programme->streams.push_back(entry.elementary_PID);
    }
    UpdateProgramme();
}

void PidMap::WriteTables(uint8_t*& out)
{
    tablesDue_ = false;
    packetsSinceTables_ = 0;
    // The version field has five bits above the current_next bit: a version_ of 33 wraps to 1, is
    // shifted to 0x02 and with 0xC1 makes 0xC3.
    const uint8_t version = static_cast<uint8_t>((version_ & 0x1F) << 1);

    std::vector<uint8_t> pat = {0x00, 0, 0, 0x00, kTransportStreamId, static_cast<uint8_t>(0xC1 | version),
                                0x00, 0x00, 0x00, kProgrammeNumber, static_cast<uint8_t>(0xE0 | (pmtPid_ >> 8)),
                                static_cast<uint8_t>(pmtPid_ & 0xFF)};
    SetSectionLength(pat);
    AppendCrc(pat);
    WriteSection(kPatPid, patCounter_, pat, out);

    std::vector<uint8_t> pmt = {0x02, 0, 0, 0x00, kProgrammeNumber, static_cast<uint8_t>(0xC1 | version),
                                0x00, 0x00, static_cast<uint8_t>(0xE0 | (pcrPid_ >> 8)),
                                static_cast<uint8_t>(pcrPid_ & 0xFF), 0xF0, 0x00};
    // A stream that is not listed is left out; with neither listed, the table is still written,
    // without streams.
    for (const auto& [stream, listed] : {std::pair{&video_, videoListed_}, std::pair{&audio_, audioListed_}}) {
        if (!listed)
            continue;
        const size_t info = stream->descriptors.size();
        pmt.insert(pmt.end(), {stream->streamType, static_cast<uint8_t>(0xE0 | (stream->pid >> 8)),
                               static_cast<uint8_t>(stream->pid & 0xFF), static_cast<uint8_t>(0xF0 | (info >> 8)),
                               static_cast<uint8_t>(info & 0xFF)});
        pmt.insert(pmt.end(), stream->descriptors.begin(), stream->descriptors.end());
    }
    SetSectionLength(pmt);
    AppendCrc(pmt);
    WriteSection(pmtPid_, pmtCounter_, pmt, out);
}

// One table section in one packet: pointer field 0, the section, stuffing.
void PidMap::WriteSection(int pid, uint8_t& counter, const std::vector<uint8_t>& section, uint8_t*& out)
{
    // A packet of 188 bytes less four header bytes and the pointer field leaves 183. The 16-byte
    // PAT is thus followed by 167 stuffing bytes.
    const size_t room = kTsPacketSize - 5;
    const size_t size = std::min(section.size(), room);
    out[0] = kSync;
    // 0x40 sets the unit start flag, which tells a receiver that a pointer field opens the
    // payload.
    out[1] = static_cast<uint8_t>(0x40 | (pid >> 8));
    out[2] = static_cast<uint8_t>(pid & 0xFF);
    out[3] = static_cast<uint8_t>(0x10 | (counter & 0x0F));
    out[4] = 0x00;
    std::memcpy(out + 5, section.data(), size);
    std::memset(out + 5 + size, 0xFF, room - size);
    // Each table PID has its own counter, which wraps from 15 to 0; receivers take a repeated
    // value for a duplicate packet.
    counter = static_cast<uint8_t>((counter + 1) & 0x0F);
    out += kTsPacketSize;
}

} // namespace ondrel::stream
