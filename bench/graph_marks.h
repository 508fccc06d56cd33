#pragma once
// Marks along the playback graph for the benchmarks, on the monotonic clock (microseconds, as
// g_get_monotonic_time gives them): when the stream source pushed its first bytes, when the demultiplexer
// handed on the stream's first decodable picture (a video PES with an MPEG-2 sequence header, an H.264
// SPS or an H.265 VPS), when the first decoded picture came out of the decoder. Also where that picture
// began in what the source pushed (a byte offset), so that the stream's own wait for it can be told from
// the graph's.
#include <gst/gst.h>

#include <atomic>
#include <cstdint>

#include "stream/playback/graph_runtime.h"
#include "stream/playback/playback_graph.h"

namespace ondrel::bench {

struct GraphMarks {
    std::atomic<int64_t> sourceFirst{0};  // first buffer out of the stream source
    std::atomic<int64_t> keyStart{0};     // the buffer holding the decodable picture's start
    std::atomic<int64_t> demuxKey{0};     // the decodable picture out of the demultiplexer
    std::atomic<int64_t> decodedFirst{0}; // first decoded picture
    std::atomic<uint64_t> keyStartOffset{0};

    // Whether the bytes hold the start of a decodable picture's headers: an MPEG-2 sequence header, an
    // H.264 SPS (forbidden bit clear, type 7) or an H.265 VPS (type 32, layer 0, temporal id 1).
    static bool HoldsKey(const uint8_t* p, size_t n)
    {
        for (size_t i = 0; i + 4 < n; ++i) {
            if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1)
                continue;
            const uint8_t b = p[i + 3];
            if (b == 0xB3 || (b & 0x9F) == 0x07 || (b == 0x40 && p[i + 4] == 0x01))
                return true;
        }
        return false;
    }

private:
    // The source's streaming thread only.
    uint64_t pushed_ = 0;
    int videoPid_ = -1;      // PID of the video PES being looked into
    int packetsLeft_ = 0;    // of its first packets, those still to look into
    uint64_t pesOffset_ = 0; // where it began

    static void Note(std::atomic<int64_t>& mark)
    {
        int64_t none = 0;
        mark.compare_exchange_strong(none, g_get_monotonic_time());
    }

    // Looks into the first packets of each video PES (headers may follow a long SEI) for a decodable
    // picture.
    void ScanPackets(const uint8_t* data, size_t size)
    {
        for (size_t at = 0; at + 188 <= size && !keyStart.load(); at += 188) {
            const uint8_t* packet = data + at;
            if (packet[0] != 0x47 || !(packet[3] & 0x10))
                continue;
            const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
            size_t payload = 4;
            if (packet[3] & 0x20)
                payload += 1 + packet[4];
            if (payload >= 188)
                continue;
            const uint8_t* bytes = packet + payload;
            size_t length = 188 - payload;
            if (packet[1] & 0x40) {
                if (length < 9 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || (bytes[3] & 0xF0) != 0xE0)
                    continue;
                const size_t header = 9 + bytes[8];
                if (header >= length)
                    continue;
                bytes += header;
                length -= header;
                videoPid_ = pid;
                packetsLeft_ = 8;
                pesOffset_ = pushed_ + at;
            } else if (pid != videoPid_ || packetsLeft_ == 0) {
                continue;
            }
            --packetsLeft_;
            if (HoldsKey(bytes, length)) {
                keyStartOffset = pesOffset_;
                Note(keyStart);
            }
        }
    }

    static GstPadProbeReturn OnSource(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto& marks = *static_cast<GraphMarks*>(data);
        Note(marks.sourceFirst);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            marks.ScanPackets(map.data, map.size);
            marks.pushed_ += map.size;
            gst_buffer_unmap(buffer, &map);
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn OnDemux(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto& marks = *static_cast<GraphMarks*>(data);
        if (marks.demuxKey.load())
            return GST_PAD_PROBE_OK;
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            if (HoldsKey(map.data, map.size))
                Note(marks.demuxKey);
            gst_buffer_unmap(buffer, &map);
        }
        return GST_PAD_PROBE_OK;
    }

    static GstPadProbeReturn OnMark(GstPad*, GstPadProbeInfo*, gpointer mark)
    {
        Note(*static_cast<std::atomic<int64_t>*>(mark));
        return GST_PAD_PROBE_OK;
    }

    static void Probe(GstElement* element, const char* padName, GstPadProbeCallback callback, gpointer data)
    {
        if (!element)
            return;
        GstPad* pad = gst_element_get_static_pad(element, padName);
        if (!pad)
            return;
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, callback, data, nullptr);
        gst_object_unref(pad);
    }

public:
    // Main thread, right after the graph was built (before it takes bytes). The marks must outlive the
    // graph.
    void Attach(stream::TDirectShowGraph& graph)
    {
        Probe(graph.FUniversalSourceFilter, "src", OnSource, this);
        Probe(graph.FVideoPin, "sink", OnDemux, this);
        Probe(graph.FRuntime->videoExit, "sink", OnMark, &decodedFirst);
    }
};

} // namespace ondrel::bench
