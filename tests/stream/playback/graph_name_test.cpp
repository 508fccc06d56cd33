/*
 * Checks how codec names become a graph name and are read back from it, what stream description
 * each codec has, and which video size is reported when the native one is missing or unusable. The
 * tests share no state: they call free functions and compare the results. The form of the name,
 * "decod " followed by video, audio and ".grf", is what ties the writing and reading tests
 * together.
 */
#include "stream/playback/graph_name.h"
#include "stream/playback/video_fit.h"

#include <gtest/gtest.h>

using namespace ondrel::stream;

TEST(GraphName, IsMadeOfTheCodecNames)
{
    EXPECT_EQ(MakeGraphName("Mpeg2", "MPA"), "decod Mpeg2MPA.grf");
    EXPECT_EQ(MakeGraphName("H264", "AAC"), "decod H264AAC.grf");
}

TEST(GraphName, CodecsAreReadBackRegardlessOfCase)
{
    struct Case {
        const char* name;
        VideoCodec video;
        AudioCodec audio;
    };
    // Each half is read by itself: the unknown H266 gives None for the video and still leaves Aac
    // for the audio, and MP3 does the reverse. Names cut short give None for what is missing and
    // are no error.
    const Case cases[] = {
        {"decod Mpeg2MPA.grf", VideoCodec::Mpeg2, AudioCodec::Mpa},
        {"decod mpeg2mpa.grf", VideoCodec::Mpeg2, AudioCodec::Mpa},
        {"decod H264AAC.grf", VideoCodec::H264, AudioCodec::Aac},
        {"decod h265ac3.GRF", VideoCodec::H265, AudioCodec::Ac3},
        {"decod H265MPA.grf", VideoCodec::H265, AudioCodec::Mpa},
        {"decod H266AAC.grf", VideoCodec::None, AudioCodec::Aac},
        {"decod H264MP3.grf", VideoCodec::H264, AudioCodec::None},
        {"decod MPA.grf", VideoCodec::None, AudioCodec::Mpa},      // empty video name
        {"decod Mpeg2", VideoCodec::Mpeg2, AudioCodec::None},
        {"decod ", VideoCodec::None, AudioCodec::None},
        {"", VideoCodec::None, AudioCodec::None},
    };
    for (const Case& c : cases) {
        const GraphCodecs codecs = ParseGraphName(c.name);
        EXPECT_EQ(codecs.video, c.video) << c.name;
        EXPECT_EQ(codecs.audio, c.audio) << c.name;
    }
}

TEST(GraphName, EveryCodecHasAStreamTypeAndAPinText)
{
    for (VideoCodec codec : {VideoCodec::Mpeg2, VideoCodec::H264, VideoCodec::H265}) {
        const CodecStream stream = VideoCodecStream(codec);
        EXPECT_NE(stream.streamType, 0);
        EXPECT_GT(stream.formatWidth, 0);
        // Only the shared part of the text is looked for, since the wording around it may differ
        // between codecs; two full texts are compared below.
        EXPECT_NE(std::string(stream.pinError).find("video output pin"), std::string::npos);
    }
    for (AudioCodec codec : {AudioCodec::Mpa, AudioCodec::Aac, AudioCodec::Ac3}) {
        const CodecStream stream = AudioCodecStream(codec);
        EXPECT_NE(stream.streamType, 0);
        EXPECT_NE(std::string(stream.pinError).find("audio output pin"), std::string::npos);
    }
    EXPECT_STREQ(VideoCodecStream(VideoCodec::H265).pinError,
                 "Could not create the H265 video output pin for the MPEG-2 Demultiplexer.");
    EXPECT_STREQ(AudioCodecStream(AudioCodec::Mpa).pinError,
                 "Could not create the audio output pin for the MPEG-2 Demultiplexer.");
}

TEST(ReportedVideoSize, UnknownOrUnusableSizesGive720By540)
{
    struct Case {
        std::optional<VideoSize> native;
        int width;
        int height;
    };
    // Positive sides are not enough: 21x16 is turned down as well as zero and negative ones. Both
    // sides are then replaced, so the 640 of 640x0 is not kept.
    const Case cases[] = {
        {std::nullopt, 720, 540},
        {VideoSize{320, 240}, 320, 240},
        {VideoSize{1920, 1080}, 1920, 1080},
        {VideoSize{21, 16}, 720, 540},
        {VideoSize{640, 0}, 720, 540},
        {VideoSize{0, 480}, 720, 540},
        {VideoSize{-4, 480}, 720, 540},
    };
    for (const Case& c : cases) {
        const VideoSize size = ReportedVideoSize(c.native);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_GT(size.height, 0);
    }
}
