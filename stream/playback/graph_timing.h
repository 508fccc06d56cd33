#pragma once
// Presentation timing of the playback graph: the latency every sink waits by, and the guard that keeps a
// bogus timestamp from stalling a sink.
//
// Latency: the graph is live, so each sink shows a buffer at its running time plus the graph's latency.
// That latency is configured before the graph runs, from the demultiplexer's own latency and an
// allowance for the decoders' reordering, and is raised (never lowered) when an element announces more.
// Without it the first picture would be shown at once, and the next ones only after the whole latency
// had passed: the first picture would freeze for about a second.
//
// Timestamps: an undetected transmission error in a PES header can date a picture or a sound buffer
// seconds or hours away from the others. A sink would wait for that time and hold its whole branch,
// and with it the demultiplexer and the stream source, up. Each sink's input is therefore watched: a
// buffer due too far from now moves its branch's timeline (SinkTimeline); the first buffer whose own
// timestamp is sensible again moves it back.
#include <gst/gst.h>

#include <cstdint>

#include "stream/playback/sink_timeline.h"

namespace ondrel::stream {

// Allowance in the configured latency for the decoders' reordering (three pictures at 25 a second) and
// the sinks' processing deadline.
inline constexpr GstClockTime kDecodeLatencyAllowance = 140 * GST_MSECOND;

// Configures the graph's latency before it runs (the demultiplexer's latency plus the decoder allowance)
// and makes every later latency announcement raise it when needed. Every message of the graph's bus is
// dropped after that: nobody pops this bus.
void SetUpGraphLatency(GstElement* pipeline, GstElement* demuxer);

// Watches the buffers that reach `sink` (an element of `pipeline`) and moves their timestamps when they
// would be due too far from now.
void GuardSinkTimestamps(GstElement* pipeline, GstElement* sink);

} // namespace ondrel::stream
