#pragma once
// Codec names as the programme choice uses them: the codec of an elementary stream by its stream_type,
// the items of the two codec radio groups, the colours of the programme buttons, and the decoders in
// the playback graph's filter list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::stream {

enum class EsKind { None, Video, Audio };

struct EsCodec {
    EsKind kind = EsKind::None;
    std::string_view name; // "Mpeg1", "Mpeg2", "H264", "H265", "MPA", "AAC", "AC3"; empty for none
};

// The codec of an elementary stream by its stream_type (after the descriptor rules of the analysis).
EsCodec CodecOfStreamType(uint8_t streamType);

// The end colour of a programme button: grey while it offers nothing, else by the video codec.
enum class ButtonShade { MedGray, SkyBlue, MoneyGreen, Green };
// SkyBlue for "Mpeg2", MoneyGreen for "H264", Green for any other.
ButtonShade ShadeOfVideoCodec(std::string_view videoCodec);

// The radio items: video 0 "Mpeg2", 1 "H264", 2 "H265"; audio 0 "MPA", 1 "AAC", 2 "AC3".
std::string_view VideoCodecOfItem(int item);
std::string_view AudioCodecOfItem(int item);
// The item of a codec name; none for another name.
std::optional<int> VideoItemOfCodec(std::string_view videoCodec);
std::optional<int> AudioItemOfCodec(std::string_view audioCodec);

// The video item a programme button chooses: 1 when the name begins "H264", 2 for "H265", else 0.
int VideoItemOfProgramme(std::string_view videoCodec);

// The items remembered for the first listed programme: video "Mpeg2" 0, "H264" 1, any other 2; audio
// "MPA" 0, "AAC" 1, "AC3" 2, none 0 (as the audio radio shows a programme without audio).
int ListedVideoItem(std::string_view videoCodec);
int ListedAudioItem(std::string_view audioCodec);

// The graph's filters that are not decoders.
bool IsFixedGraphFilter(std::string_view name);
// Of the graph's filter names in order, the first decoder is the audio decoder, the second the video
// decoder (either may be empty).
struct GraphDecoders {
    std::string audio;
    std::string video;
};
GraphDecoders DecodersOfFilterList(const std::vector<std::string>& names);

// The PID the demultiplexer gets for the audio: none (-1) for PID 0 and for a table PID (a programme's
// PMT, which the programme list offers as the audio of a programme without sound): no table is ever fed
// to an audio decoder.
int DemuxAudioPid(uint16_t audioPid, bool isTablePid);

} // namespace ondrel::stream
