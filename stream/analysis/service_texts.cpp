/*
 * Looks up the text stored for a service and turns an SDT entry's type and raw name into readable
 * text.
 */
#include "stream/analysis/service_texts.h"

namespace ondrel::stream {

const std::string& ServiceTexts::operator[](uint16_t serviceId) const
{
    // The result is a reference, so a missing id needs a string that outlives the call; using find
    // also keeps a lookup from adding an entry.
    static const std::string empty;
    const auto found = texts_.find(serviceId);
    return found == texts_.end() ? empty : found->second;
}

std::string_view ServiceTypeText(uint8_t serviceType)
{
    switch (serviceType) {
    case 0x01: return "Digital Television Service";
    case 0x02: return "Digital radio sound Service";
    case 0x03: return "Teletext Service";
    case 0x06: return "Mosaic Service";
    case 0x0C: return "Data broadcast Service";
    case 0x11: return "MPEG-2 HD Digital Television Service";
    case 0x16: return "Advanced codec SD Digital Television Service";
    case 0x19: return "Advanced codec HD Digital Television Service";
    case 0x1F: return "HEVC Digital Television Service";
    case 0xC0: return "Download data";
    case 0xC9: return "Mosaique Service";
    default: return "unknown Service";
    }
}

std::string ServiceNameText(uint8_t length, std::string_view raw)
{
    // Tests the length field, not the bytes at hand: a non-zero length whose bytes are all dropped
    // gives an empty text instead.
    if (length == 0)
        return "not indicated";
    std::string text;
    text.reserve(raw.size());
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7F)
            text.push_back(c);
    }
    return text;
}

} // namespace ondrel::stream
