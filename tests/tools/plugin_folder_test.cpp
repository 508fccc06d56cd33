// The user's plugin folder from XDG_DATA_HOME and HOME.
#include "tools/filtersetup/plugin_folder.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* xdgDataHome;
    const char* home;
    const char* folder; // nullptr: none
};

TEST(UserPluginFolder, FromTheEnvironment)
{
    const Case cases[] = {
        {"/data", "/home/u", "/data/gstreamer-1.0/plugins"},
        {"/data/", "/home/u", "/data/gstreamer-1.0/plugins"},
        {nullptr, "/home/u", "/home/u/.local/share/gstreamer-1.0/plugins"},
        {"", "/home/u/", "/home/u/.local/share/gstreamer-1.0/plugins"},
        {"relative/data", "/home/u", "/home/u/.local/share/gstreamer-1.0/plugins"}, // a relative one is ignored
        {"/", "/home/u", "/gstreamer-1.0/plugins"},
        {"/data", nullptr, "/data/gstreamer-1.0/plugins"},
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
        {"relative", "also/relative", nullptr},
    };
    for (const Case& c : cases) {
        const auto folder = ondrel::tools::UserPluginFolder(c.xdgDataHome, c.home);
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        if (c.folder) {
            ASSERT_TRUE(folder);
            EXPECT_EQ(*folder, c.folder);
        } else {
            EXPECT_FALSE(folder);
        }
    }
}

} // namespace
