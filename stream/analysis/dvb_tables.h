#pragma once
// The tables that the analysis of a received multiplex builds from its PAT, PMT and SDT sections, and
// the packet dispatch that feeds them. Main thread only. The tables only grow until the next reset: a
// finished PAT, SDT or PMT stops further decoding of that table, so a new pass over the same packets
// decodes only what is still missing.
#include "stream/analysis/psi_sections.h"
#include "stream/analysis/section_gatherer.h"
#include "stream/analysis/service_texts.h"
#include "stream/analysis/ts_packet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::stream {

inline constexpr int PidCount = 8192;

// What the tables know about a PID.
enum PidKindValue : uint8_t {
    PidKindPmt = 2,          // a PMT PID of the accepted PAT
    PidKindPcr = 4,          // the PCR PID of an accepted PMT
    PidKindUnknown = 5,      // nothing known (after a reset)
    PidKindElementary = 0xFF // an elementary stream of an accepted PMT
};

// "ServicePmtPid" of a programme without an accepted PMT.
inline constexpr uint16_t NoPmtPid = 8191;

class DvbTables {
public:
    // `memo2Line` receives the analysis' notes for the stream log (may be empty).
    explicit DvbTables(std::function<void(const std::string&)> memo2Line = {});

    // Decodes one 188-byte packet and hands its payload to the parser of its table.
    void DispatchTsPacket(const uint8_t* packet);
    // Dispatches every packet of `blockCount` consecutive captured blocks (1316 bytes, seven packets).
    void DispatchBlocks(const uint8_t* blocks, int blockCount);

    // Gather the payload of `packet` into the table's section and decode each section completed.
    void ParsePatSection(const TsPacketInfo& packet);
    void ParsePmtSection(const TsPacketInfo& packet);
    void ParseSdtSection(const TsPacketInfo& packet);

    // Releases the PMT records and clears the PID, PMT and programme tables.
    void DestroyDvbTables();
    // DestroyDvbTables, then empties the PAT and SDT gathering, the counts and the service texts.
    void ResetDvbTables();

    // The accepted PMT of a PMT PID, or nullptr.
    const PmtSection* AcceptedPmt(uint16_t pmtPid) const;
    // The number of distinct programmes of accepted PMTs (entries of ProgramNumbers).
    uint16_t ProgramCount() const { return uint16_t(ProgramNumbers.size()); }

    // The record that each dispatched packet is decoded into.
    TsPacketInfo Packet;

    std::array<uint8_t, PidCount> PidKind;
    std::array<uint8_t, PidCount> PmtDone{};

    // The last decoded PAT section and the PAT's state.
    PatSection Pat;
    bool PatTableSeen = false;
    uint8_t PatComplete = 0;
    uint8_t PatProgramCount = 0; // entries with a non-zero program_number in the accepted PAT

    uint16_t PmtAcceptedCount = 0; // wraps after 65535
    uint8_t PmtBusy = 0;

    // The last decoded SDT section and the SDT's state.
    SdtSection Sdt;
    uint8_t SdtComplete = 0;
    uint8_t SdtWanted = 0;
    uint8_t SdtBusy = 0;

    ServiceTexts ServiceNames;
    ServiceTexts ProviderNames;
    ServiceTexts ServiceTypeTexts;

    // PMT PID per programme number; NoPmtPid for none.
    std::vector<uint16_t> ServicePmtPid;
    // Programme numbers of accepted PMTs in order of first acceptance.
    std::vector<uint16_t> ProgramNumbers;
    // PMT PID of the last programme of the accepted PAT (the programme list updates it too).
    uint16_t LastPmtPid = 0;

private:
    // A PMT PID's gathering and its last accepted section; made at the PID's first packet.
    struct PmtRecord {
        SectionGatherer gatherer;
        PmtSection accepted;
        PmtRecord() { accepted.header.version_number = 0xFF; }
    };

    void AcceptPat();
    void AcceptPmt(uint16_t pmtPid, PmtRecord& record, PmtSection&& pmt);
    void ApplySdt();

    std::function<void(const std::string&)> memo2Line_;
    SectionGatherer patGatherer_;
    SectionGatherer sdtGatherer_;
    std::array<std::unique_ptr<PmtRecord>, PidCount> pmts_;
};

} // namespace ondrel::stream
