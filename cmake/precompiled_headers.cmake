# Precompiled headers. The standard, Qt and GoogleTest headers that most files of a kind include are
# parsed once per kind, in a small host target whose compile flags are those of the files of that kind, and
# every target of the kind reuses the result. The sources keep their own includes (the headers only come
# first); -Winvalid-pch makes a target whose flags no longer match its kind's a warning instead of a silent
# slow build. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.
#
# Kinds: plain (plain C++ libraries), qt (Qt Widgets code), test (test programs without Qt), qt_test (test
# programs with Qt).

# Whether <target> links a Qt library, directly or through the project's libraries.
function(ondrel_links_qt target result)
  set(found FALSE)
  set(pending ${target})
  set(seen)
  while(pending AND NOT found)
    list(POP_FRONT pending item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6::")
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(direct ${item} LINK_LIBRARIES)
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(dependency IN LISTS direct interface)
      if(dependency AND NOT dependency MATCHES "NOTFOUND$")
        list(APPEND pending ${dependency})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
  function(ondrel_precompiled_headers_host kind)
  endfunction()
  function(ondrel_precompiled_headers target kind)
  endfunction()
  return()
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Winvalid-pch)
  # GCC 12's late warnings on inlined std::string copies (false bounds, overlaps, overflows and overreads in
  # char_traits.h) are kept quiet as coming from a system header, except when that header came through a
  # precompiled header: there they would be reported in every file that concatenates strings.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-array-bounds -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endif()
# -pthread (for glibc only the obsolete _REENTRANT, which changes nothing in its headers) on every file: the
# GStreamer and libusb flags bring it to some targets, and a precompiled header needs one setting for all.
add_compile_options(-pthread)

set(ondrel_pch_headers_plain
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory> <mutex> <optional>
  <string> <thread> <vector>)
set(ondrel_pch_headers_qt ${ondrel_pch_headers_plain}
  <QApplication> <QCheckBox> <QColor> <QCoreApplication> <QFrame> <QImage> <QKeyEvent> <QLabel> <QLineEdit>
  <QObject> <QPainter> <QPlainTextEdit> <QProgressBar> <QPushButton> <QSlider> <QString> <QTimer> <QWidget>)
set(ondrel_pch_headers_test ${ondrel_pch_headers_plain} <filesystem> <fstream> <set> <gtest/gtest.h> <gmock/gmock.h>)
set(ondrel_pch_headers_qt_test ${ondrel_pch_headers_qt} <filesystem> <fstream> <set> <gtest/gtest.h> <gmock/gmock.h>)

set(ondrel_pch_libs_plain "")
set(ondrel_pch_libs_qt Qt6::Widgets Qt6::Multimedia)
set(ondrel_pch_libs_test GTest::gtest GTest::gmock)
set(ondrel_pch_libs_qt_test Qt6::Widgets Qt6::Multimedia GTest::gtest GTest::gmock)

# ondrel_precompiled_headers_host(<kind>): the target ondrel_pch_<kind> that precompiles the kind's headers.
function(ondrel_precompiled_headers_host kind)
  set(host ondrel_pch_${kind})
  if(NOT TARGET ${host})
    # The host compiles nothing of its own: an empty source.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${host}.cpp CONTENT "")
    add_library(${host} OBJECT ${CMAKE_BINARY_DIR}/${host}.cpp)
    target_link_libraries(${host} PRIVATE ${ondrel_pch_libs_${kind}})
    target_precompile_headers(${host} PRIVATE ${ondrel_pch_headers_${kind}})
  endif()
endfunction()

# ondrel_precompiled_headers(<target> <kind>): the target compiles with the kind's precompiled headers.
function(ondrel_precompiled_headers target kind)
  ondrel_precompiled_headers_host(${kind})
  target_precompile_headers(${target} REUSE_FROM ondrel_pch_${kind})
endfunction()
