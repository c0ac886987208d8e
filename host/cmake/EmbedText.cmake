# Embeds a text file as `std::string_view const cantora::embedded::<name>` in a generated source, for code
# that must not depend on a platform's resource system (the IPC script, the backends' channel shims).
function(cantora_embed_text out_source name file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(READ "${file}" _text)
  set(_source "${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_${name}.cpp")
  file(CONFIGURE OUTPUT "${_source}" CONTENT "// Generated from ${file}.
#include <string_view>

namespace cantora::embedded {
extern std::string_view const ${name};
std::string_view const ${name} = R\"__cantora_text__(${_text})__cantora_text__\";
} // namespace cantora::embedded
" @ONLY)
  set(${out_source} "${_source}" PARENT_SCOPE)
endfunction()
