/*
 * Plays one transport stream file through a GStreamer pipeline, with a video branch ending in an
 * appsink and an audio branch ending in a sound sink. Build links what can be linked at once; the
 * outputs of the demultiplexer and the decodebins appear only while running, so runtime_ keeps the
 * entry and exit elements for the stream callbacks. Build comes first and must succeed, then Play;
 * Poll has to be called repeatedly to learn of errors and the end of the file.
 */
#include "sample_pipeline.h"

#include "stream/playback/audio_gain.h"

#include <gst/gst.h>

#include <cstdlib>
#include <cstring>

namespace ondrel::ondrelcheck {
namespace {

bool AudioDisabled()
{
    const char* audio = std::getenv("ONDREL_AUDIO");
    return audio && std::strcmp(audio, "none") == 0;
}

// Whole milliseconds, rounded down: 1,999,999 ns gives 1. An unanswered query or a negative time
// gives no value, so -1 is not mistaken for a position.
std::optional<int64_t> Milliseconds(bool known, gint64 nanoseconds)
{
    if (!known || nanoseconds < 0)
        return std::nullopt;
    return nanoseconds / GST_MSECOND;
}

} // namespace

SamplePipeline::SamplePipeline(stream::VideoPanel* panel) { runtime_.owner = panel; }

SamplePipeline::~SamplePipeline()
{
    // An element must be in the NULL state before its last reference goes. The change also stops
    // the streaming threads while runtime_, which the callbacks were given, still exists.
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
}

// The pipeline owns the added element and the returned pointer is only borrowed. On null, error
// says why.
GstElement* SamplePipeline::Add(const char* factory, const char* name, std::string& error)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element) {
        error = std::string("element \"") + factory + "\" not found";
        return nullptr;
    }
    if (!gst_bin_add(GST_BIN(pipeline_), element)) {
        gst_object_unref(gst_object_ref_sink(element));
        error = std::string("element \"") + factory + "\" could not be added";
        return nullptr;
    }
    return element;
}

// Call once per object. On false the partly built pipeline stays in pipeline_ for the destructor
// to release, and Play does not check for this, so the caller must stop there.
bool SamplePipeline::Build(const std::string& file, std::string& error)
{
    pipeline_ = gst_pipeline_new("sample graph");
    if (!pipeline_) {
        error = "pipeline could not be made";
        return false;
    }
    gst_object_ref_sink(pipeline_);
    stream::ConnectDecoderWatch(pipeline_, &runtime_);

    GstElement* source = Add("filesrc", "LAV splitter Source", error);
    GstElement* demuxer = source ? Add("tsdemux", "MPEG-2 Demultiplexer", error) : nullptr;
    if (!demuxer)
        return false;
    g_object_set(source, "location", file.c_str(), nullptr);
    if (!gst_element_link(source, demuxer)) {
        error = "filesrc could not be linked to tsdemux";
        return false;
    }

    // Each branch decodes on its own thread behind a queue; decodebin picks the decoder by caps.
    const auto branch = [&](const char* name, GstElement*& entry, GstElement*& decoding) {
        entry = Add("queue", name, error);
        decoding = entry ? Add("decodebin", nullptr, error) : nullptr;
        if (!decoding)
            return false;
        if (!gst_element_link(entry, decoding)) {
            error = std::string(name) + " queue could not be linked to decodebin";
            return false;
        }
        stream::ConnectDecodeBranch(decoding, &runtime_);
        return true;
    };
    if (!branch("Video", runtime_.videoEntry, runtime_.videoDecoding) ||
        !branch("Audio", runtime_.audioEntry, runtime_.audioDecoding))
        return false;

    GstElement* convert = Add("videoconvert", nullptr, error);
    GstElement* renderer = convert ? Add("appsink", "Video Renderer", error) : nullptr;
    if (!renderer)
        return false;
    GstCaps* caps = gst_caps_from_string(stream::PanelVideoCaps());
    // At most two frames wait and a third pushes out the oldest, so slow drawing loses frames
    // instead of blocking the pipeline. With sync on, each frame is held until its time.
    g_object_set(renderer, "caps", caps, "sync", TRUE, "max-buffers", 2u, "drop", TRUE, "emit-signals", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    // The sink keeps its own reference to the caps.
    gst_caps_unref(caps);
    if (!gst_element_link(convert, renderer)) {
        error = "videoconvert could not be linked to the video renderer";
        return false;
    }
    stream::ConnectVideoSink(renderer, &runtime_);
    runtime_.videoExit = convert;

    GstElement* audioConvert = Add("audioconvert", nullptr, error);
    GstElement* resample = audioConvert ? Add("audioresample", nullptr, error) : nullptr;
    if (!resample)
        return false;
    if (!stream::detail::AddAudioGainStage(pipeline_, gainEntry_, gainExit_)) {
        error = "volume stage (volume, audiopanorama) could not be made";
        return false;
    }
    GstElement* sound = Add(AudioDisabled() ? "fakesink" : "autoaudiosink", "Sound Renderer", error);
    if (!sound)
        return false;
    // By default fakesink ignores the clock and would consume the audio as fast as it is decoded.
    // autoaudiosink is a bin and is left as it is.
    if (!GST_IS_BIN(sound))
        g_object_set(sound, "sync", TRUE, nullptr);
    if (!gst_element_link_many(audioConvert, resample, gainEntry_, nullptr) || !gst_element_link(gainExit_, sound)) {
        error = "the sound elements could not be linked";
        return false;
    }
    stream::ConnectAudioCounter(sound, &runtime_);
    runtime_.audioExit = audioConvert;
    // Gains set before the volume stage existed were only stored; this applies them.
    SetGains(left_, right_);

    stream::ConnectDemuxer(demuxer, &runtime_);
    if (runtime_.owner) {
        const stream::VideoSize size = runtime_.owner->ClientSize();
        runtime_.SetVideoPosition({0, 0, size.width, size.height});
    }
    return true;
}

bool SamplePipeline::Play()
{
    // True means the change was accepted, possibly still in progress; later failures arrive
    // through Poll.
    return pipeline_ && gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool SamplePipeline::Playing() const
{
    if (!pipeline_)
        return false;
    GstState state = GST_STATE_NULL;
    // A zero timeout means no waiting, so right after Play the result may still be false.
    gst_element_get_state(pipeline_, &state, nullptr, 0);
    return state == GST_STATE_PLAYING;
}

std::optional<int64_t> SamplePipeline::PositionMs() const
{
    gint64 at = -1;
    const bool known = pipeline_ && gst_element_query_position(pipeline_, GST_FORMAT_TIME, &at);
    return Milliseconds(known, at);
}

std::optional<int64_t> SamplePipeline::DurationMs() const
{
    gint64 length = -1;
    const bool known = pipeline_ && gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &length);
    return Milliseconds(known, length);
}

void SamplePipeline::Restart()
{
    if (!pipeline_)
        return;
    // The flushing seek also clears an end of stream, so this works after the file has run out.
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    if (!gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0)) {
        // A graph that cannot seek starts the file again from its first byte.
        gst_element_set_state(pipeline_, GST_STATE_READY);
    }
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

void SamplePipeline::SetGains(double left, double right)
{
    left_ = left;
    right_ = right;
    if (!gainEntry_ || !gainExit_)
        return;
    const stream::AudioGainSetting setting = stream::AudioGainFor(left, right);
    g_object_set(gainEntry_, "volume", setting.volume, nullptr);
    g_object_set(gainExit_, "panorama", static_cast<gfloat>(setting.panorama), nullptr);
}

SamplePipeline::News SamplePipeline::Poll()
{
    News news;
    if (!pipeline_)
        return news;
    GstBus* bus = gst_element_get_bus(pipeline_);
    // This does not wait, and it discards messages of other types, so nothing else can rely on
    // reading them from this bus. One call drains the queue: two errors and an end of stream give
    // the first error and endOfStream true.
    while (GstMessage* message = gst_bus_pop_filtered(
               bus, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS))) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            news.endOfStream = true;
        } else if (!news.error) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            const char* element = GST_MESSAGE_SRC(message) ? GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) : "graph";
            news.error = std::string(element ? element : "graph") + ": " +
                         (error && error->message ? error->message : "error");
            if (error)
                g_error_free(error);
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return news;
}

} // namespace ondrel::ondrelcheck
