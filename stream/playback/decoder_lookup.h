#pragma once
// Which decoder the registry offers for a stream: the one it ranks highest for the stream's caps, as
// decodebin would choose it.
#include <optional>
#include <string>

namespace ondrel::stream {

struct DecoderFound {
    std::string factory;  // the element factory's name ("avdec_h264")
    std::string longName; // its long name ("libav H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 decoder")
};

// Nothing when no decoder takes the caps (or the caps cannot be read). GStreamer must be initialised.
std::optional<DecoderFound> FindDecoder(const char* capsText);

// Loads the plugins of the parser and the decoder that decodebin will choose for the caps, so that the
// stream's first bytes do not wait for them to load (the libav plugin takes several hundred
// milliseconds). False when the caps cannot be read or a plugin does not load.
bool LoadDecoding(const char* capsText);

} // namespace ondrel::stream
