#include "stream/usrc/plugin_choice.h"

#include "stream/usrc/usrc_set.h"

#include <filesystem>

namespace ondrel::usrc {

namespace {

namespace fs = std::filesystem;

std::string FileOf(GstPlugin* plugin)
{
    const gchar* file = plugin ? gst_plugin_get_filename(plugin) : nullptr;
    return file ? file : "";
}

bool SameFile(const std::string& a, const fs::path& b)
{
    std::error_code ec;
    return !a.empty() && fs::equivalent(a, b, ec) && !ec;
}

// The plugin that gives the element; null when the registry has none. The caller unrefs it.
GstPlugin* ElementPlugin(GstRegistry* registry)
{
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, kFactoryName);
    if (!feature)
        return nullptr;
    GstPlugin* plugin = gst_plugin_feature_get_plugin(feature);
    gst_object_unref(feature);
    return plugin;
}

// Takes a plugin other than `own` out of the registry. GStreamer's scan skips a file whose name the registry
// already holds, so the element's plugin and any other entry of the same file name (one that did not load,
// for instance) go.
void RemoveOthers(GstRegistry* registry, const fs::path& own)
{
    if (GstPlugin* current = ElementPlugin(registry)) {
        if (!SameFile(FileOf(current), own))
            gst_registry_remove_plugin(registry, current);
        gst_object_unref(current);
    }
    if (GstPlugin* named = gst_registry_lookup(registry, own.c_str())) {
        if (!SameFile(FileOf(named), own))
            gst_registry_remove_plugin(registry, named);
        gst_object_unref(named);
    }
}

} // namespace

std::string DeclaredInterfaceVersion(GstElementFactory* factory)
{
    const gchar* declared = factory ? gst_element_factory_get_metadata(factory, kInterfaceVersionKey) : nullptr;
    return declared ? declared : "";
}

bool HasOwnInterface(GstElement* element)
{
    return element && DeclaredInterfaceVersion(gst_element_get_factory(element)) == std::to_string(kInterfaceVersion);
}

PluginChoice ChooseSourcePlugin(const std::string& ownFolder)
{
    GstRegistry* registry = gst_registry_get();
    std::error_code ec;
    if (!ownFolder.empty() && fs::is_regular_file(fs::path(ownFolder) / kPluginFileName, ec)) {
        RemoveOthers(registry, fs::path(ownFolder) / kPluginFileName);
        gst_registry_scan_path(registry, ownFolder.c_str());
    }

    PluginChoice choice;
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, kFactoryName);
    if (!feature)
        return choice;
    GstPlugin* plugin = gst_plugin_feature_get_plugin(feature);
    choice.file = FileOf(plugin);
    const std::string declared = DeclaredInterfaceVersion(GST_ELEMENT_FACTORY(feature));
    const std::string own = std::to_string(kInterfaceVersion);
    if (declared != own) {
        // Taken out before anything loads it: the element cannot be made from it, and the graph says so.
        const std::string which = choice.file.empty() ? std::string("(no file)") : choice.file;
        const std::string why = declared.empty() ? std::string("it declares no interface version")
                                                 : "its interface is version " + declared;
        choice.refused = "Stream source plugin " + which + " refused: " + why + ", this program's is version " + own +
                         ". Run filtersetup again to replace it, or remove the file.";
        if (plugin)
            gst_registry_remove_plugin(registry, plugin);
        choice.file.clear();
    }
    if (plugin)
        gst_object_unref(plugin);
    gst_object_unref(feature);
    return choice;
}

} // namespace ondrel::usrc
