#pragma once
// The checker's graph holder for the element search: a pipeline into which the search adds the stream
// source element and the demultiplexer, so that each is made and taken by a graph as playback would.
// The holder releases everything it holds when it goes.
#include <cstdint>
#include <string>

typedef struct _GstElement GstElement;

namespace ondrel::ondrelcheck {

class CheckGraph {
public:
    explicit CheckGraph(uintptr_t owner) : FOwner(owner) {}
    ~CheckGraph();
    CheckGraph(const CheckGraph&) = delete;
    CheckGraph& operator=(const CheckGraph&) = delete;

    // Makes an element of `factory` named `name`; nullptr when the registry has no such element.
    static GstElement* Make(const char* factory, const char* name);
    // Adds an element made by Make to the graph, which takes it over; false (the element released) when
    // there is no graph or the graph refuses it.
    bool Add(GstElement* element);

    uintptr_t FOwner = 0;              // the stream channel's handle
    GstElement* FGraphBuilder = nullptr; // the pipeline
    GstElement* FUniversalSourceFilter = nullptr;
    GstElement* FMpeg2DeMultiplexerFilter = nullptr;
};

// Starts GStreamer in this process (once); false, with the reason, when it cannot start.
bool StartGstreamer(std::string& reason);

} // namespace ondrel::ondrelcheck
