#pragma once
// Where a user's own GStreamer plugins go, and the names filtersetup works with.
#include <optional>
#include <string>

namespace ondrel::tools {

// The plugin file, as the build puts it beside filtersetup and as it is installed.
inline constexpr const char* kPluginFileName = "libgstusrc.so";
// The element the plugin provides.
inline constexpr const char* kElementName = "usrcsrc";

// $XDG_DATA_HOME/gstreamer-1.0/plugins, or $HOME/.local/share/gstreamer-1.0/plugins when XDG_DATA_HOME is
// unset, empty or not an absolute path (the base directory rules ignore a relative one). Nothing when HOME
// is not an absolute path either. The arguments are the environment's values, nullptr when unset.
std::optional<std::string> UserPluginFolder(const char* xdgDataHome, const char* home);

} // namespace ondrel::tools
