/*
 * Translates between stream types, codec names, radio items and button shades by plain lookups
 * that keep no state. A name's position in the two item arrays is its radio item number. The
 * functions that return a literal 0, 1 or 2 repeat that order by hand, so a reordering must change
 * both.
 */
#include "stream/programmes/codec_choice.h"

namespace ondrel::stream {

namespace {

constexpr std::array<std::string_view, 3> VideoItems = {"Mpeg2", "H264", "H265"};
constexpr std::array<std::string_view, 3> AudioItems = {"MPA", "AAC", "AC3"};

template <size_t N>
std::optional<int> ItemOf(const std::array<std::string_view, N>& items, std::string_view name)
{
    for (size_t i = 0; i < N; ++i)
        if (items[i] == name)
            return int(i);
    return std::nullopt;
}

template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& items, int item)
{
    // An item outside the array, such as -1 or 3, gives an empty name.
    return item >= 0 && size_t(item) < N ? items[size_t(item)] : std::string_view();
}

} // namespace

EsCodec CodecOfStreamType(uint8_t streamType)
{
    switch (streamType) {
    case 0x01: return {EsKind::Video, "Mpeg1"};
    case 0x02: return {EsKind::Video, "Mpeg2"};
    case 0x03:
    case 0x04: return {EsKind::Audio, "MPA"};
    case 0x0F:
    case 0x11: return {EsKind::Audio, "AAC"};
    case 0x1B: return {EsKind::Video, "H264"};
    case 0x24: return {EsKind::Video, "H265"};
    case 0x81:
    case 0x87: return {EsKind::Audio, "AC3"};
    // The kind stays None and the name empty, so callers test the kind before they use the name.
    default: return {};
    }
}

ButtonShade ShadeOfVideoCodec(std::string_view videoCodec)
{
    if (videoCodec == "Mpeg2")
        return ButtonShade::SkyBlue;
    if (videoCodec == "H264")
        return ButtonShade::MoneyGreen;
    return ButtonShade::Green;
}

std::string_view VideoCodecOfItem(int item) { return NameOf(VideoItems, item); }
std::string_view AudioCodecOfItem(int item) { return NameOf(AudioItems, item); }
std::optional<int> VideoItemOfCodec(std::string_view videoCodec) { return ItemOf(VideoItems, videoCodec); }
std::optional<int> AudioItemOfCodec(std::string_view audioCodec) { return ItemOf(AudioItems, audioCodec); }

int VideoItemOfProgramme(std::string_view videoCodec)
{
    // Only the first four characters count, and a shorter or empty name is allowed and ends at 0.
    const std::string_view head = videoCodec.substr(0, 4);
    if (head == "H264")
        return 1;
    if (head == "H265")
        return 2;
    return 0;
}

int ListedVideoItem(std::string_view videoCodec)
{
    // Whole names are compared here, so "Mpeg1" gives 2, while VideoItemOfProgramme gives 0 for
    // it.
    if (videoCodec == "Mpeg2")
        return 0;
    if (videoCodec == "H264")
        return 1;
    return 2;
}

int ListedAudioItem(std::string_view audioCodec) { return AudioItemOfCodec(audioCodec).value_or(0); }

bool IsFixedGraphFilter(std::string_view name)
{
    return name == "Default DirectSound Device" || name == "Video Mixing Renderer" || name == "MPEG-2 Demultiplexer" ||
           name == "Universal Source";
}

GraphDecoders DecodersOfFilterList(const std::vector<std::string>& names)
{
    GraphDecoders decoders;
    int found = 0;
    for (const std::string& name : names) {
        // GetGraphFilterName gives an empty name past the last filter, so an empty name ends the
        // list.
        if (name.empty())
            break;
        // Fixed filters do not advance the count: "a", "Universal Source", "b" gives audio "a" and
        // video "b".
        if (IsFixedGraphFilter(name))
            continue;
        (found == 0 ? decoders.audio : decoders.video) = name;
        if (++found == 2)
            break;
    }
    return decoders;
}

int DemuxAudioPid(uint16_t audioPid, bool isTablePid)
{
    return audioPid == 0 || isTablePid ? -1 : int(audioPid);
}

} // namespace ondrel::stream
