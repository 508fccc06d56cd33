#pragma once
// The first picture of a stream at once. A live graph shows each picture at its time plus the graph's
// latency; a broadcast stream dates its pictures well after they arrive (the decoder buffer's delay), so
// the panel would stay empty for most of a second after the first picture was decoded. The first picture
// after each stream start therefore goes to the panel as it reaches the video sink, and again, counted,
// when it is due; the pictures after it keep their times.
#include <gst/gst.h>

#include "stream/playback/graph_runtime.h"

namespace ondrel::stream {

// Watches the input of `appsink` (the graph's video sink, fed in the panel's format) for the first
// picture of each stream. The runtime must outlive the pipeline's streaming.
void ShowFirstPictureAtOnce(GstElement* appsink, GraphRuntime* runtime);

// Keeps the stream source from ending the stream when it stops, until the first picture since the graph
// started has reached the video sink. Until then the video parser has found no frame (the stream began
// between two key frames): an end would make it report that none was found, and the decoding bin, which
// has not yet set up its decoder's output, gives up for good, so that no picture comes after the stream
// resumes. Nothing held back is lost by not draining: no picture is waiting to be shown.
void HoldDrainUntilFirstPicture(GstElement* source, GraphRuntime* runtime);

} // namespace ondrel::stream
