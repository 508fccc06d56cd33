/*
 * Routes transport packets by PID to the PAT, PMT and SDT parsers, which gather sections and turn
 * accepted ones into lookup tables. An accepted PAT marks the PMT PIDs, and only marked PIDs are
 * parsed as PMTs, so PMT packets that come before the PAT are passed over and need another pass.
 * The complete, done and wanted flags decide which tables still take packets. Resetting frees the
 * PMT records, and with them the sections handed out by pointer.
 */
#include "stream/analysis/dvb_tables.h"

#include <algorithm>
#include <cstdio>

namespace ondrel::stream {

namespace {

constexpr uint16_t PatPid = 0x0000;
constexpr uint16_t SdtPid = 0x0011;
constexpr int NoTableIdCheck = -1;
constexpr uint8_t SdtActualTableId = 0x42;

// Feeds the payload of `packet` to `gatherer` and calls `decode(section, size)` for each section that
// completes with a passing CRC; `decode` returns false once its table wants no more sections.
//
// A packet that starts a section first ends the one being gathered with the bytes before its pointer
// (a section may end in the packet that starts the next), then always starts a new section. So a
// section whose CRC failed, or that stayed incomplete, never blocks its PID. With `requiredTableId` a
// section starts only when its first byte is that table_id.
template <class Decode>
void Gather(SectionGatherer& gatherer, const TsPacketInfo& packet, int requiredTableId, Decode&& decode)
{
    const uint8_t* payload = packet.payload();
    const int count = packet.payload_count;
    if (count == 0)
        return;
    // True only when a section completed and its decoder wants no more; an incomplete or rejected
    // section gives false and gathering goes on.
    auto finished = [&] {
        const int size = gatherer.CompleteSection();
        return size > 0 && !decode(gatherer.data(), size);
    };
    if (!packet.payload_unit_start_indicator) {
        gatherer.Append(payload, count);
        finished();
        return;
    }
    // The first payload byte is the pointer: 5 means that bytes 1 to 5 end the old section and the
    // new one starts at byte 6. The minimum below keeps a pointer beyond the payload from reading
    // past it.
    const int start = 1 + payload[0];
    if (gatherer.gathering()) {
        gatherer.Append(payload + 1, std::min(start, count) - 1);
        if (finished())
            return;
    }
    gatherer.Stop();
    // A pointer past the payload starts nothing in this packet.
    if (start >= count)
        return;
    // Other tables share the SDT's PID, such as the SDT of other multiplexes (0x46) and the BAT
    // (0x4A); they must not occupy the gatherer.
    if (requiredTableId != NoTableIdCheck && payload[start] != requiredTableId)
        return;
    gatherer.Start();
    gatherer.Append(payload + start, count - start);
    finished();
}

} // namespace

// One entry for each 16-bit value, so a programme number can be used as an index without a range
// check.
DvbTables::DvbTables(std::function<void(const std::string&)> memo2Line)
    : ServicePmtPid(65536, NoPmtPid), memo2Line_(std::move(memo2Line))
{
    PidKind.fill(PidKindUnknown);
}

void DvbTables::DispatchTsPacket(const uint8_t* packet)
{
    if (!ParseTsPacketHeader(packet, Packet))
        return;
    const uint16_t pid = Packet.PID;
    switch (pid) {
    case PatPid:
        if (!PatComplete)
            ParsePatSection(Packet);
        break;
    case SdtPid:
        // SdtWanted starts at 0, so SDT packets are ignored until the owner of the tables sets it.
        if (!SdtComplete && SdtWanted && !SdtBusy)
            ParseSdtSection(Packet);
        break;
    case NullPid:
        break;
    default:
        if (PidKind[pid] == PidKindPmt && !PmtBusy && !PmtDone[pid])
            ParsePmtSection(Packet);
        break;
    }
}

void DvbTables::DispatchBlocks(const uint8_t* blocks, int blockCount)
{
    constexpr int packetsPerBlock = 7;
    const uint8_t* end = blocks + size_t(blockCount) * packetsPerBlock * TsPacketSize;
    for (const uint8_t* packet = blocks; packet < end; packet += TsPacketSize)
        DispatchTsPacket(packet);
}

void DvbTables::ParsePatSection(const TsPacketInfo& packet)
{
    Gather(patGatherer_, packet, NoTableIdCheck, [this](const uint8_t* section, int size) {
        if (!DecodePatSection(section, size, Pat))
            return true;
        // A section with another table_id, or one not yet current, replaces Pat but leaves the PAT
        // open, so gathering continues.
        PatTableSeen = Pat.header.table_id == 0x00;
        if (PatTableSeen && Pat.header.current_next_indicator)
            AcceptPat();
        return !PatComplete;
    });
}

void DvbTables::AcceptPat()
{
    PatProgramCount = 0;
    for (int i = 0; i < Pat.entry_count; ++i) {
        const PatEntry& entry = Pat.entries[i];
        // Programme number 0 gives the network PID, not a PMT: entries 0, 1 and 2 count as two
        // programmes.
        if (entry.program_number == 0)
            continue;
        ++PatProgramCount;
        PidKind[entry.PID] = PidKindPmt;
        LastPmtPid = entry.PID;
    }
    PatComplete = 1;
}

void DvbTables::ParsePmtSection(const TsPacketInfo& packet)
{
    const uint16_t pmtPid = packet.PID;
    std::unique_ptr<PmtRecord>& slot = pmts_[pmtPid];
    if (!slot)
        slot = std::make_unique<PmtRecord>();
    PmtRecord& record = *slot;
    // While this is set, DispatchTsPacket passes over PMT packets, so a nested dispatch cannot
    // disturb the gathering under way.
    PmtBusy = 1;
    Gather(record.gatherer, packet, NoTableIdCheck, [&](const uint8_t* section, int size) {
        PmtSection pmt;
        if (!DecodePmtSection(section, size, pmt))
            return true;
        // The record starts with version 0xFF, which the 5-bit version field cannot hold, so the
        // first complete, current PMT always differs and is accepted.
        if (pmt.complete && pmt.header.current_next_indicator
            && pmt.header.version_number != record.accepted.header.version_number)
            AcceptPmt(pmtPid, record, std::move(pmt));
        return !PmtDone[pmtPid];
    });
    PmtBusy = 0;
    // A PID once done is not gathered again until the next reset: its buffer can go.
    if (PmtDone[pmtPid])
        record.gatherer.Release();
}

void DvbTables::AcceptPmt(uint16_t pmtPid, PmtRecord& record, PmtSection&& pmt)
{
    record.accepted = std::move(pmt);
    const PmtSection& accepted = record.accepted;
    // PCR first, elementary streams second: a PID that serves as both, as a video PID often does,
    // ends up as elementary.
    if (accepted.PCR_PID != NullPid)
        PidKind[accepted.PCR_PID] = PidKindPcr;
    for (const EsEntry& entry : accepted.entries)
        PidKind[entry.elementary_PID] = PidKindElementary;
    const uint16_t programNumber = accepted.program_number();
    // A programme accepted on two PMT PIDs is listed once, while ServicePmtPid keeps the PID
    // accepted last.
    if (std::find(ProgramNumbers.begin(), ProgramNumbers.end(), programNumber) == ProgramNumbers.end())
        ProgramNumbers.push_back(programNumber);
    ServicePmtPid[programNumber] = pmtPid;
    PmtDone[pmtPid] = 1;
    ++PmtAcceptedCount;
}

void DvbTables::ParseSdtSection(const TsPacketInfo& packet)
{
    SdtBusy = 1;
    Gather(sdtGatherer_, packet, SdtActualTableId, [this](const uint8_t* section, int size) {
        // A table that is not yet current is not used.
        if (!DecodeSdtSection(section, size, Sdt) || !Sdt.header.current_next_indicator)
            return true;
        ApplySdt();
        return false;
    });
    SdtBusy = 0;
}

void DvbTables::ApplySdt()
{
    for (const ServiceEntry& service : Sdt.services) {
        const uint16_t id = service.service_id;
        // Placeholders first: a service without a usable descriptor shows "?" and not a text left
        // from an earlier section.
        ServiceNames.Set(id, "?");
        ProviderNames.Set(id, "?");
        ServiceTypeTexts.Set(id, "?");
        if (service.descriptors_loop_length == 0 || !service.has_descriptor)
            continue;
        switch (service.descriptor_tag) {
        case 0x48:
            if (service.has_service_type)
                ServiceTypeTexts.Set(id, std::string(ServiceTypeText(service.service_type)));
            if (service.has_provider_name)
                ProviderNames.Set(id, ServiceNameText(service.provider_name_length, service.provider_name));
            if (service.has_service_name)
                ServiceNames.Set(id, ServiceNameText(service.service_name_length, service.service_name));
            break;
        case 0x4C:
            if (memo2Line_)
                memo2Line_("Timeshift Service descriptor tag $4C trouvé dans SDT mais non décodé");
            break;
        default:
            if (memo2Line_) {
                char line[64];
                std::snprintf(line, sizeof line, "Service descriptor tag pas trouvé: %x", service.descriptor_tag);
                memo2Line_(line);
            }
            break;
        }
    }
    // Each applied section closes the SDT, but only the last one ends the wish for more. After
    // section 0 of a table whose last section is 1, SdtWanted stays set, and clearing SdtComplete
    // lets another section in.
    SdtComplete = 1;
    if (Sdt.header.section_number == Sdt.header.last_section_number)
        SdtWanted = 0;
}

void DvbTables::DestroyDvbTables()
{
    for (auto& record : pmts_)
        record.reset();
    PmtDone.fill(0);
    PidKind.fill(PidKindUnknown);
    std::fill(ServicePmtPid.begin(), ServicePmtPid.end(), NoPmtPid);
    // The list keeps its length here, so ProgramCount() stays the same until ResetDvbTables clears
    // it.
    std::fill(ProgramNumbers.begin(), ProgramNumbers.end(), uint16_t(0));
}

void DvbTables::ResetDvbTables()
{
    // PatComplete, SdtComplete and SdtWanted keep their values through a reset; they are set apart
    // from it.
    DestroyDvbTables();
    patGatherer_.Clear();
    sdtGatherer_.Clear();
    PatTableSeen = false;
    ProgramNumbers.clear();
    PatProgramCount = 0;
    PmtAcceptedCount = 0;
    ServiceNames.Clear();
    ProviderNames.Clear();
    ServiceTypeTexts.Clear();
}

const PmtSection* DvbTables::AcceptedPmt(uint16_t pmtPid) const
{
    // The range check must come first, as the PID is the index. A record exists from the PID's
    // first packet, so PmtDone is what tells an accepted PMT from one still being gathered. The
    // pointer returned is valid until the records are released.
    if (pmtPid >= PidCount || !pmts_[pmtPid] || !PmtDone[pmtPid])
        return nullptr;
    return &pmts_[pmtPid]->accepted;
}

} // namespace ondrel::stream
