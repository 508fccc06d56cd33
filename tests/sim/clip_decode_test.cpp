// Two passes of the simulated carrier's clip, as the carrier sends them, decode as one programme: every
// picture of both passes comes out of an ordinary GStreamer decoding chain, in rising time order.
#include "sim/default_clip.h"
#include "sim/ts_looper.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

TEST(SimClipDecode, TwoPassesOfTheClipDecodeAsOneProgramme)
{
    const auto embedded = sim::DefaultClip();
    std::string error;
    auto looper = sim::TsLooper::create({embedded.begin(), embedded.end()}, 363'016.6, error);
    ASSERT_TRUE(looper) << error;
    // Two passes and a little of the third.
    const double seconds = 2 * looper->loopTicks() / 90000.0 + 0.5;
    std::vector<uint8_t> stream(static_cast<size_t>(seconds * 363'016.6 / 8) / 188 * 188);
    looper->read(stream.data(), stream.size());
    const auto path = std::filesystem::temp_directory_path() /
                      ("ondrel_two_passes_" + std::to_string(::getpid()) + ".ts");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                 static_cast<std::streamsize>(stream.size()));

    gst_init(nullptr, nullptr);
    GError* parseError = nullptr;
    const std::string description = "filesrc location=\"" + path.string() +
                                    "\" ! tsdemux ! h264parse ! avdec_h264 ! appsink name=out sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &parseError);
    ASSERT_TRUE(pipeline) << (parseError ? parseError->message : "no pipeline");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

    int frames = 0, backwards = 0;
    GstClockTime last = GST_CLOCK_TIME_NONE;
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND)) {
        const GstClockTime pts = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
        if (GST_CLOCK_TIME_IS_VALID(last) && GST_CLOCK_TIME_IS_VALID(pts) && pts <= last)
            ++backwards;
        last = pts;
        ++frames;
        gst_sample_unref(sample);
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    EXPECT_EQ(failure, nullptr) << "the pipeline stopped on an error";
    if (failure)
        gst_message_unref(failure);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    std::filesystem::remove(path);

    // 25 pictures a second, 6 s a pass: both passes whole (the half second after them adds a few).
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 320);
    EXPECT_EQ(backwards, 0);
}

} // namespace
} // namespace ondrel::testing
