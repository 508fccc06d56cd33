/*
 * Tries a plugin file in a forked child, and looks an element up in this process's own GStreamer
 * registry. The child reports through two channels: its exit status carries the verdict, and a
 * pipe carries the text of a GStreamer error. The parent reads the pipe to its end, then waits for
 * the child and turns both into a LoadCheck. The lookup shares no state with that check and starts
 * GStreamer here, so it belongs after it.
 */
#include "plugin_check.h"

#include <gst/gst.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ondrel::tools {

namespace {

// Exit codes of the checking child.
constexpr int kLoaded = 0;
// This code and kNoGStreamer come with a text on the pipe; kNoElement sends none.
constexpr int kNotLoaded = 1;
constexpr int kNoElement = 2;
constexpr int kNoGStreamer = 3;

// _exit skips exit handlers and stdio flushing, so output the parent had buffered before the fork
// is not printed twice.
[[noreturn]] void answer(int fd, int code, const char* reason)
{
    if (reason) {
        const size_t n = std::strlen(reason);
        [[maybe_unused]] const ssize_t w = ::write(fd, reason, n);
    }
    ::_exit(code);
}

[[noreturn]] void checkInChild(int fd, const std::string& path, const char* element)
{
    // A registry of its own: nothing scanned, no cache read or written.
    ::setenv("GST_REGISTRY_UPDATE", "no", 1);
    ::setenv("GST_REGISTRY_1_0", "/nonexistent/filtersetup-registry.bin", 1);
    ::setenv("GST_PLUGIN_SYSTEM_PATH_1_0", "", 1);
    ::setenv("GST_PLUGIN_PATH_1_0", "", 1);
    GError* error = nullptr;
    // Initialisation reads the variables set above, so they must come first. Had the parent
    // already started GStreamer, this call would do nothing and the settings would come too late.
    if (!gst_init_check(nullptr, nullptr, &error))
        answer(fd, kNoGStreamer, error ? error->message : "GStreamer could not be initialised");
    GstPlugin* plugin = gst_plugin_load_file(path.c_str(), &error);
    if (!plugin)
        answer(fd, kNotLoaded, error ? error->message : "it is not a plugin");
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), element);
    GstPlugin* owner = feature ? gst_plugin_feature_get_plugin(feature) : nullptr;
    // An element of that name from another plugin does not count. With no feature the owner is
    // null, which differs from the loaded plugin.
    GstElement* made = owner == plugin ? gst_element_factory_make(element, nullptr) : nullptr;
    if (!made)
        answer(fd, kNoElement, nullptr);
    answer(fd, kLoaded, nullptr);
}

} // namespace

LoadCheck CheckPluginLoads(const std::string& path, const char* element)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {false, std::string("cannot start the check: ") + std::strerror(errno)};
    const pid_t pid = ::fork();
    if (pid < 0) {
        // Saved first, since close may change errno.
        const int code = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {false, std::string("cannot start the check: ") + std::strerror(code)};
    }
    if (pid == 0) {
        ::close(fds[0]);
        checkInChild(fds[1], path, element);
    }
    ::close(fds[1]);
    // With the parent's write end closed, the read loop meets end of file once the child is gone.
    std::string said;
    char buffer[512];
    for (;;) {
        const ssize_t r = ::read(fds[0], buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        said.append(buffer, static_cast<size_t>(r));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return {false, std::string("loading it crashed: ") + ::strsignal(WTERMSIG(status))};
    // −1 matches no child code and falls to the default.
    switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case kLoaded: return {true, {}};
    case kNotLoaded: return {false, said.empty() ? "it is not a plugin" : said};
    case kNoElement: return {false, std::string("it does not provide the element ") + element};
    case kNoGStreamer: return {false, "GStreamer could not be initialised: " + said};
    default: return {false, "the check ended unexpectedly"};
    }
}

Resolution ResolveElement(const char* element)
{
    Resolution r;
    GError* error = nullptr;
    r.initialised = gst_init_check(nullptr, nullptr, &error);
    if (!r.initialised) {
        r.error = error ? error->message : "GStreamer could not be initialised";
        if (error)
            g_error_free(error);
        return r;
    }
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), element);
    if (!feature)
        return r;
    r.found = true;
    if (GstPlugin* plugin = gst_plugin_feature_get_plugin(feature)) {
        // The name belongs to the plugin, so it is copied before the reference is dropped.
        if (const gchar* file = gst_plugin_get_filename(plugin))
            r.file = file;
        gst_object_unref(plugin);
    }
    gst_object_unref(feature);
    return r;
}

} // namespace ondrel::tools
