#pragma once
// Which stream source plugin a program uses. GStreamer knows a plugin by its file name, and the first folder
// it scans keeps that name: the user's plugin folder (where filtersetup copies the plugin) is scanned before
// any folder a program adds itself, so a copy put there once would be loaded whatever the program was built
// with. Here the program's own plugin, of its build or its installation, takes the name back, and a plugin
// whose interface version is not the program's is taken out of the registry before anything loads it.
#include <gst/gst.h>

#include <string>

namespace ondrel::usrc {

// File name of the plugin.
inline constexpr const char* kPluginFileName = "libgstusrc.so";

struct PluginChoice {
    std::string file;    // the file the registry gives the element from now; empty: none
    std::string refused; // the line that says which plugin was refused and what to do; empty: none was
};

// Once GStreamer has started: makes the plugin in ownFolder (when that folder holds one; empty: no folder)
// the one the registry gives the element from, then refuses the registry's plugin when its declared
// interface version is not kInterfaceVersion.
PluginChoice ChooseSourcePlugin(const std::string& ownFolder);

// The interface version the element's factory declares; empty when it declares none.
std::string DeclaredInterfaceVersion(GstElementFactory* factory);

// The element was made from a plugin of this program's interface version.
bool HasOwnInterface(GstElement* element);

} // namespace ondrel::usrc
