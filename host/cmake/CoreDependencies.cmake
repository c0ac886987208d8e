# What the core and its unit tests build against: nlohmann-json, libcurl, libsodium, TagLib, GoogleTest and,
# for the tests' local servers, cpp-httplib.
#
# Natively they come from Debian's packages. Cross-built for Windows (CANTORA_PLATFORM=none with the
# mingw-w64 toolchain) Debian has no Windows build of libcurl, libsodium or TagLib, so the core and the unit tests
# are compiled against the packages' headers, which do not depend on the target, and not linked:
# CANTORA_CORE_COMPILE_ONLY.
if(CMAKE_CROSSCOMPILING)
  set(CANTORA_CORE_COMPILE_ONLY ON)
  # Only these headers of the build machine, never /usr/include as a whole: a Linux header reached by
  # the core must fail the cross build.
  set(_headers "${CMAKE_CURRENT_BINARY_DIR}/target-neutral-headers")
  file(MAKE_DIRECTORY "${_headers}")
  find_path(_curl_dir curl/curl.h PATHS /usr/include/x86_64-linux-gnu /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  foreach(_entry "/usr/include/nlohmann" "${_curl_dir}/curl" "/usr/include/sodium" "/usr/include/sodium.h"
      "/usr/include/taglib" "/usr/include/httplib.h")
    get_filename_component(_name "${_entry}" NAME)
    file(CREATE_LINK "${_entry}" "${_headers}/${_name}" SYMBOLIC)
  endforeach()
  add_library(cantora_core_deps INTERFACE)
  target_include_directories(cantora_core_deps SYSTEM INTERFACE "${_headers}")
  add_library(cantora_test_deps INTERFACE)
  target_include_directories(cantora_test_deps SYSTEM INTERFACE "${_headers}"
    /usr/src/googletest/googletest/include /usr/src/googletest/googlemock/include)
  return()
endif()

set(CANTORA_CORE_COMPILE_ONLY OFF)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
find_package(GTest REQUIRED)
pkg_check_modules(TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(cantora_core_deps INTERFACE)
target_link_libraries(cantora_core_deps INTERFACE nlohmann_json::nlohmann_json Threads::Threads CURL::libcurl
  PkgConfig::SODIUM PkgConfig::TAGLIB)
add_library(cantora_test_deps INTERFACE)
target_link_libraries(cantora_test_deps INTERFACE GTest::gtest GTest::gtest_main GTest::gmock PkgConfig::TEST_HTTPLIB)
