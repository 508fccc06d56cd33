#pragma once
// Presentation timing of the playback graph: the latency every sink waits by, and the guard that keeps a
// bogus timestamp from stalling a sink.
//
// Latency: the graph is live, so each sink shows a buffer at its running time plus the graph's latency.
// That latency is configured before the graph runs, from the demultiplexer's own latency and an
// allowance for the decoders' reordering, and is raised (never lowered) when an element announces more.
// The first picture of a stream is shown as soon as it is decoded, before its time (ShowFirstPictureAtOnce):
// it then stays until the next one is due.
//
// Timestamps: an undetected transmission error in a PES header can date a picture or a sound buffer
// seconds or hours away from the others. A sink would wait for that time and hold its whole branch,
// and with it the demultiplexer and the stream source, up. Each sink's input is therefore watched: a
// buffer due too far from now moves its branch's timeline (SinkTimeline); the first buffer whose own
// timestamp is sensible again moves it back.
#include <gst/gst.h>

#include <cstdint>

#include "stream/playback/graph_runtime.h"
#include "stream/playback/sink_timeline.h"

namespace ondrel::stream {

// What the demultiplexer needs: it hands a picture on once the next one begins, one picture period (at
// 25 a second) later. Its own default is meant for jittery network sources, not a stream read off a
// local device.
inline constexpr int kDemuxerLatencyMs = 40;

// Allowance in the configured latency for the decoders' reordering (three pictures at 25 a second) and
// the sinks' processing deadline.
inline constexpr GstClockTime kDecodeLatencyAllowance = 140 * GST_MSECOND;

// Configures the graph's latency before it runs (the demultiplexer's latency, set to what it needs, plus
// the decoder allowance)
// and makes every later latency announcement raise it when needed. The graph's bus is handled as its
// messages are posted: errors of the decoding go to the runtime (GraphRuntime::NoteError), which the
// main thread answers; every message is then dropped, since nobody pops this bus. The runtime must
// outlive the pipeline's streaming.
void SetUpGraphLatency(GstElement* pipeline, GstElement* demuxer, GraphRuntime* runtime);

// Watches the buffers that reach `sink` (an element of `pipeline`) and moves their timestamps when they
// would be due too far from now.
void GuardSinkTimestamps(GstElement* pipeline, GstElement* sink);

} // namespace ondrel::stream
