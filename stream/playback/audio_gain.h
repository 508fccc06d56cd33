#pragma once
// The programme sound's own volume: a gain stage before the sound renderer of the playback graph
// ("volume", then "audiopanorama" in its simple mode), never the system mixer. The left and right
// gains (0…1) are kept here; the graph in force takes a change at once, and every graph built later
// starts with the gains in force.
typedef struct _GstElement GstElement;

namespace ondrel::stream {

// What the stage's two elements are set to for a pair of gains: the louder gain as the volume, and
// the quieter side turned down by the balance (−1 silences the right, +1 the left).
struct AudioGainSetting {
    double volume = 1.0;
    double panorama = 0.0;
};
AudioGainSetting AudioGainFor(double left, double right);

// Sets the gains (each limited to 0…1). Main thread.
void SetPlaybackVolume(double left, double right);
// The gains in force.
void PlaybackVolume(double& left, double& right);

namespace detail {
// Adds the stage to graph, set to the gains in force; entry and exit are its first and last element.
// False when an element cannot be made or linked.
bool AddAudioGainStage(GstElement* graph, GstElement*& entry, GstElement*& exit);
} // namespace detail

} // namespace ondrel::stream
