/*
 * Looks up in the GStreamer registry the elements that can take a stream described by caps text.
 * Both entry points parse the text and use the head of a rank-sorted list: FindDecoder copies its
 * names out, while LoadDecoding loads the plugin behind it, first for the parser and then for the
 * decoder.
 */
#include "stream/playback/decoder_lookup.h"

#include <gst/gst.h>

namespace ondrel::stream {

namespace {

// The factories of `type` that take caps, highest rank first; the caller frees the list.
GList* FactoriesFor(GstElementFactoryListType type, GstCaps* caps)
{
    GList* all = gst_element_factory_list_get_elements(type, GST_RANK_MARGINAL);
    // FALSE also accepts factories whose sink caps merely overlap the given ones. The result holds
    // its own references, so the full list can be freed.
    GList* usable = gst_element_factory_list_filter(all, caps, GST_PAD_SINK, FALSE);
    gst_plugin_feature_list_free(all);
    return g_list_sort(usable, gst_plugin_feature_rank_compare_func);
}

} // namespace

std::optional<DecoderFound> FindDecoder(const char* capsText)
{
    GstCaps* caps = gst_caps_from_string(capsText);
    if (!caps)
        return std::nullopt;
    GList* usable = FactoriesFor(GST_ELEMENT_FACTORY_TYPE_DECODER, caps);
    std::optional<DecoderFound> found;
    if (usable) {
        auto* factory = GST_ELEMENT_FACTORY(usable->data);
        const gchar* longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
        found = DecoderFound{GST_OBJECT_NAME(factory), longName ? longName : GST_OBJECT_NAME(factory)};
    }
    gst_plugin_feature_list_free(usable);
    gst_caps_unref(caps);
    return found;
}

bool LoadDecoding(const char* capsText)
{
    GstCaps* caps = gst_caps_from_string(capsText);
    if (!caps)
        return false;
    bool loaded = true;
    for (const GstElementFactoryListType type : {GST_ELEMENT_FACTORY_TYPE_PARSER, GST_ELEMENT_FACTORY_TYPE_DECODER}) {
        GList* usable = FactoriesFor(type, caps);
        // A type with no factory leaves loaded unchanged, so a missing parser is no failure.
        if (usable) {
            GstPluginFeature* feature = gst_plugin_feature_load(GST_PLUGIN_FEATURE(usable->data));
            loaded = loaded && feature;
            if (feature)
                gst_object_unref(feature);
        }
        gst_plugin_feature_list_free(usable);
    }
    gst_caps_unref(caps);
    return loaded;
}

} // namespace ondrel::stream
