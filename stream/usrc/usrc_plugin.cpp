// The plugin library libgstusrc.so: registers the element "usrcsrc".
#define PACKAGE "ondrel"
#include <gst/gst.h>

#include "stream/usrc/usrc_set.h"
#include "stream/usrc/usrc_src.h"

static gboolean plugin_init(GstPlugin* plugin)
{
    // Rank NONE keeps automatic element selection from ever picking this source; a program has to
    // ask for it by its factory name.
    return gst_element_register(plugin, ondrel::usrc::kFactoryName, GST_RANK_NONE, USRC_TYPE_SRC);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, usrc,
                  "Stream source through which ondrel feeds its playback graph", plugin_init,
                  USRC_VERSION, "unknown", "ondrel", "https://localhost/ondrel")
