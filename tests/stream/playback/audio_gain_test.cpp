// The programme sound's gain stage: the setting for a pair of gains, and a built graph's stage that
// follows every change and is carried into a rebuilt graph.
#include "stream/playback/audio_gain.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

#include "stream/playback/playback_graph.h"

using namespace ondrel::stream;

namespace {

// The starting values match nothing the tests expect, so a missing graph or element fails the
// comparison instead of passing by chance.
struct Stage {
    double volume = -1;
    float panorama = -2;
};

// The stage of the graph in force, read from its elements.
Stage GraphStage()
{
    Stage stage;
    // Taken before the null test and held until the return, because the graph pointer is used
    // throughout.
    std::lock_guard lock(GraphLock);
    if (!PlaybackGraph)
        return stage;
    GstBin* bin = GST_BIN(PlaybackGraph->FGraphBuilder);
    if (GstElement* volume = gst_bin_get_by_name(bin, "Audio gain")) {
        // g_object_get writes through an untyped pointer, so each field must have its property's
        // own type: double for the volume, float for the panorama.
        g_object_get(volume, "volume", &stage.volume, nullptr);
        // gst_bin_get_by_name hands over a reference, which must be given back or the element
        // outlives its graph.
        gst_object_unref(volume);
    }
    if (GstElement* balance = gst_bin_get_by_name(bin, "Audio balance")) {
        g_object_get(balance, "panorama", &stage.panorama, nullptr);
        gst_object_unref(balance);
    }
    return stage;
}

class AudioGainGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitPlayback({}, nullptr));
        SetGraphMessageSink([](const std::string&) {});
    }
    void TearDown() override
    {
        FreeDirectShowGraph();
        // The gains outlive a graph, so they go back to full here or the next test would start
        // with this one's.
        SetPlaybackVolume(1, 1);
        SetGraphMessageSink(nullptr);
    }
    bool Build()
    {
        std::string error;
        return CreateDirectShowGraph(nullptr, false, false, error, false, "decod Mpeg2MPA.grf");
    }
};

} // namespace

TEST(AudioGain, LouderSideSetsTheVolumeAndTheBalanceTurnsTheOtherDown)
{
    struct Case {
        double left, right, volume, panorama;
    };
    // The louder side becomes the volume, and the panorama is one minus the quieter side's share
    // of it, negative when the right is quieter: 0.25/0.5 gives volume 0.5 and panorama 1 -
    // 0.25/0.5 = 0.5. Gains outside 0 to 1 count as the nearer end, so 2/-1 is the same as 1/0,
    // and 0/0 must give 0 although there is no louder side to divide by.
    const Case cases[] = {
        {1, 1, 1, 0},        {1, 0, 1, -1},         {0, 1, 1, 1},   {0.25, 0.5, 0.5, 0.5},
        {0.5, 0.25, 0.5, -0.5}, {0, 0, 0, 0},        {2, -1, 1, -1}, {0.3, 0.3, 0.3, 0},
    };
    for (const Case& c : cases) {
        const AudioGainSetting s = AudioGainFor(c.left, c.right);
        EXPECT_DOUBLE_EQ(s.volume, c.volume) << c.left << "/" << c.right;
        EXPECT_DOUBLE_EQ(s.panorama, c.panorama) << c.left << "/" << c.right;
    }
}

TEST_F(AudioGainGraph, StageFollowsEveryChangeAndARebuiltGraphTakesTheGainsInForce)
{
    ASSERT_TRUE(Build());
    Stage stage = GraphStage();
    EXPECT_DOUBLE_EQ(stage.volume, 1.0);
    EXPECT_FLOAT_EQ(stage.panorama, 0.0f);

    SetPlaybackVolume(1, 0);
    stage = GraphStage();
    EXPECT_DOUBLE_EQ(stage.volume, 1.0);
    EXPECT_FLOAT_EQ(stage.panorama, -1.0f);

    ASSERT_TRUE(Build());
    stage = GraphStage();
    EXPECT_DOUBLE_EQ(stage.volume, 1.0);
    EXPECT_FLOAT_EQ(stage.panorama, -1.0f) << "the new graph starts with the gains in force";

    SetPlaybackVolume(0.25, 0.5);
    stage = GraphStage();
    EXPECT_DOUBLE_EQ(stage.volume, 0.5);
    EXPECT_FLOAT_EQ(stage.panorama, 0.5f);
    double left = 0;
    double right = 0;
    // The gains come back as they were set, not as the volume and panorama made from them.
    PlaybackVolume(left, right);
    EXPECT_DOUBLE_EQ(left, 0.25);
    EXPECT_DOUBLE_EQ(right, 0.5);

    // Without a graph the gains are kept for the next one.
    FreeDirectShowGraph();
    SetPlaybackVolume(0, 0.75);
    ASSERT_TRUE(Build());
    stage = GraphStage();
    EXPECT_DOUBLE_EQ(stage.volume, 0.75);
    EXPECT_FLOAT_EQ(stage.panorama, 1.0f);
}
