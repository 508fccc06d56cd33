/*
 * Works out a user's GStreamer plugin folder from two environment values, taking the first that is
 * an absolute path.
 */
#include "plugin_folder.h"

namespace ondrel::tools {

namespace {
bool absolute(const char* path) { return path && path[0] == '/'; }
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

std::optional<std::string> UserPluginFolder(const char* xdgDataHome, const char* home)
{
    std::string data;
    if (absolute(xdgDataHome))
        data = withoutTrailingSlashes(xdgDataHome);
    else if (absolute(home))
        data = withoutTrailingSlashes(home) + "/.local/share";
    else
        return std::nullopt;
    // A lone slash survives the trimming; emptied here, it gives /gstreamer-1.0/plugins without a
    // doubled slash.
    if (data == "/")
        data.clear();
    return data + "/gstreamer-1.0/plugins";
}

} // namespace ondrel::tools
