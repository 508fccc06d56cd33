/*
 * Keeps the left and right gains and maps them onto a volume element followed by a balance
 * element. Changing the gains stores them first and then updates the current graph, if there is
 * one. Building a graph adds the two elements and sets them from the same stored values, so both
 * paths share one conversion.
 */
#include "stream/playback/audio_gain.h"

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "stream/playback/playback_graph.h"

namespace ondrel::stream {
namespace {

// SetPlaybackVolume finds the elements by the names AddAudioGainStage gave them, so both must use
// these constants.
constexpr const char* kVolumeName = "Audio gain";
constexpr const char* kBalanceName = "Audio balance";
// The audiopanorama's mode that turns one side down and leaves the other as it is.
constexpr int kSimplePanning = 1;

std::atomic<double> gLeft{1.0};
std::atomic<double> gRight{1.0};

double limited(double gain)
{
    // std::clamp would pass NaN through, so it is turned into silence first.
    return std::isnan(gain) ? 0.0 : std::clamp(gain, 0.0, 1.0);
}

void Apply(GstElement* volume, GstElement* balance, const AudioGainSetting& setting)
{
    if (volume)
        g_object_set(volume, "volume", setting.volume, nullptr);
    if (balance)
        g_object_set(balance, "panorama", float(setting.panorama), nullptr);
}

} // namespace

// Left 0.5 and right 1.0 give volume 1.0 and panorama 1 - 0.5 / 1.0 = 0.5, which halves the left
// side only. Swapped gains give -0.5.
AudioGainSetting AudioGainFor(double left, double right)
{
    left = limited(left);
    right = limited(right);
    AudioGainSetting setting;
    setting.volume = std::max(left, right);
    if (setting.volume <= 0.0)
        return setting;
    if (left < right)
        setting.panorama = 1.0 - left / right;
    else if (right < left)
        setting.panorama = -(1.0 - right / left);
    return setting;
}

void SetPlaybackVolume(double left, double right)
{
    // Stored before the graph is looked for, so a change made without one still reaches the next
    // graph.
    gLeft = limited(left);
    gRight = limited(right);
    std::lock_guard lock(GraphLock);
    if (!PlaybackGraph || !PlaybackGraph->FGraphBuilder)
        return;
    GstBin* bin = GST_BIN(PlaybackGraph->FGraphBuilder);
    // Each lookup returns a reference of its own, or null; the loop below gives it back.
    GstElement* volume = gst_bin_get_by_name(bin, kVolumeName);
    GstElement* balance = gst_bin_get_by_name(bin, kBalanceName);
    Apply(volume, balance, AudioGainFor(gLeft, gRight));
    for (GstElement* element : {volume, balance})
        if (element)
            gst_object_unref(element);
}

void PlaybackVolume(double& left, double& right)
{
    left = gLeft;
    right = gRight;
}

namespace detail {

bool AddAudioGainStage(GstElement* graph, GstElement*& entry, GstElement*& exit)
{
    GstElement* volume = gst_element_factory_make("volume", kVolumeName);
    GstElement* balance = gst_element_factory_make("audiopanorama", kBalanceName);
    if (!volume || !balance) {
        // A new element has a floating reference; sinking it first makes the unref release it
        // properly.
        for (GstElement* element : {volume, balance})
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        return false;
    }
    g_object_set(balance, "method", kSimplePanning, nullptr);
    Apply(volume, balance, AudioGainFor(gLeft, gRight));
    if (!gst_bin_add(GST_BIN(graph), volume)) {
        gst_object_unref(gst_object_ref_sink(volume));
        gst_object_unref(gst_object_ref_sink(balance));
        return false;
    }
    if (!gst_bin_add(GST_BIN(graph), balance)) {
        gst_object_unref(gst_object_ref_sink(balance));
        return false;
    }
    // Linking needs both elements in the same bin, hence after the adds. On failure they stay in
    // the graph, and entry and exit are left unset.
    if (!gst_element_link(volume, balance))
        return false;
    entry = volume;
    exit = balance;
    return true;
}

} // namespace detail
} // namespace ondrel::stream
