#pragma once
// The stream source element "usrcsrc": a live source whose bytes are pushed in by the application
// through IUSRCSet (stream/usrc/usrc_set.h) and leave its pad "src" as video/mpegts, 188-byte packets.
#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>

G_BEGIN_DECLS

#define USRC_TYPE_SRC (usrc_src_get_type())
G_DECLARE_FINAL_TYPE(UsrcSrc, usrc_src, USRC, SRC, GstPushSrc)

G_END_DECLS
