/*
 * Turns a pair of codec names into a graph name and back, and gives the stream data for each
 * codec. ParseGraphName finds the codecs by position alone: video from the seventh character,
 * audio just before a four-character ending. The graph build then uses the two CodecStream tables
 * for PID map entries, decoder lookup, error texts and starting picture size.
 */
#include "stream/playback/graph_name.h"

#include <cctype>

namespace ondrel::stream {
namespace {

std::string UpperAscii(std::string_view text)
{
    // toupper is undefined for negative values, hence the cast through unsigned char.
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Characters first..last (1-based, inclusive) of text, or empty when it is shorter.
std::string_view Characters(std::string_view text, size_t first, size_t last)
{
    if (text.size() < last)
        return {};
    return text.substr(first - 1, last - first + 1);
}

} // namespace

std::string MakeGraphName(std::string_view videoCodecName, std::string_view audioCodecName)
{
    // This prefix is six characters long, which puts the video codec at character 7, where
    // ParseGraphName looks. H264 and AAC give "decod H264AAC.grf".
    std::string name = "decod ";
    name += videoCodecName;
    name += audioCodecName;
    name += ".grf";
    return name;
}

GraphCodecs ParseGraphName(std::string_view name)
{
    const std::string upper = UpperAscii(name);
    GraphCodecs codecs;
    // Positions count from the start of the name, so a directory in front would hide the codec.
    // The prefix itself is not checked.
    if (Characters(upper, 7, 11) == "MPEG2")
        codecs.video = VideoCodec::Mpeg2;
    else if (Characters(upper, 7, 10) == "H264")
        codecs.video = VideoCodec::H264;
    else if (Characters(upper, 7, 10) == "H265")
        codecs.video = VideoCodec::H265;

    // The guard keeps the unsigned subtraction from wrapping. "decod H264AAC.grf" has 17
    // characters, so the three from offset 10 are read: "AAC".
    if (upper.size() >= 7) {
        const std::string_view audio = std::string_view(upper).substr(upper.size() - 7, 3);
        if (audio == "MPA")
            codecs.audio = AudioCodec::Mpa;
        else if (audio == "AAC")
            codecs.audio = AudioCodec::Aac;
        else if (audio == "AC3")
            codecs.audio = AudioCodec::Ac3;
    }
    return codecs;
}

CodecStream VideoCodecStream(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::Mpeg2:
        return {0x02, {}, "video/mpeg, mpegversion=(int)2, systemstream=(boolean)false",
                "Could not create the Mpeg2 video output pin for the MPEG-2 Demultiplexer.", 16, 16};
    case VideoCodec::H264:
        return {0x1B, {}, "video/x-h264, stream-format=(string)byte-stream",
                "Could not create the H264 video output pin for the MPEG-2 Demultiplexer.", 16, 16};
    case VideoCodec::H265:
        return {0x24, {}, "video/x-h265, stream-format=(string)byte-stream",
                "Could not create the H265 video output pin for the MPEG-2 Demultiplexer.", 720, 576};
    // None, like a value outside the enum, gives a default CodecStream.
    case VideoCodec::None:
        break;
    }
    return {};
}

// The audio entries name no picture size, so those members keep their defaults.
CodecStream AudioCodecStream(AudioCodec codec)
{
    switch (codec) {
    case AudioCodec::Mpa:
        return {0x03, {}, "audio/mpeg, mpegversion=(int)1, layer=(int)2",
                "Could not create the audio output pin for the MPEG-2 Demultiplexer."};
    case AudioCodec::Aac:
        return {0x0F, {}, "audio/mpeg, mpegversion=(int)2, stream-format=(string)adts",
                "Could not create the AAC audio output pin for the MPEG-2 Demultiplexer."};
    case AudioCodec::Ac3:
        // DVB carries AC-3 as private PES data marked by an AC-3 descriptor.
        return {0x06, {0x6A, 0x01, 0x00}, "audio/x-ac3",
                "Could not create the AC3 audio output pin for the MPEG-2 Demultiplexer."};
    case AudioCodec::None:
        break;
    }
    return {};
}

} // namespace ondrel::stream
