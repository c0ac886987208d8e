#pragma once
// UTF-8 checks on raw bytes. Pure functions, any thread.
#include <string_view>

namespace cantora {

// Well-formed UTF-8 without NUL bytes: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

} // namespace cantora
