#pragma once
// Shared by the files of the playback graph unit; not for its users.
#include <memory>
#include <string>

#include "stream/playback/playback_graph.h"

namespace ondrel::stream::detail {

// Shows a message through the sink set by SetGraphMessageSink. Main thread, GraphLock not held.
void ShowMessage(const std::string& text);
// A graph's state change has completed: the owner's waits test again (any thread).
void NotifyGraphStateChanged();

// Makes graph the unit's graph and lets the stream source wrappers report again.
void PublishGraph(std::unique_ptr<TDirectShowGraph> graph);

// Debug registration of a running graph: the pipeline is named "FilterGraph <address> pid <pid>" and,
// when GST_DEBUG_DUMP_DOT_DIR is set, drawn into a dot file under that name each time it is run.
bool RegisterGraphInRot(TDirectShowGraph& graph, int& registration);
void UnregisterGraphFromRot(int registration);
void DumpGraph(TDirectShowGraph& graph);

} // namespace ondrel::stream::detail
