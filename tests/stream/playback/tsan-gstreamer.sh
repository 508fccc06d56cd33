# Sourced by the thread-sanitizer scripts whose suites run the real playback graph (not run by itself):
# GStreamer as it works under the sanitizer.
#
#   tsan_gstreamer_environment BUILD_FOLDER
tsan_gstreamer_environment() {
  local build=$1
  export GST_REGISTRY="$build/gst-registry-tsan.bin"
  # The system's plugins go into the registry through an ordinary program first, so that the sanitized
  # test loads none of them but those the graph uses.
  gst-inspect-1.0 >/dev/null
  export GST_PLUGIN_PATH="$build/gst-plugins"
  # The plugin scanner is not built with the sanitizer and cannot load the sanitized plugin: scan here.
  export GST_REGISTRY_FORK=no
  # GLib's slice allocator recycles memory in ways the sanitizer cannot follow.
  export G_SLICE=always-malloc
  export ONDREL_AUDIO=none
  export ONDREL_TEST_DATA="$PWD/tests/data"
}
