#pragma once
// The PID map stage of the playback graph. It passes on only the packets of the chosen video, audio
// and PCR PIDs and writes its own programme association table and a one-programme map table that
// lists the two streams with the stream types of the chosen codecs. The demultiplexer after it
// therefore plays the chosen PIDs whatever the received tables say, and decodes them as the chosen
// codecs. A chosen PID that the received association table names as a programme's map table is a
// table, not a stream: it is neither passed nor listed (no decoder is ever fed table sections). Plain
// C++, no GStreamer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ondrel::stream {

inline constexpr size_t kTsPacketSize = 188;
inline constexpr int kNoPid = 0x1FFF;

// One stream of the written programme: its PID (-1: none) and how the map table describes it.
struct MappedStream {
    int pid = -1;
    uint8_t streamType = 0;
    std::vector<uint8_t> descriptors;  // ES_info descriptors, written as they are
};

class PidMap {
public:
    // At most this many bytes more come out of one Process call than went in.
    static constexpr size_t kMaxAddedBytes = 3 * kTsPacketSize;
    // The tables are written again after this many input packets.
    static constexpr uint32_t kTableInterval = 400;

    PidMap();

    // How the two streams are described in the map table (the codec pair of the graph).
    void SetStreamTypes(uint8_t videoType, std::vector<uint8_t> videoDescriptors, uint8_t audioType,
                        std::vector<uint8_t> audioDescriptors);
    // The PIDs to pass; negative: none. A PID above 0x1FFE matches no packet and is not listed.
    void MapPids(int videoPid, int audioPid);

    // Starts afresh for a new stream: forgets the received tables, the partial packet and the
    // continuity counters, and writes the tables before the next packet.
    void Reset();

    // Processes the next bytes of the stream (any split; lost sync is found again) and writes the
    // packets to pass into out, preceded by the tables when they are due. out must hold
    // length + kMaxAddedBytes bytes. Returns the number of bytes written.
    size_t Process(const uint8_t* in, size_t length, uint8_t* out);

    // The PCR PID written into the map table: the one the received map table of the chosen
    // streams names, else the video PID, else the audio PID, else kNoPid.
    int PcrPid() const { return pcrPid_; }
    int PmtPid() const { return pmtPid_; }
    int VideoPid() const { return video_.pid; }
    int AudioPid() const { return audio_.pid; }
    // Whether the chosen stream is passed and listed in the written map table.
    bool VideoListed() const { return videoListed_; }
    bool AudioListed() const { return audioListed_; }

private:
    struct SectionBuffer {
        std::vector<uint8_t> bytes;
        int lastCounter = -1;
        bool collecting = false;
    };
    struct ReceivedProgramme {
        int pmtPid = -1;
        int pcrPid = kNoPid;
        std::vector<uint16_t> streams;
        SectionBuffer section;
    };

    void ProcessPacket(const uint8_t* packet, uint8_t*& out);
    bool Passes(int pid) const;
    bool IsReceivedTablePid(int pid) const;
    bool Listable(const MappedStream& stream) const;
    void CollectSection(SectionBuffer& buffer, const uint8_t* packet, int pid);
    void HandleSection(const uint8_t* section, size_t length, int pid);
    void ApplyPat(const uint8_t* section, size_t length);
    void ApplyPmt(const uint8_t* section, size_t length, int pid);
    void UpdateProgramme();
    void WriteTables(uint8_t*& out);
    void WriteSection(int pid, uint8_t& counter, const std::vector<uint8_t>& section, uint8_t*& out);

    MappedStream video_;
    MappedStream audio_;
    bool videoListed_ = false;
    bool audioListed_ = false;
    int pcrPid_ = kNoPid;
    int pmtPid_ = 0;
    uint8_t version_ = 0;
    uint8_t patCounter_ = 0;
    uint8_t pmtCounter_ = 0;
    bool tablesDue_ = true;
    uint32_t packetsSinceTables_ = 0;

    std::array<uint8_t, kTsPacketSize> partial_{};
    size_t partialFill_ = 0;

    SectionBuffer patSection_;
    std::vector<ReceivedProgramme> received_;
};

} // namespace ondrel::stream
