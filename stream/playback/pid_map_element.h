#pragma once
// The PID map stage of the playback graph as a GStreamer element (created in-process, not from the
// registry): video/mpegts in, video/mpegts out, through a PidMap.
#include <cstdint>
#include <vector>

typedef struct _GstElement GstElement;

namespace ondrel::stream {

// A new PID map element (floating reference, like gst_element_factory_make).
GstElement* CreatePidMapElement(const char* name);

void PidMapElementSetStreamTypes(GstElement* element, uint8_t videoType, std::vector<uint8_t> videoDescriptors,
                                 uint8_t audioType, std::vector<uint8_t> audioDescriptors);
void PidMapElementMapPids(GstElement* element, int videoPid, int audioPid);

} // namespace ondrel::stream
