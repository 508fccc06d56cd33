# Where the build puts its GStreamer plugins and where an installation puts the stream source plugin.
#
# GStreamer scans the user's plugin folder ($XDG_DATA_HOME/gstreamer-1.0/plugins) and the plugin folder of
# its own prefix (pkg-config's pluginsdir of gstreamer-1.0, /usr/lib/<multiarch>/gstreamer-1.0 on Debian),
# never /usr/local. The plugin is installed in the folder at the same place below the installation's
# prefix: under the prefix /usr that is GStreamer's own folder, which every program on the system scans;
# under any other prefix (/usr/local, ~/.local, /opt/...) the receiver and the checker scan that folder
# themselves, found from their own place (bin/../lib/<multiarch>/gstreamer-1.0), so an installation
# works wherever it lies, with no filtersetup and no GST_PLUGIN_PATH.
include(GNUInstallDirs)

set(ONDREL_GST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/gst-plugins CACHE INTERNAL "Folder of the built GStreamer plugins")

pkg_get_variable(ondrel_gst_pluginsdir gstreamer-1.0 pluginsdir)
pkg_get_variable(ondrel_gst_prefix gstreamer-1.0 prefix)
set(ONDREL_INSTALL_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/gstreamer-1.0)
if(ondrel_gst_pluginsdir AND ondrel_gst_prefix)
  file(RELATIVE_PATH ondrel_gst_relative ${ondrel_gst_prefix} ${ondrel_gst_pluginsdir})
  if(NOT ondrel_gst_relative MATCHES "^\\.\\.")
    set(ONDREL_INSTALL_PLUGIN_DIR ${ondrel_gst_relative})
  endif()
endif()
set(ONDREL_INSTALL_PLUGIN_DIR ${ONDREL_INSTALL_PLUGIN_DIR} CACHE STRING
    "Folder below the installation prefix that the stream source plugin is installed in")
# The same folder as the installed programs see it: relative to the program folder, so that it holds
# whatever prefix the installation is given (cmake --install --prefix).
file(RELATIVE_PATH ONDREL_PLUGIN_DIR_FROM_PROGRAMS /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ONDREL_INSTALL_PLUGIN_DIR})
