#pragma once
// The codec pair of a playback graph travels in its file name, "decod " + video + audio + ".grf"
// (for example "decod Mpeg2MPA.grf", "decod H264AAC.grf"). This file reads it back and holds what
// the graph needs to know of each codec.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::stream {

enum class VideoCodec { None, Mpeg2, H264, H265 };
enum class AudioCodec { None, Mpa, Aac, Ac3 };

struct GraphCodecs {
    VideoCodec video = VideoCodec::None;
    AudioCodec audio = AudioCodec::None;
};

// "decod " + video + audio + ".grf".
std::string MakeGraphName(std::string_view videoCodecName, std::string_view audioCodecName);

// Compared after upper-casing: the video by characters 7 to 11 ("MPEG2") or 7 to 10 ("H264",
// "H265"), the audio by the three characters before the last four ("MPA", "AAC", "AC3"). Anything
// else gives None.
GraphCodecs ParseGraphName(std::string_view name);

// How a codec's stream is described in the programme map table and what the demultiplexer makes of
// it.
struct CodecStream {
    uint8_t streamType = 0;
    std::vector<uint8_t> descriptors;
    const char* caps = "";          // caps of the demultiplexer's pad for this stream
    const char* pinError = "";      // text when the output pin cannot be made
    int formatWidth = 0;            // picture size announced before the first picture (video only)
    int formatHeight = 0;
};

CodecStream VideoCodecStream(VideoCodec codec);
CodecStream AudioCodecStream(AudioCodec codec);

} // namespace ondrel::stream
