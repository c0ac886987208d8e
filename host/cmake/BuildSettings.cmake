# Generates generated/build_settings.h from config/settings.json (values overridable by environment
# variables at build time) and embeds config/manifest.json, so host and document share one source.
set(CANTORA_CONFIG_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../config")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${CANTORA_CONFIG_DIR}/settings.json" "${CANTORA_CONFIG_DIR}/manifest.json")

file(READ "${CANTORA_CONFIG_DIR}/settings.json" _settings_json)
string(JSON _count LENGTH "${_settings_json}")
math(EXPR _last "${_count} - 1")
set(CANTORA_SETTINGS_BODY "")
foreach(_i RANGE ${_last})
  string(JSON _key MEMBER "${_settings_json}" ${_i})
  string(JSON _env GET "${_settings_json}" ${_key} env)
  string(JSON _value GET "${_settings_json}" ${_key} value)
  if(DEFINED ENV{${_env}} AND NOT "$ENV{${_env}}" STREQUAL "")
    set(_value "$ENV{${_env}}")
  endif()
  string(APPEND CANTORA_SETTINGS_BODY "    {\"${_key}\", R\"__cantora__(${_value})__cantora__\"},\n")
endforeach()

file(READ "${CANTORA_CONFIG_DIR}/manifest.json" CANTORA_MANIFEST_JSON)
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/build_settings.h.in"
  "${CMAKE_CURRENT_BINARY_DIR}/generated/build_settings.h" @ONLY)
add_custom_target(cantora_generated)
