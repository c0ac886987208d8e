# Built interface documents (ui/dist, from `cd ui && npx vite build`) as GResource bundles under
# /com/vocabrie/cantora/ui/. Each bundle is a static library of its own, linked after cantora_linux by the
# executable it belongs to.
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

set(_res_dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
file(MAKE_DIRECTORY "${_res_dir}")

# cantora_ui_resources(TARGET DIST): the library TARGET holding the document built into DIST.
function(cantora_ui_resources target dist)
  file(GLOB_RECURSE _ui_files CONFIGURE_DEPENDS "${dist}/*")
  if(NOT _ui_files)
    message(WARNING "No built interface document in ${dist}; run `cd ui && npx vite build` first. "
                    "The host will show a notice instead of the interface.")
  endif()

  set(_xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n")
  string(APPEND _xml "  <gresource prefix=\"/com/vocabrie/cantora\">\n")
  foreach(_file IN LISTS _ui_files)
    file(RELATIVE_PATH _rel "${dist}" "${_file}")
    string(REPLACE "&" "&amp;" _abs_xml "${_file}")
    string(REPLACE "&" "&amp;" _rel_xml "${_rel}")
    string(APPEND _xml "    <file alias=\"ui/${_rel_xml}\">${_abs_xml}</file>\n")
  endforeach()
  string(APPEND _xml "  </gresource>\n</gresources>\n")
  file(CONFIGURE OUTPUT "${_res_dir}/${target}.gresource.xml" CONTENT "${_xml}")

  add_custom_command(
    OUTPUT "${_res_dir}/${target}.c"
    COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --manual-register --c-name cantora --target=${_res_dir}/${target}.c
            "${_res_dir}/${target}.gresource.xml"
    DEPENDS "${_res_dir}/${target}.gresource.xml" ${_ui_files}
    COMMENT "Embedding the interface document of ${dist}")
  add_library(${target} STATIC "${_res_dir}/${target}.c")
  target_link_libraries(${target} PUBLIC PkgConfig::GIO)
endfunction()
