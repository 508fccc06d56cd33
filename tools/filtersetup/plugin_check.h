#pragma once
// What GStreamer makes of the plugin: whether a file loads as a plugin that provides the element, and
// from which file the registry, scanned as every program scans it, resolves the element.
#include <string>

namespace ondrel::tools {

struct LoadCheck {
    bool ok = false;
    std::string reason; // why not
};

// Loads `path` as a GStreamer plugin and makes an element `element` from it. The loading runs in a child of
// this process (the same program, nothing executed) with a registry of its own that is neither read from
// nor written to a cache, so that a file that fails or crashes while loading leaves no trace in this process
// or in the user's registry. Call it before GStreamer is initialised in this process.
LoadCheck CheckPluginLoads(const std::string& path, const char* element);

struct Resolution {
    bool initialised = false; // GStreamer started
    std::string error;        // why it did not
    bool found = false;       // the registry knows the element
    std::string file;         // the plugin file it comes from (empty for one built into a library)
};

// Starts GStreamer in this process (reading and updating the registry as every program does) and looks
// the element up.
Resolution ResolveElement(const char* element);

} // namespace ondrel::tools
