#pragma once
// The part of a playback graph that its streaming threads share with the main thread: the current
// picture and its size, where pictures go in the panel, the decoders chosen, the counters; and the
// GStreamer callbacks that fill them.
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "stream/playback/video_panel.h"

namespace ondrel::stream {

struct GraphRuntime {
    VideoPanel* owner = nullptr;

    // Where the demultiplexer's pads go; set at build, read by its pad-added callback.
    GstElement* videoEntry = nullptr;   // first element of the video branch
    GstElement* audioEntry = nullptr;   // first element of the audio branch
    GstElement* videoDecoding = nullptr;  // the decodebin of each branch
    GstElement* audioDecoding = nullptr;
    GstElement* videoExit = nullptr;    // first element after the video decodebin
    GstElement* audioExit = nullptr;    // first element after the audio decodebin

    std::mutex mutex;                  // guards everything below but the counters
    GstSample* lastSample = nullptr;   // the current picture
    VideoSize nativeSize;              // size of the current picture; 0 x 0 before the first
    VideoSize formatSize;              // size the video format announces before the first picture
    std::optional<VideoRect> destination;
    std::string videoDecoder;
    std::string audioDecoder;

    std::atomic<uint64_t> videoFrames{0};
    std::atomic<uint64_t> audioBuffers{0};
    // A decoded picture has reached the video sink since the graph was last started (set by the sink's
    // streaming thread, cleared by the main thread while the graph is stopped).
    std::atomic<bool> pictureSinceStart{false};

    // The first error of the decoding branches not yet taken by the main thread ("element: message"), and
    // the restarts that answered such errors (main thread, under GraphLock).
    bool decodingErrorPending = false; // under mutex
    std::string decodingError;         // under mutex
    uint64_t decodingRestarts = 0;

    GraphRuntime() = default;
    ~GraphRuntime();
    GraphRuntime(const GraphRuntime&) = delete;
    GraphRuntime& operator=(const GraphRuntime&) = delete;

    // Size of the picture: of the current one, else what the format announces. False when unknown.
    bool NativeVideoSize(VideoSize& size);
    void SetVideoPosition(const VideoRect& destination);
    std::optional<VideoFrame> CurrentImage();

    // An error message of the graph (its bus, any thread): kept when it comes from a decoding branch.
    void NoteError(GstMessage* message);
    // The error kept since the last call, if any (main thread).
    std::optional<std::string> TakeDecodingError();
};

// Connects the callbacks of the graph's elements to the runtime (which must outlive the pipeline's
// streaming).
void ConnectDemuxer(GstElement* demuxer, GraphRuntime* runtime);
void ConnectDecodeBranch(GstElement* decodebin, GraphRuntime* runtime);
void ConnectVideoSink(GstElement* appsink, GraphRuntime* runtime);
void ConnectAudioCounter(GstElement* audioSink, GraphRuntime* runtime);
void ConnectDecoderWatch(GstElement* pipeline, GraphRuntime* runtime);

// The caps of host-order 0xffRRGGBB pictures, as the panel paints them.
const char* PanelVideoCaps();

} // namespace ondrel::stream
