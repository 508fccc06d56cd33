# What `cmake --install` puts where (relative destinations lie below the prefix, /usr/local by default):
#   bin/                                  ondrel, ondrelcheck, rendaxtest, filtersetup
#   ${ONDREL_INSTALL_PLUGIN_DIR}/         libgstusrc.so, the stream source plugin (cmake/install_layout.cmake)
#   share/applications/                   a desktop entry for the receiver and the two windowed tools
#   share/icons/hicolor/scalable/apps/    their icons
#   share/ondrel/ondrelConfig.ini         the sample configuration: every key with its default
#   the udev rule 60-rendax.rules         see below
# Every folder the installation makes is rwxr-xr-x whatever the umask of the one who installs: among them
# the plugin folder the installed programs load their stream source plugin from.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
install(TARGETS ondrel ondrelcheck rendaxtest filtersetup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS gstusrc LIBRARY DESTINATION ${ONDREL_INSTALL_PLUGIN_DIR})
install(FILES desktop/ondrel.desktop desktop/ondrelcheck.desktop desktop/rendaxtest.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/icons/ondrel.svg desktop/icons/ondrelcheck.svg desktop/icons/rendaxtest.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ONDREL_SAMPLE_CONFIG} DESTINATION ${CMAKE_INSTALL_DATADIR}/ondrel)

# The udev rule. udev reads rules only from /usr/lib/udev/rules.d (the system's packages) and
# /etc/udev/rules.d (the administrator's), so the folder is chosen when the installation runs, for the
# prefix it is given: the prefix /usr puts it in /usr/lib/udev/rules.d; /usr/local, and a package build
# (DESTDIR set, with a prefix outside the installing user's home), in /etc/udev/rules.d; any other prefix
# (~/.local, /opt/ondrel, a scratch folder) in <prefix>/share/ondrel/, with a note of the command that puts
# it in place, so that an installation into a folder of one's own writes nothing outside it and needs no
# root. -DONDREL_UDEV_RULES_DIR=<folder> chooses the folder (relative: below the prefix).
set(ONDREL_UDEV_RULES_DIR "" CACHE STRING "Folder the udev rule is installed in (empty: chosen by the prefix)")
set(ondrel_udev_code [=[
set(ondrel_udev_rule "@RULE@")
string(REGEX REPLACE "(.)/+$" "\\1" ondrel_prefix "${CMAKE_INSTALL_PREFIX}")
set(ondrel_home "$ENV{HOME}")
string(REGEX REPLACE "(.)/+$" "\\1" ondrel_home "${ondrel_home}")
string(FIND "${ondrel_prefix}/" "${ondrel_home}/" ondrel_in_home)
if(ondrel_home MATCHES "^/." AND ondrel_in_home EQUAL 0)
  set(ondrel_in_home TRUE)
else()
  set(ondrel_in_home FALSE)
endif()
if(NOT "@CHOSEN@" STREQUAL "")
  set(ondrel_udev_dir "@CHOSEN@")
  if(NOT IS_ABSOLUTE "${ondrel_udev_dir}")
    set(ondrel_udev_dir "${ondrel_prefix}/${ondrel_udev_dir}")
  endif()
elseif(ondrel_prefix STREQUAL "/usr")
  set(ondrel_udev_dir "/usr/lib/udev/rules.d")
elseif(ondrel_prefix STREQUAL "/usr/local" OR (NOT "$ENV{DESTDIR}" STREQUAL "" AND NOT ondrel_in_home))
  set(ondrel_udev_dir "/etc/udev/rules.d")
else()
  set(ondrel_udev_dir "${ondrel_prefix}/share/ondrel")
  message(STATUS "The udev rule gives the plugdev group the Rendax boards; install it as root with: "
                 "sudo cp ${ondrel_udev_dir}/60-rendax.rules /etc/udev/rules.d/ && sudo udevadm control --reload "
                 "&& sudo udevadm trigger")
endif()
file(INSTALL DESTINATION "${ondrel_udev_dir}" TYPE FILE FILES "${ondrel_udev_rule}")
]=])
string(REPLACE "@RULE@" "${PROJECT_SOURCE_DIR}/udev/60-rendax.rules" ondrel_udev_code "${ondrel_udev_code}")
string(REPLACE "@CHOSEN@" "${ONDREL_UDEV_RULES_DIR}" ondrel_udev_code "${ondrel_udev_code}")
install(CODE "${ondrel_udev_code}")
