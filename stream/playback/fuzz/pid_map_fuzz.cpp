// libFuzzer target of the PID map, which reads the received PAT and PMT sections. Input: the video PID and
// the audio PID (two bytes each, big-endian; 0xFFFF: none), one byte that chooses how the stream is split,
// then the stream. The stream goes through Process in pieces of varied sizes, with a PID change and a reset
// on the way, as the graph's element feeds it. Checks what must hold for any input: never more out than
// in plus kMaxAddedBytes, whole packets out, each starting with the sync byte, the written tables whole
// sections with a valid CRC, and only chosen PIDs listed.
#include "stream/analysis/crc32_mpeg.h"
#include "stream/playback/pid_map.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using ondrel::stream::kTsPacketSize;
using ondrel::stream::PidMap;

// Stops the run, naming the check that failed.
void Check(bool condition, unsigned line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: line %u of %s\n", line, __FILE__);
    std::abort();
}

int PidAt(const uint8_t* data)
{
    const int value = (data[0] << 8) | data[1];
    return value == 0xFFFF ? -1 : value & 0x1FFF;
}

bool ValidStreamPid(int pid) { return pid >= 0x0001 && pid <= 0x1FFE; }

// A written table packet: pointer field 0, one section with a valid CRC, stuffing after it.
void CheckTablePacket(const uint8_t* packet)
{
    Check((packet[1] & 0x40) != 0 && packet[4] == 0x00);
    const uint8_t* section = packet + 5;
    const size_t total = 3 + (((section[1] & 0x0F) << 8) | section[2]);
    Check(total <= kTsPacketSize - 5);
    Check(ondrel::stream::Crc32Mpeg(section, total) == 0);
}

void CheckOutput(const PidMap& map, const uint8_t* out, size_t written, size_t length)
{
    Check(written <= length + PidMap::kMaxAddedBytes);
    Check(written % kTsPacketSize == 0);
    for (size_t at = 0; at < written; at += kTsPacketSize) {
        const uint8_t* packet = out + at;
        Check(packet[0] == 0x47);
        // The received PAT is never passed: a PAT out is the written one, first, with the map table after it.
        const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
        if (pid == 0x0000) {
            Check(at == 0 && written >= 2 * kTsPacketSize);
            CheckTablePacket(packet);
            CheckTablePacket(packet + kTsPacketSize);
        }
    }
    Check(!map.VideoListed() || ValidStreamPid(map.VideoPid()));
    Check(!map.AudioListed() || ValidStreamPid(map.AudioPid()));
    Check(map.PcrPid() >= 0 && map.PcrPid() <= 0x1FFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int videoPid = PidAt(data);
    const int audioPid = PidAt(data + 2);
    const unsigned split = data[4];
    data += 5;
    size -= 5;

    PidMap map;
    // MPEG-2 video with a registration-like descriptor, MPEG-1 audio: descriptors are written as given.
    map.SetStreamTypes(0x02, {0x05, 0x04, 'T', 'E', 'S', 'T'}, 0x03, {});
    map.MapPids(videoPid, audioPid);

    std::vector<uint8_t> out;
    size_t at = 0;
    for (unsigned piece = 0; at < size; ++piece) {
        // Piece sizes from 1 byte to a little over 8 packets, so partial packets are carried over.
        const size_t length = std::min<size_t>(size - at, 1 + (split * 37u + piece * 211u) % 1600u);
        out.assign(length + PidMap::kMaxAddedBytes, 0);
        const size_t written = map.Process(data + at, length, out.data());
        CheckOutput(map, out.data(), written, length);
        at += length;
        if (piece == 3)
            map.MapPids(audioPid, videoPid); // the PIDs change while the stream runs
        if (piece == 7)
            map.Reset();
    }
    return 0;
}
