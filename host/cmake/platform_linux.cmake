# The Linux backend: GTK3, WebKitGTK, GDBus (MPRIS), libsecret, AppIndicator, keybinder, X11, and the
# interface document embedded as a GResource (cantora_ui_resources). Defines cantora_platform and the backend
# tests.
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(KEYBINDER REQUIRED IMPORTED_TARGET keybinder-3.0)
# Release archives are unpacked in-process, so nothing outlives the host.
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
# Xlib itself (libgtk-3-dev brings it): the tray asks who owns the XEmbed system-tray selection.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# Lyrics files in legacy encodings: the detector desktop text tools use.
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)

include(cmake/Resources.cmake)

file(GLOB_RECURSE LINUX_SOURCES CONFIGURE_DEPENDS src/platform/linux/*.cpp)
cantora_embed_text(_webkit_channel webkit_channel_js "${CMAKE_CURRENT_SOURCE_DIR}/src/platform/linux/webkit_channel.js")
add_library(cantora_platform STATIC ${LINUX_SOURCES} ${_webkit_channel})
target_link_libraries(cantora_platform PUBLIC cantora_core PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::GIO
  PkgConfig::APPINDICATOR PkgConfig::SECRET PkgConfig::KEYBINDER PkgConfig::SODIUM PkgConfig::X11
  PkgConfig::LIBARCHIVE PkgConfig::UCHARDET CURL::libcurl)

# Backend tests: need Xvfb, a session bus, a keyring; run by scripts/test inside that environment.
file(GLOB LINUX_TEST_SOURCES CONFIGURE_DEPENDS tests/linux/*.cpp)
if(LINUX_TEST_SOURCES)
  add_executable(cantora_linux_tests ${LINUX_TEST_SOURCES})
  target_include_directories(cantora_linux_tests PRIVATE tests)
  # X DAMAGE: the tests count what a window draws (libgtk-3-dev brings the library).
  pkg_check_modules(XDAMAGE REQUIRED IMPORTED_TARGET xdamage)
  target_link_libraries(cantora_linux_tests PRIVATE cantora_platform cantora_ui cantora_test_deps PkgConfig::XDAMAGE)
  # The real-window tests start the real executable through WebKitWebDriver.
  target_compile_definitions(cantora_linux_tests PRIVATE CANTORA_EXECUTABLE="$<TARGET_FILE:cantora>")
  add_dependencies(cantora_linux_tests cantora)
  if(EXISTS "${CANTORA_UI_DIST_OFFLINE}/index.html")
    target_compile_definitions(cantora_linux_tests PRIVATE CANTORA_OFFLINE_EXECUTABLE="$<TARGET_FILE:cantora-offline>"
      CANTORA_LRCLIB_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/../devservice/fixtures/lrclib")
    add_dependencies(cantora_linux_tests cantora-offline)
  endif()
  # The update through the real windows runs this version, then installs and restarts into the next one. Both
  # are cantora with another entry point (the version compiled in, the update settings from the test), so they
  # cost two small compiles and links instead of a second build of the host.
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)\\.([0-9]+).*$" "\\3" _patch "${CANTORA_VERSION}")
  math(EXPR _next_patch "${_patch} + 1")
  string(REGEX REPLACE "^([0-9]+\\.[0-9]+)\\..*$" "\\1.${_next_patch}" CANTORA_NEXT_VERSION "${CANTORA_VERSION}")
  foreach(_which current next)
    add_executable(cantora-update-${_which} tests/update_host/main.cpp)
    target_link_libraries(cantora-update-${_which} PRIVATE cantora_platform cantora_ui)
    add_dependencies(cantora_linux_tests cantora-update-${_which})
  endforeach()
  target_compile_definitions(cantora-update-current PRIVATE CANTORA_TEST_HOST_VERSION="${CANTORA_VERSION}")
  target_compile_definitions(cantora-update-next PRIVATE CANTORA_TEST_HOST_VERSION="${CANTORA_NEXT_VERSION}")
  target_compile_definitions(cantora_linux_tests PRIVATE
    CANTORA_UPDATE_CURRENT_EXECUTABLE="$<TARGET_FILE:cantora-update-current>"
    CANTORA_UPDATE_NEXT_EXECUTABLE="$<TARGET_FILE:cantora-update-next>" CANTORA_NEXT_VERSION="${CANTORA_NEXT_VERSION}"
    CANTORA_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/..")
  gtest_discover_tests(cantora_linux_tests DISCOVERY_TIMEOUT 30 TEST_FILTER "-InstalledPackage.*"
    PROPERTIES LABELS linux)
  # Against the installed Debian package only (scripts/test-deb).
  gtest_discover_tests(cantora_linux_tests DISCOVERY_TIMEOUT 30 TEST_FILTER "InstalledPackage.*"
    PROPERTIES LABELS package)
endif()

# Sibling programs built with the host.
option(CANTORA_WITH_SIBLINGS "Also build the development service, test player and benchmarks" ON)
if(CANTORA_WITH_SIBLINGS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/../tools/test-player/CMakeLists.txt)
  add_subdirectory(../tools/test-player ${CMAKE_CURRENT_BINARY_DIR}/test-player)
endif()
if(CANTORA_WITH_SIBLINGS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/../devservice/CMakeLists.txt)
  add_subdirectory(../devservice ${CMAKE_CURRENT_BINARY_DIR}/devservice)
endif()
if(CANTORA_WITH_SIBLINGS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/../bench/CMakeLists.txt)
  add_subdirectory(../bench ${CMAKE_CURRENT_BINARY_DIR}/bench)
endif()
# The MPRIS backend tests drive the scriptable test player.
if(TARGET cantora_linux_tests AND TARGET cantora-test-player)
  target_compile_definitions(cantora_linux_tests PRIVATE CANTORA_TEST_PLAYER_PATH="$<TARGET_FILE:cantora-test-player>")
  add_dependencies(cantora_linux_tests cantora-test-player)
endif()
# The app-flow tests sign in against the development service.
if(TARGET cantora_linux_tests AND TARGET cantora-devservice)
  target_compile_definitions(cantora_linux_tests PRIVATE CANTORA_DEVSERVICE_PATH="$<TARGET_FILE:cantora-devservice>")
  add_dependencies(cantora_linux_tests cantora-devservice)
endif()
