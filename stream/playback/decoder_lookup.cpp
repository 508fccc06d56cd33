#include "stream/playback/decoder_lookup.h"

#include <gst/gst.h>

namespace ondrel::stream {

std::optional<DecoderFound> FindDecoder(const char* capsText)
{
    GstCaps* caps = gst_caps_from_string(capsText);
    if (!caps)
        return std::nullopt;
    GList* decoders = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL);
    GList* usable = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    usable = g_list_sort(usable, gst_plugin_feature_rank_compare_func);
    std::optional<DecoderFound> found;
    if (usable) {
        auto* factory = GST_ELEMENT_FACTORY(usable->data);
        const gchar* longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
        found = DecoderFound{GST_OBJECT_NAME(factory), longName ? longName : GST_OBJECT_NAME(factory)};
    }
    gst_plugin_feature_list_free(usable);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(caps);
    return found;
}

} // namespace ondrel::stream
