/*
 * Makes elements, hands them to a pipeline and releases them with it; GStreamer itself is started
 * once per process.
 */
#include "check_graph.h"

#include <gst/gst.h>

#include <mutex>

namespace ondrel::ondrelcheck {

CheckGraph::~CheckGraph()
{
    // The pipeline owns what was added to it.
    if (FGraphBuilder) {
        // An element has to reach the NULL state before its last reference goes, or its resources
        // may stay held.
        gst_element_set_state(FGraphBuilder, GST_STATE_NULL);
        gst_object_unref(FGraphBuilder);
    }
}

GstElement* CheckGraph::Make(const char* factory, const char* name) { return gst_element_factory_make(factory, name); }

bool CheckGraph::Add(GstElement* element)
{
    if (!element)
        return false;
    if (FGraphBuilder && gst_bin_add(GST_BIN(FGraphBuilder), element))
        return true;
    gst_object_unref(gst_object_ref_sink(element));
    return false;
}

bool StartGstreamer(std::string& reason)
{
    static std::once_flag once;
    static bool started = false;
    static std::string why;
    std::call_once(once, [] {
        GError* error = nullptr;
        started = gst_init_check(nullptr, nullptr, &error);
        if (!started)
            why = error ? error->message : "GStreamer could not start";
        if (error)
            g_error_free(error);
    });
    // Later calls skip the lambda and get the first outcome again, so a failed start is not
    // retried.
    reason = why;
    return started;
}

} // namespace ondrel::ondrelcheck
