#pragma once
// The playback of one sample transport-stream file: file source, demultiplexer, a decoder chosen by
// decodebin for each of the video and the audio stream, the pictures into a video panel and the sound,
// through the program's own volume stage, into the sound output (a fakesink with ONDREL_AUDIO=none).
// Everything here runs on the main thread but the graph's own streaming; nothing waits for the graph.
#include "stream/playback/graph_runtime.h"
#include "stream/playback/video_panel.h"

#include <cstdint>
#include <optional>
#include <string>

typedef struct _GstElement GstElement;

namespace ondrel::ondrelcheck {

class SamplePipeline {
public:
    explicit SamplePipeline(stream::VideoPanel* panel);
    ~SamplePipeline();
    SamplePipeline(const SamplePipeline&) = delete;
    SamplePipeline& operator=(const SamplePipeline&) = delete;

    // Makes and links the elements for `file`; false with the element that could not be made or linked.
    bool Build(const std::string& file, std::string& error);
    // Asks the graph to play; false when it refuses at once.
    bool Play();
    // The graph has reached the playing state (asked without waiting).
    bool Playing() const;
    uint64_t VideoFrames() const { return runtime_.videoFrames.load(std::memory_order_relaxed); }
    uint64_t AudioBuffers() const { return runtime_.audioBuffers.load(std::memory_order_relaxed); }
    std::optional<int64_t> PositionMs() const;
    std::optional<int64_t> DurationMs() const;
    // Back to the start: pause, seek to 0, play again.
    void Restart();
    // The program's volume for the sound (gains 0…1).
    void SetGains(double left, double right);

    // What the graph reported since the last call.
    struct News {
        std::optional<std::string> error; // "<element>: <message>"
        bool endOfStream = false;
    };
    News Poll();

private:
    GstElement* Add(const char* factory, const char* name, std::string& error);

    // Destroyed after the pipeline has stopped: the pipeline's callbacks use it.
    stream::GraphRuntime runtime_;
    GstElement* pipeline_ = nullptr;
    GstElement* gainEntry_ = nullptr;
    GstElement* gainExit_ = nullptr;
    double left_ = 1.0;
    double right_ = 1.0;
};

} // namespace ondrel::ondrelcheck
