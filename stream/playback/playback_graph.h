#pragma once
// The playback graph: plays the chosen programme of the received multiplex in the video panel.
//
//   usrcsrc ("Universal Source") -> PID map -> tsdemux ("MPEG-2 Demultiplexer")
//     video: decodebin -> videoconvert -> appsink ("Video Mixing Renderer", pictures to the panel)
//     audio: decodebin -> audioconvert -> audioresample -> volume -> audiopanorama (the programme's
//            own volume, audio_gain.h) -> autoaudiosink ("Default DirectSound Device"; a fakesink when
//            ONDREL_AUDIO=none)
//
// The codec pair comes from the graph name (stream/playback/graph_name.h). The unit holds one graph at
// a time, PlaybackGraph. The stream reader feeds it through the UniversalSource* wrappers while holding
// GraphLock; every release of the graph takes GraphLock too, so a graph is never released during a
// hand-over. Everything else runs on the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "hardware/event_wait.h"
#include <optional>
#include <string>
#include <vector>

#include "stream/playback/decoding_errors.h"
#include "stream/playback/video_panel.h"
#include "stream/usrc/usrc_set.h"

typedef struct _GstElement GstElement;

namespace ondrel::stream {

struct GraphRuntime;

// Serialises each hand-over to the stream source (and the reader's test of GraphRunning before it)
// with every release of PlaybackGraph.
extern std::mutex GraphLock;

class TDirectShowGraph {
public:
    explicit TDirectShowGraph(VideoPanel* owner);
    ~TDirectShowGraph();
    TDirectShowGraph(const TDirectShowGraph&) = delete;
    TDirectShowGraph& operator=(const TDirectShowGraph&) = delete;

    VideoPanel* FOwner;                                  // the video panel, or none
    int FRotEntry = -1;                                  // debug registration, -1 = none
    GstElement* FGraphBuilder = nullptr;                 // the pipeline; also runs and stops it
    usrc::IUSRCSet* FUniversalSourceInterface = nullptr; // control interface of the stream source
    GstElement* FUniversalSourceFilter = nullptr;        // the stream source element
    GstElement* FMpeg2PidMap = nullptr;                  // the PID map stage before the demultiplexer
    GstElement* FMpeg2DeMultiplexerFilter = nullptr;     // tsdemux
    GstElement* FVideoMixingRenderer = nullptr;          // the appsink that hands pictures to the panel
    GstElement* FDirectsoundAudioRendererFilter = nullptr;
    GstElement* FVideoPin = nullptr;                     // where the demultiplexer's video pad goes
    GstElement* FAudioPin = nullptr;                     // where its audio pad goes
    int FActiveAudioPid = -1;
    int FActiveVideoPid = -1;
    bool FStarted = false;                               // run on its PIDs at least once
    DecodingErrorEpisodes FErrorEpisodes;                // main thread, under GraphLock

    // State shared with the streaming threads (pictures, sizes, decoder names, counters).
    std::unique_ptr<GraphRuntime> FRuntime;
};

// The unit's one graph; written only by the operations below, under GraphLock.
extern std::unique_ptr<TDirectShowGraph> PlaybackGraph;

// Where the graph's messages go (message boxes of the main window). Called on the main thread. Without
// a sink they go to the standard error stream.
using GraphMessageSink = std::function<void(const std::string& text)>;
void SetGraphMessageSink(GraphMessageSink sink);

// Starts GStreamer once per process. pluginDir, when not empty, is the folder of the program's own
// libgstusrc.so, which the registry then prefers to any other copy (the user's plugin folder's); a plugin
// of another interface version is refused, and the line that says so goes to *refusal (to the standard
// error stream when refusal is null). False with a reason when GStreamer cannot start.
bool InitPlayback(const std::string& pluginDir, std::string* error, std::string* refusal = nullptr);

// Builds the graph for the codec pair of graphFileName into PlaybackGraph (the old graph is freed
// first). On failure errorText holds the reason, it has been shown, and there is no graph. The graph is
// built stopped: Mpeg2DemultiplexerSetNewPids runs it. Graph files cannot be loaded or saved.
bool CreateDirectShowGraph(VideoPanel* owner, bool loadFromFile, bool saveToFile, std::string& errorText,
                           bool addToRot, const std::string& graphFileName);

// Releases PlaybackGraph (and a graph a failed hand-over took out of use): taken out under GraphLock,
// stopped after it.
void FreeDirectShowGraph();

// Stops the graph a failed hand-over took out of use, if any. Main thread; the feeder asks for it when a
// hand-over answers `released`.
void FreeStoppedGraph();

// Fits the picture to the owner's client area and reports the picture size (720 x 540 while the
// size is unknown or unusable; never a zero height).
void ResizeVideo(int& width, int& height, bool windowless);

// The current picture, or none.
std::optional<VideoFrame> GetVideoSnapshot();

// Stops the graph, maps the new PIDs (negative: none) and runs it.
void Mpeg2DemultiplexerSetNewPids(int videoPid, int audioPid);

// Answers the errors the graph's decoding has reported since the last call (decoding_errors.h): restarts
// the graph on its PIDs when an episode asks for it, as a PID change does, so that pictures come again
// from the next key frame. Main thread, called often (a timer); `nowMicros` on the program's clock.
// Returns the line to log when an episode begins, else nothing.
std::optional<std::string> AnswerDecodingErrors(int64_t nowMicros);

// Name of the index-th filter of the graph, latest added first: the audio and video decoders, the
// "MPEG-2 Demultiplexer", the "Default DirectSound Device", the "Universal Source" and the
// "Video Mixing Renderer". Empty past the end or without a graph.
void GetGraphFilterName(int index, std::string& name);

// Bounded waits of the graph's owner (main thread). Each ends as soon as its event has come, or after
// `boundMicros` on the program's clock.
// No hand-over to the stream source is under way (GraphLock is free); meant for after GraphRunning was
// cleared, when no new one starts.
EventWaitResult AwaitHandOverEnd(int64_t boundMicros);
// The graph's last state change has completed as far as it can without stream data: every element is in
// the target state but the decoding bins, which get there once they have decoded something (at once
// without a graph, or for a graph never run).
EventWaitResult AwaitGraphSettled(int64_t boundMicros);
// The feeder, after it has released GraphLock following a hand-over.
void NotifyHandOverEnded();

// Result of a hand-over to the stream source.
struct SourceCallResult {
    bool ok = false;           // the call reached the stream source and it took it
    bool stopFeeding = false;  // there is no graph to feed: the caller stops its hand-overs
    bool released = false;     // this call took the graph out of use: FreeStoppedGraph stops it
    std::string message;       // to show on the main thread after GraphLock is released; may be empty
};

// Both run on the stream reader with GraphLock held. A failure takes the graph out of use and says so
// once (the graph itself is stopped later, on the main thread, by FreeStoppedGraph); until the next
// successful build the wrappers then answer stopFeeding without a message.
SourceCallResult UniversalSourceSetBuffer(int32_t size);
SourceCallResult UniversalSourceSendData(const uint8_t* data, int32_t length);

// What has gone through the graph since it was built.
struct PlaybackCounters {
    uint64_t videoFrames = 0;
    uint64_t audioBuffers = 0;
    uint64_t decodingRestarts = 0; // by AnswerDecodingErrors
    usrc::UsrcCounters source;
};
PlaybackCounters GetPlaybackCounters();

} // namespace ondrel::stream
