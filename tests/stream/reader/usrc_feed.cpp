/*
 * Plays a small GStreamer pipeline around the usrcsrc element and hands buffers to it through the
 * control pointer read from one of its properties. The constructor stores that pointer in set_
 * last, after the state change has not failed, so SetBuffer and SendData, which dereference it,
 * need Ready() to be true first.
 */
#include "stream/reader/usrc_feed.h"

#include <gst/gst.h>

#include <cstdio>

namespace ondrel::testing {

UsrcFakesinkFeed::UsrcFakesinkFeed()
{
    gst_init(nullptr, nullptr);
    GError* failure = nullptr;
    pipeline_ = gst_parse_launch("usrcsrc name=src ! fakesink sync=false async=false", &failure);
    if (failure) {
        std::fprintf(stderr, "usrcsrc ! fakesink: %s\n", failure->message);
        g_error_free(failure);
    }
    if (!pipeline_)
        return;
    // This returns a new reference, given back below; the pipeline still holds the element after
    // that.
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
    gpointer control = nullptr;
    if (source) {
        g_object_get(source, usrc::kInterfaceProperty, &control, nullptr);
        gst_object_unref(source);
    }
    if (!control || gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline_, nullptr, nullptr, 5 * GST_SECOND) == GST_STATE_CHANGE_FAILURE)
        return;
    set_ = static_cast<usrc::IUSRCSet*>(control);
}

UsrcFakesinkFeed::~UsrcFakesinkFeed()
{
    if (!pipeline_)
        return;
    // GStreamer wants an element in the NULL state before its last reference goes.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
}

stream::SourceCallResult UsrcFakesinkFeed::SetBuffer(int32_t size)
{
    stream::SourceCallResult result;
    result.ok = set_->SetBuffer(size);
    return result;
}

stream::SourceCallResult UsrcFakesinkFeed::SendData(const uint8_t* data, int32_t length)
{
    ++handOvers;
    stream::SourceCallResult result;
    result.ok = set_->SendData(data, length);
    return result;
}

} // namespace ondrel::testing
